/*
 * Derives both names from one scan, Split, which finds where the file name starts and where its
 * last dot is; the two functions differ only in whether the folder part is kept.
 */
#include "generator/unit_name.h"

#include "text/code_page.h"

namespace generator {
namespace {

struct PathParts {
  std::size_t nameStart = 0;              // first byte of the file name part
  std::size_t lastDot = std::string::npos;  // last "." within the file name part
};

PathParts Split(std::string_view path) {
  PathParts parts;
  for (std::size_t pos = 0; pos < path.size();) {
    std::size_t length = text::CharLengthAt(path, pos);
    if (length == 1) {
      char c = path[pos];
      if (c == '\\' || c == ':' || c == '/') {
        parts.nameStart = pos + 1;
        // A dot in a folder name is no extension: a.b/c keeps its dot and becomes a.b/c.Pas.
        parts.lastDot = std::string::npos;
      } else if (c == '.') {
        parts.lastDot = pos;
      }
    }
    pos += length;
  }
  return parts;
}

}  // namespace

std::string UnitNameOf(std::string_view path) {
  PathParts parts = Split(path);
  std::size_t end = parts.lastDot == std::string::npos ? path.size() : parts.lastDot;
  return std::string(path.substr(parts.nameStart, end - parts.nameStart));
}

std::string DefaultOutputPath(std::string_view path) {
  PathParts parts = Split(path);
  std::size_t end = parts.lastDot == std::string::npos ? path.size() : parts.lastDot;
  // Only the last extension goes: x.tar.gz gives x.tar.Pas.
  return std::string(path.substr(0, end)) + ".Pas";
}

}  // namespace generator
