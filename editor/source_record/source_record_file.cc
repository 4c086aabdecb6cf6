#include "editor/source_record/source_record_file.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "platform/files.h"

namespace editor::sources {
namespace {

constexpr std::string_view kHeader =
    "# Parlivo: the Original each translation was made against (file\tid\ttext), version 1";
constexpr std::string_view kHeaderStart = "# Parlivo: the Original each translation was made against";

[[noreturn]] void Refuse(const std::string& path, std::size_t line, const std::string& what) {
  throw ESourceRecordError(path + ":" + std::to_string(line) + ": " + what);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The field with its escapes undone, kept by the record when it had any; false for
// an escape that is none of ours.
bool Unescape(std::string_view field, SourceRecord& record, std::string_view& out) {
  if (!std::memchr(field.data(), '\\', field.size())) {
    out = field;
    return true;
  }
  std::string plain;
  plain.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      plain += field[i];
      continue;
    }
    if (++i == field.size()) return false;
    switch (field[i]) {
      case '\\': plain += '\\'; break;
      case 't': plain += '\t'; break;
      case 'n': plain += '\n'; break;
      case 'r': plain += '\r'; break;
      case 'x': {
        if (i + 2 >= field.size()) return false;
        const int high = HexDigit(field[i + 1]);
        const int low = HexDigit(field[i + 2]);
        if (high < 0 || low < 0) return false;
        plain += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default: return false;
    }
  }
  out = record.Keep(plain);
  return true;
}

// True when a byte of `text` needs an escape; read without branches, so that the
// common case (none) runs at the speed of the memory.
bool NeedsEscape(std::string_view text) {
  unsigned char any = 0;
  for (unsigned char c : text) any |= static_cast<unsigned char>((c < 0x20) | (c == '\\'));
  return any != 0;
}

void AppendEscaped(std::string& out, std::string_view text) {
  if (!NeedsEscape(text)) {
    out += text;
    return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20) {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
}

}  // namespace

std::string SourceRecordPath(std::string_view dirPrefix, std::string_view language) {
  return std::string(dirPrefix) + std::string(language) + "/.parlivo-sources";
}

SourceRecord LoadSourceRecord(const std::string& path) {
  SourceRecord record;
  if (!platform::FileExists(path)) return record;
  auto bytes = std::make_unique<std::string>();
  platform::ReadWholeFile(path, *bytes);
  const std::string_view all(*bytes);
  if (all.empty()) Refuse(path, 1, "the source record is empty: its first line should be \"" + std::string(kHeader) + "\"");
  if (const void* nul = std::memchr(all.data(), '\0', all.size())) {
    const std::size_t at = static_cast<const char*>(nul) - all.data();
    Refuse(path, 1 + std::count(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(at), '\n'),
           "a NUL byte: this is no source record, or a damaged one");
  }

  std::vector<RecordedSource> entries;
  std::vector<std::uint32_t> lines;  // the line of each entry, for the messages
  entries.reserve(all.size() / 48);
  bool sorted = true;
  std::size_t line = 0;
  for (std::size_t begin = 0; begin < all.size();) {
    ++line;
    const char* start = all.data() + begin;
    const void* newline = std::memchr(start, '\n', all.size() - begin);
    std::size_t length = newline ? static_cast<const char*>(newline) - start : all.size() - begin;
    begin += length + (newline ? 1 : 0);
    if (length > 0 && start[length - 1] == '\r') --length;
    const std::string_view text(start, length);
    if (line == 1) {
      if (text == kHeader) continue;
      if (text.substr(0, kHeaderStart.size()) == kHeaderStart) {
        Refuse(path, 1, "a source record of another version than this program reads (version 1)");
      }
      Refuse(path, 1, "not a source record: its first line should be \"" + std::string(kHeader) + "\"");
    }
    if (text.empty()) continue;  // a blank line (a hand-merged file) holds nothing
    const void* tab1 = std::memchr(text.data(), '\t', text.size());
    const std::size_t first = tab1 ? static_cast<const char*>(tab1) - text.data() : text.size();
    const void* tab2 = tab1 ? std::memchr(text.data() + first + 1, '\t', text.size() - first - 1) : nullptr;
    if (!tab2) {
      if (text.substr(0, 7) == "<<<<<<<" || text.substr(0, 7) == "=======" || text.substr(0, 7) == ">>>>>>>") {
        Refuse(path, line, "a merge conflict left unresolved");
      }
      Refuse(path, line, "a line without its three parts (file, identifier, text, separated by tabs)");
    }
    const std::size_t second = static_cast<const char*>(tab2) - text.data();
    RecordedSource entry;
    if (!Unescape(text.substr(0, first), record, entry.file) ||
        !Unescape(text.substr(first + 1, second - first - 1), record, entry.id) ||
        !Unescape(text.substr(second + 1), record, entry.source)) {
      Refuse(path, line, "an escape that is none of \\\\ \\t \\n \\r \\xHH");
    }
    if (entry.file.empty() || entry.id.empty()) Refuse(path, line, "a string without its file or identifier");
    if (!entries.empty() && sorted && !KeyLess(entries.back(), entry)) sorted = false;
    entries.push_back(entry);
    lines.push_back(static_cast<std::uint32_t>(line));
  }

  if (!sorted) {
    // A file put in order by hand or by a merge: taken in Save's order, each string once.
    std::vector<std::uint32_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return KeyLess(entries[a], entries[b]); });
    std::vector<RecordedSource> inOrder;
    inOrder.reserve(entries.size());
    for (std::uint32_t index : order) inOrder.push_back(entries[index]);
    for (std::size_t i = 1; i < order.size(); ++i) {
      if (!KeyLess(inOrder[i - 1], inOrder[i])) {
        Refuse(path, std::max(lines[order[i - 1]], lines[order[i]]),
               "the string " + std::string(inOrder[i].file) + "/" + std::string(inOrder[i].id) +
                   " is recorded twice (also at line " + std::to_string(std::min(lines[order[i - 1]], lines[order[i]])) + ")");
      }
    }
    entries = std::move(inOrder);
  }
  record.AdoptLoaded(std::move(bytes), std::move(entries));
  return record;
}

std::string FormatSourceRecord(const SourceRecord& record) {
  std::size_t size = kHeader.size() + 1;
  for (const RecordedSource& entry : record.Entries()) size += entry.file.size() + entry.id.size() + entry.source.size() + 3;
  std::string out;
  out.reserve(size + size / 16);
  out += kHeader;
  out += '\n';
  for (const RecordedSource& entry : record.Entries()) {
    AppendEscaped(out, entry.file);
    out += '\t';
    AppendEscaped(out, entry.id);
    out += '\t';
    AppendEscaped(out, entry.source);
    out += '\n';
  }
  return out;
}

void SaveSourceRecord(const std::string& path, const SourceRecord& record) {
  if (record.Empty() && !platform::FileExists(path)) return;
  platform::ReplaceFileAtomically(path, FormatSourceRecord(record));
}

}  // namespace editor::sources
