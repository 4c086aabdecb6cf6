#include "editor/memory/memory_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "editor/memory/memory_failures.h"
#include "platform/files.h"

namespace editor::memory {
namespace {

constexpr std::string_view kLayoutLine = "Parlivo translation memory ";  // then the layout's number
constexpr std::string_view kTableLine = "Parlivo translation memory 2";
constexpr std::string_view kTextLine = "Parlivo translation memory 1";
constexpr std::size_t kHeaderBytes = 40;  // the first line, its padding and the count
constexpr std::size_t kCountAt = 32;
constexpr std::size_t kFields = 5;

void AppendLittleEndian(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

std::uint64_t ReadLittleEndian64(const char* at) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(at[i]);
  return value;
}

std::string Thousands(std::uint64_t n) {
  std::string digits = std::to_string(n);
  for (std::size_t at = digits.size(); at > 3;) digits.insert(at -= 3, ",");
  return digits;
}

// Copies [begin, end) to `out`, which is at or before `begin`, with its escapes
// undone; returns the end of the copy, or nullptr for a bad escape.
char* CopyUnescaped(const char* begin, const char* const end, char* out) {
  for (;;) {
    const char* const backslash = static_cast<const char*>(std::memchr(begin, '\\', static_cast<std::size_t>(end - begin)));
    const char* const runEnd = backslash ? backslash : end;
    std::memmove(out, begin, static_cast<std::size_t>(runEnd - begin));
    out += runEnd - begin;
    if (!backslash) return out;
    if (backslash + 1 == end) return nullptr;
    switch (backslash[1]) {
      case '\\': *out++ = '\\'; break;
      case 't': *out++ = '\t'; break;
      case 'n': *out++ = '\n'; break;
      case 'r': *out++ = '\r'; break;
      default: return nullptr;
    }
    begin = backslash + 2;
  }
}

// The sum of the steps between neighbouring bounds, each taken as an unsigned
// 32-bit difference: it is bounds[n] - bounds[0] exactly when no bound is less than
// the one before (each fall adds 2^32), so one pass that needs no branch checks the
// order.
std::uint64_t SumOfSteps(const std::uint32_t* bounds, std::size_t n) {
  std::uint64_t sum = 0;
  for (std::size_t i = 1; i <= n; ++i) sum += static_cast<std::uint32_t>(bounds[i] - bounds[i - 1]);
  return sum;
}

}  // namespace

MemoryFile::MemoryFile(const std::string& path) {
  if (!platform::FileExists(path)) return;
  std::size_t size = 0;
  bool sized = false;
  {
    const platform::InputFile file(path);
    size = file.SizeHint();
    words_.reset(new std::uint32_t[size / 4 + 1]);  // room for one byte more, to see the end
    sized = file.ReadAt(0, reinterpret_cast<char*>(words_.get()), size + 1) == size;
  }
  if (!sized) {
    // Not the size it had when opened (it changed while read, or is no plain file
    // on a disk): read it as a whole.
    const std::string bytes = platform::ReadWholeFile(path);
    size = bytes.size();
    words_.reset(new std::uint32_t[size / 4 + 1]);
    std::memcpy(words_.get(), bytes.data(), size);
  }
  const char* const bytes = reinterpret_cast<const char*>(words_.get());
  const char* const firstEnd = static_cast<const char*>(std::memchr(bytes, '\n', size));
  std::string_view firstLine(bytes, firstEnd ? static_cast<std::size_t>(firstEnd - bytes) : size);
  if (firstLine.ends_with('\r')) firstLine.remove_suffix(1);
  if (firstLine == kTableLine) {
    LoadTable(path, size);
    return;
  }
  if (firstLine == kTextLine) {
    LoadText(path, size);
    return;
  }
  const std::string_view layout = firstLine.starts_with(kLayoutLine) ? firstLine.substr(kLayoutLine.size()) : "";
  if (!layout.empty() && layout.size() < 10 && std::all_of(layout.begin(), layout.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    throw EMemoryFileError(path + ":1: a translation memory file of layout " + std::string(layout) +
                           ", which this version cannot read (it reads layouts 1 and 2)");
  }
  throw EMemoryFileError(path + ":1: not a translation memory file: its first line is not \"" +
                         std::string(kTableLine) + "\"");
}

void MemoryFile::LoadTable(const std::string& path, std::size_t size) {
  const auto fail = [&](const std::string& what) { throw EMemoryFileError(path + ": " + what); };
  const char* const bytes = reinterpret_cast<const char*>(words_.get());
  if (size < kHeaderBytes) {
    fail("the file is cut short: its header takes " + std::to_string(kHeaderBytes) + " bytes, the file has " +
         std::to_string(size));
  }
  if (bytes[kTableLine.size()] != '\n' || bytes[29] != 0 || bytes[30] != 0 || bytes[31] != 0) {
    fail("the header is damaged: its first line is not followed by three zero bytes");
  }
  const std::uint64_t count = ReadLittleEndian64(bytes + kCountAt);
  const std::uint64_t room = (size - kHeaderBytes) / 4;  // for bounds, if there were no texts
  if (room == 0 || count > (room - 1) / kFields) {
    fail("the file is cut short: the table of its " + Thousands(count) + " entries runs past its end (" +
         Thousands(size) + " bytes)");
  }
  std::uint32_t* const bounds = words_.get() + kHeaderBytes / 4;
  const std::size_t n = kFields * static_cast<std::size_t>(count);
  if constexpr (std::endian::native == std::endian::big) {
    for (std::size_t i = 0; i <= n; ++i) bounds[i] = __builtin_bswap32(bounds[i]);  // read as little-endian
  }
  const std::size_t textsAt = kHeaderBytes + 4 * (n + 1);
  const std::uint64_t textBytes = size - textsAt;
  if (bounds[0] != 0) fail("the table is damaged: its first bound is " + Thousands(bounds[0]) + ", not 0");
  if (SumOfSteps(bounds, n) != bounds[n]) {
    std::size_t i = 1;
    while (bounds[i] >= bounds[i - 1]) ++i;
    fail("the table is damaged: field " + std::to_string((i - 1) % kFields + 1) + " of entry " +
         Thousands((i - 1) / kFields + 1) + " ends before it starts");
  }
  if (bounds[n] != textBytes) {
    fail("the file is " + std::string(bounds[n] > textBytes ? "cut short" : "padded") + ": the table says its texts take " +
         Thousands(bounds[n]) + " bytes, the file holds " + Thousands(textBytes) + " after the table");
  }
  texts_ = bytes + textsAt;
  bounds_ = bounds;
  count_ = static_cast<std::size_t>(count);
}

void MemoryFile::LoadText(const std::string& path, std::size_t size) {
  char* const bytes = reinterpret_cast<char*>(words_.get());
  const char* const end = bytes + size;
  std::size_t number = 1;
  const auto fail = [&](const std::string& what) {
    throw EMemoryFileError(path + ":" + std::to_string(number) + ": " + what);
  };
  if (size > std::numeric_limits<std::uint32_t>::max()) fail("the file takes 4 GiB or more, more than a memory holds");
  // The fields, unescaped, are packed from the start of the bytes over the lines
  // already read.
  char* out = bytes;
  textBounds_.push_back(0);
  const char* line = static_cast<const char*>(std::memchr(bytes, '\n', size));
  line = line ? line + 1 : end;
  for (++number; line < end; ++number) {
    const char* const lineFeed = static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
    const char* lineEnd = lineFeed ? lineFeed : end;
    if (lineEnd > line && lineEnd[-1] == '\r') --lineEnd;  // a copy that took CR LF line ends
    if (lineEnd == line) fail("an empty line; every line holds one pair");
    const char* fieldStart = line;
    for (std::size_t field = 0;; ++field) {
      const char* const tab =
          static_cast<const char*>(std::memchr(fieldStart, '\t', static_cast<std::size_t>(lineEnd - fieldStart)));
      if (tab && field == kFields - 1) fail("the line has more than 5 fields separated by tabs");
      if (!tab && field != kFields - 1) {
        fail("the line has " + std::to_string(field + 1) + " fields separated by tabs, not 5");
      }
      out = CopyUnescaped(fieldStart, tab ? tab : lineEnd, out);
      if (!out) fail("a backslash starts no escape (\\\\ \\t \\n \\r) in field " + std::to_string(field + 1));
      textBounds_.push_back(static_cast<std::uint32_t>(out - bytes));
      if (!tab) break;
      fieldStart = tab + 1;
    }
    line = lineFeed ? lineFeed + 1 : end;
  }
  texts_ = bytes;
  bounds_ = textBounds_.data();
  count_ = textBounds_.size() / kFields;
}

std::string FormatMemoryFile(const MemoryFile& kept, const std::vector<MemoryEntry>& entries) {
  using Fields = std::array<std::string_view, kFields>;
  std::vector<Fields> all;
  all.reserve(kept.Entries().size() + entries.size());
  for (const MemoryFile::Entry& entry : kept.Entries()) {
    all.push_back({entry.SourceLanguage(), entry.TargetLanguage(), entry.Origin(), entry.Original(), entry.Translation()});
  }
  for (const MemoryEntry& entry : entries) {
    all.push_back({entry.sourceLanguage, entry.targetLanguage, entry.origin, entry.original, entry.translation});
  }
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());

  std::uint64_t textBytes = 0;
  for (const Fields& fields : all) {
    for (std::string_view field : fields) textBytes += field.size();
  }
  if (textBytes > std::numeric_limits<std::uint32_t>::max()) {
    throw EMemoryFileError(std::string(kMemoryFileName) + ": the memory's texts take " + Thousands(textBytes) +
                           " bytes, more than its file can hold (4 GiB)");
  }
  std::string out;
  out.reserve(kHeaderBytes + 4 * (kFields * all.size() + 1) + textBytes);
  out += kTableLine;
  out += '\n';
  out.append(kCountAt - out.size(), '\0');
  AppendLittleEndian(out, all.size(), 8);
  std::uint64_t bound = 0;
  AppendLittleEndian(out, bound, 4);
  for (const Fields& fields : all) {
    for (std::string_view field : fields) AppendLittleEndian(out, bound += field.size(), 4);
  }
  for (const Fields& fields : all) {
    for (std::string_view field : fields) out += field;
  }
  return out;
}

std::size_t FormattedEntryCount(std::string_view formatted) {
  return static_cast<std::size_t>(ReadLittleEndian64(formatted.data() + kCountAt));
}

}  // namespace editor::memory
