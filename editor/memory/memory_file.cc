#include "editor/memory/memory_file.h"

#include <algorithm>
#include <cstring>

#include "editor/memory/memory_failures.h"
#include "platform/files.h"

namespace editor::memory {
namespace {

constexpr std::string_view kFirstLine = "Parlivo translation memory 1";

void AppendEscaped(std::string& out, std::string_view field) {
  for (char c : field) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
}

// Unescapes [begin, end) in place; returns the new end, or nullptr for a bad escape.
char* Unescape(char* begin, char* end) {
  char* out = static_cast<char*>(std::memchr(begin, '\\', static_cast<std::size_t>(end - begin)));
  if (!out) return end;  // most fields hold no escape
  begin = out;
  for (char* in = begin; in < end; ++in) {
    if (*in != '\\') {
      *out++ = *in;
      continue;
    }
    if (++in == end) return nullptr;
    switch (*in) {
      case '\\': *out++ = '\\'; break;
      case 't': *out++ = '\t'; break;
      case 'n': *out++ = '\n'; break;
      case 'r': *out++ = '\r'; break;
      default: return nullptr;
    }
  }
  return out;
}

}  // namespace

MemoryFile::MemoryFile(const std::string& path) {
  if (!platform::FileExists(path)) return;
  platform::ReadWholeFile(path, bytes_);
  const auto fail = [&](std::size_t line, const std::string& what) {
    throw EMemoryFileError(path + ":" + std::to_string(line) + ": " + what);
  };
  char* at = bytes_.data();
  char* const end = at + bytes_.size();
  std::size_t line = 0;
  while (at < end) {
    ++line;
    char* lineEnd = static_cast<char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
    if (!lineEnd) lineEnd = end;
    char* const next = lineEnd + 1;
    if (lineEnd > at && lineEnd[-1] == '\r') --lineEnd;  // a copy that took CR LF line ends
    if (line == 1) {
      if (std::string_view(at, static_cast<std::size_t>(lineEnd - at)) != kFirstLine) {
        fail(1, "not a translation memory file: its first line is not \"" + std::string(kFirstLine) + "\"");
      }
      at = next;
      continue;
    }
    if (lineEnd == at) fail(line, "an empty line; every line holds one pair");
    std::string_view fields[5];
    char* field = at;
    for (int k = 0; k < 5; ++k) {
      char* fieldEnd = static_cast<char*>(std::memchr(field, '\t', static_cast<std::size_t>(lineEnd - field)));
      if (k == 4 && fieldEnd) fail(line, "the line has more than 5 fields separated by tabs");
      if (k == 4) fieldEnd = lineEnd;
      if (!fieldEnd) fail(line, "the line has " + std::to_string(k + 1) + " fields separated by tabs, not 5");
      char* unescapedEnd = Unescape(field, fieldEnd);
      if (!unescapedEnd) fail(line, "a backslash starts no escape (\\\\ \\t \\n \\r) in field " + std::to_string(k + 1));
      fields[k] = std::string_view(field, static_cast<std::size_t>(unescapedEnd - field));
      field = fieldEnd + 1;
    }
    entries_.push_back({fields[0], fields[1], fields[2], fields[3], fields[4]});
    at = next;
  }
}

std::string FormatMemoryFile(const MemoryFile& kept, const std::vector<MemoryEntry>& entries) {
  std::vector<std::string> lines;
  lines.reserve(kept.Entries().size() + entries.size());
  const auto add = [&](std::string_view a, std::string_view b, std::string_view c, std::string_view d,
                       std::string_view e) {
    std::string line;
    bool first = true;
    for (std::string_view field : {a, b, c, d, e}) {
      if (!first) line += '\t';
      first = false;
      AppendEscaped(line, field);
    }
    lines.push_back(std::move(line));
  };
  for (const MemoryFile::Entry& entry : kept.Entries()) {
    add(entry.sourceLanguage, entry.targetLanguage, entry.origin, entry.original, entry.translation);
  }
  for (const MemoryEntry& entry : entries) {
    add(entry.sourceLanguage, entry.targetLanguage, entry.origin, entry.original, entry.translation);
  }
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  std::string out(kFirstLine);
  out += '\n';
  for (const std::string& line : lines) out += line + '\n';
  return out;
}

}  // namespace editor::memory
