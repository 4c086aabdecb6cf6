#include "editor/source_record/source_record_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <atomic>
#include <functional>
#include <numeric>
#include <optional>

#include "editor/checks/in_parallel.h"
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

// The field with its escapes undone into `plain`; false for an escape that is none
// of ours. Safe on any thread.
bool Unescape(std::string_view field, std::string& plain) {
  plain.clear();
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
  return true;
}

// True when a byte of `text` needs an escape (a backslash, a byte below 0x20),
// eight bytes at a time: the common case, none, runs at the speed of the memory.
bool NeedsEscape(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    const std::uint64_t below20 = (word - kOnes * 0x20) & ~word;
    const std::uint64_t slashes = word ^ (kOnes * '\\');
    if (((below20 | ((slashes - kOnes) & ~slashes)) & kHighs) != 0) return true;
  }
  for (; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == '\\') return true;
  }
  return false;
}

void AppendEscaped(std::string& out, std::string_view text) {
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

// The line of the file that the text at `at` lies on, when it lies in the file.
std::size_t LineOf(std::string_view all, const char* at) {
  if (at < all.data() || at > all.data() + all.size()) return 0;
  return 1 + static_cast<std::size_t>(std::count(all.data(), at, '\n'));
}

}  // namespace

std::string SourceRecordPath(std::string_view dirPrefix, std::string_view language) {
  return std::string(dirPrefix) + std::string(language) + "/.parlivo-sources";
}

namespace {

struct Failure {
  std::size_t line = 0;
  std::string what;
};

// A stretch of whole lines of the file, read on a worker thread: its entries go to
// their own places of the record's entries, its first failure is kept.
struct Stretch {
  std::size_t begin = 0, end = 0;  // bytes of the file
  std::size_t firstLine = 0;       // the number of its first line
  std::size_t lines = 0;           // the lines it holds: room for as many entries
  std::size_t firstEntry = 0;      // where its entries go
  std::size_t entries = 0;         // the entries it made
  bool sorted = true;
  std::optional<Failure> nul;      // a NUL byte, which fails the file whatever comes before
  std::optional<Failure> failure;  // its first other failure
  std::vector<std::pair<std::size_t, std::size_t>> escaped;  // (entry, line) of lines with escapes
};

void CountLines(std::string_view all, Stretch& stretch) {
  const char* at = all.data() + stretch.begin;
  const char* const end = all.data() + stretch.end;
  if (const void* nul = std::memchr(at, '\0', static_cast<std::size_t>(end - at))) {
    stretch.nul = Failure{stretch.firstLine + static_cast<std::size_t>(std::count(at, static_cast<const char*>(nul), '\n')),
                          "a NUL byte: this is no source record, or a damaged one"};
  }
  for (; at < end; ++stretch.lines) {
    const void* newline = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
    at = newline ? static_cast<const char*>(newline) + 1 : end;
  }
}

void ReadStretch(std::string_view all, Stretch& stretch, RecordedSource* out) {
  std::size_t line = stretch.firstLine - 1, lastLine = 0;
  std::string scratch;
  auto fail = [&](std::string what) { stretch.failure = Failure{line, std::move(what)}; };
  for (std::size_t begin = stretch.begin; begin < stretch.end;) {
    ++line;
    const char* start = all.data() + begin;
    const void* newline = std::memchr(start, '\n', stretch.end - begin);
    std::size_t length = newline ? static_cast<const char*>(newline) - start : stretch.end - begin;
    begin += length + (newline ? 1 : 0);
    if (length > 0 && start[length - 1] == '\r') --length;
    const std::string_view text(start, length);
    if (text.empty()) continue;  // a blank line (a hand-merged file) holds nothing
    const void* tab1 = std::memchr(text.data(), '\t', text.size());
    const std::size_t first = tab1 ? static_cast<const char*>(tab1) - text.data() : text.size();
    const void* tab2 = tab1 ? std::memchr(text.data() + first + 1, '\t', text.size() - first - 1) : nullptr;
    if (!tab2) {
      const std::string_view mark = text.substr(0, 7);
      return fail(mark == "<<<<<<<" || mark == "=======" || mark == ">>>>>>>"
                      ? "a merge conflict left unresolved"
                      : "a line without its three parts (file, identifier, text, separated by tabs)");
    }
    const std::size_t second = static_cast<const char*>(tab2) - text.data();
    const RecordedSource entry{text.substr(0, first), text.substr(first + 1, second - first - 1),
                               text.substr(second + 1)};
    if (std::memchr(text.data(), '\\', text.size())) {
      // Read again on one thread once all is read; here only checked.
      if (!Unescape(entry.file, scratch) || !Unescape(entry.id, scratch) || !Unescape(entry.source, scratch)) {
        return fail("an escape that is none of \\\\ \\t \\n \\r \\xHH");
      }
      stretch.escaped.emplace_back(stretch.firstEntry + stretch.entries, line);
    }
    if (entry.file.empty() || entry.id.empty()) return fail("a string without its file or identifier");
    if (stretch.entries > 0 && stretch.sorted && !KeyLess(out[stretch.entries - 1], entry)) {
      const RecordedSource& before = out[stretch.entries - 1];
      if (stretch.escaped.empty() && before.file == entry.file && before.id == entry.id) {
        return fail("the string " + std::string(entry.file) + "/" + std::string(entry.id) +
                    " is recorded twice (also at line " + std::to_string(lastLine) + ")");
      }
      stretch.sorted = false;  // decided with the escapes undone, in Save's order
    }
    out[stretch.entries++] = entry;
    lastLine = line;
  }
}

}  // namespace

SourceRecord LoadSourceRecord(const std::string& path) {
  SourceRecord record;
  if (!platform::FileExists(path)) return record;
  auto bytes = std::make_unique<std::string>();
  platform::ReadWholeFile(path, *bytes);
  const std::string_view all(*bytes);
  if (all.empty()) Refuse(path, 1, "the source record is empty: its first line should be \"" + std::string(kHeader) + "\"");
  const std::size_t headerEnd = std::min(all.find('\n'), all.size());
  std::string_view header = all.substr(0, headerEnd);
  if (!header.empty() && header.back() == '\r') header.remove_suffix(1);
  if (header != kHeader && header.find('\0') == std::string_view::npos) {
    if (header.substr(0, kHeaderStart.size()) == kHeaderStart) {
      Refuse(path, 1, "a source record of another version than this program reads (version 1)");
    }
    Refuse(path, 1, "not a source record: its first line should be \"" + std::string(kHeader) + "\"");
  }

  // The lines after the header in stretches of a few hundred kilobytes, each ended
  // by a line end, read on as many threads as their number is worth.
  constexpr std::size_t kStretchBytes = 1 << 18;
  std::vector<Stretch> stretches;
  for (std::size_t begin = std::min(headerEnd + 1, all.size()); begin < all.size();) {
    std::size_t end = std::min(all.size(), begin + kStretchBytes);
    if (end < all.size()) end = std::min(all.find('\n', end), all.size() - 1) + 1;
    stretches.emplace_back();
    stretches.back().begin = begin;
    stretches.back().end = end;
    begin = end;
  }
  if (header != kHeader) {  // its NUL, found as any other
    stretches.emplace(stretches.begin());
    stretches.front().end = headerEnd;
  }
  const std::size_t workers = checks::WorkersFor(all.size() / 64);
  auto inParallel = [&](const std::function<void(Stretch&)>& work) {
    std::atomic<std::size_t> next{0};
    checks::InParallel(workers, [&] {
      for (std::size_t k; (k = next.fetch_add(1)) < stretches.size();) work(stretches[k]);
    });
  };
  inParallel([&](Stretch& stretch) { CountLines(all, stretch); });
  std::size_t lines = 0;
  for (Stretch& stretch : stretches) {
    if (stretch.nul) {
      stretch.nul->line += stretch.begin == 0 ? 1 : 2 + lines;
      Refuse(path, stretch.nul->line, stretch.nul->what);
    }
    stretch.firstLine = 2 + lines;
    stretch.firstEntry = lines;
    lines += stretch.lines;
  }
  std::vector<RecordedSource> entries(lines);
  inParallel([&](Stretch& stretch) { ReadStretch(all, stretch, entries.data() + stretch.firstEntry); });

  // The first failure of the file, then the escapes undone, then the stretches laid
  // end to end (blank lines made no entries).
  std::vector<std::pair<std::size_t, std::size_t>> escapedLines;  // (entry, line)
  std::string plain;
  std::size_t count = 0;
  bool sorted = true;
  for (Stretch& stretch : stretches) {
    if (stretch.failure) Refuse(path, stretch.failure->line, stretch.failure->what);
    for (const auto& [index, line] : stretch.escaped) {
      RecordedSource& entry = entries[index];
      for (std::string_view* field : {&entry.file, &entry.id, &entry.source}) {
        Unescape(*field, plain);
        *field = record.Keep(plain);
      }
      escapedLines.emplace_back(count + (index - stretch.firstEntry), line);
    }
    if (count != stretch.firstEntry) {
      std::memmove(entries.data() + count, entries.data() + stretch.firstEntry, stretch.entries * sizeof(RecordedSource));
    }
    if (count > 0 && stretch.entries > 0 && !KeyLess(entries[count - 1], entries[count])) sorted = false;
    sorted = sorted && stretch.sorted && stretch.escaped.empty();
    count += stretch.entries;
  }
  entries.resize(count);

  if (!sorted) {
    // A file put in order by hand or by a merge, or with escapes: taken in Save's
    // order, each string once.
    auto lineOf = [&](std::size_t index) {
      for (const auto& [escaped, at] : escapedLines) {
        if (escaped == index) return at;
      }
      return LineOf(all, entries[index].file.data());
    };
    std::vector<std::uint32_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return KeyLess(entries[a], entries[b]); });
    std::vector<RecordedSource> inOrder;
    inOrder.reserve(entries.size());
    for (std::uint32_t index : order) inOrder.push_back(entries[index]);
    for (std::size_t i = 1; i < order.size(); ++i) {
      if (!KeyLess(inOrder[i - 1], inOrder[i])) {
        const std::size_t a = lineOf(order[i - 1]), b = lineOf(order[i]);
        Refuse(path, std::max(a, b),
               "the string " + std::string(inOrder[i].file) + "/" + std::string(inOrder[i].id) +
                   " is recorded twice (also at line " + std::to_string(std::min(a, b)) + ")");
      }
    }
    entries = std::move(inOrder);
  }
  record.AdoptLoaded(std::move(bytes), std::move(entries));
  return record;
}

namespace {

// The file's bytes, handed on a megabyte at a time: a record of a million strings
// is written as it is formatted, never held whole.
class ChunkedOutput {
 public:
  explicit ChunkedOutput(std::function<void(std::string_view)> flush)
      : buffer_(new char[kSize]), flush_(std::move(flush)) {}
  void Put(std::string_view text) {
    if (text.empty()) return;  // an empty view may hold no bytes at all, not even an address
    if (text.size() > kSize - used_) {
      Flush();
      if (text.size() > kSize) return flush_(text);
    }
    if (text.empty()) return;  // an empty text kept by the record may point nowhere
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
  }
  void Put(char c) {
    if (used_ == kSize) Flush();
    buffer_[used_++] = c;
  }
  void Flush() {
    if (used_ > 0) flush_(std::string_view(buffer_.get(), used_));
    used_ = 0;
  }

 private:
  static constexpr std::size_t kSize = std::size_t{1} << 20;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  std::function<void(std::string_view)> flush_;
};

void Format(const SourceRecord& record, ChunkedOutput& out) {
  std::string escaped;
  auto put = [&](std::string_view text) {
    if (!NeedsEscape(text)) return out.Put(text);
    escaped.clear();
    AppendEscaped(escaped, text);
    out.Put(escaped);
  };
  out.Put(kHeader);
  out.Put('\n');
  for (const RecordedSource& entry : record.Entries()) {
    put(entry.file);
    out.Put('\t');
    put(entry.id);
    out.Put('\t');
    put(entry.source);
    out.Put('\n');
  }
  out.Flush();
}

}  // namespace

std::string FormatSourceRecord(const SourceRecord& record) {
  std::string bytes;
  ChunkedOutput out([&bytes](std::string_view chunk) { bytes += chunk; });
  Format(record, out);
  return bytes;
}

void SaveSourceRecord(const std::string& path, const SourceRecord& record) {
  if (record.Empty() && !platform::FileExists(path)) return;
  platform::AtomicFileWriter file(path);
  ChunkedOutput out([&file](std::string_view chunk) { file.Write(chunk); });
  Format(record, out);
  file.Commit();
}

bool SaveSourceRecordIfChanged(const std::string& path, const SourceRecord& record) {
  if (record.Empty() && !platform::FileExists(path)) return false;
  const std::string bytes = FormatSourceRecord(record);
  if (platform::FileExists(path)) {
    try {
      if (platform::ReadWholeFile(path) == bytes) return false;
    } catch (const platform::Exception&) {
      // Not readable as it stands: replaced as any other.
    }
  }
  platform::ReplaceFileAtomically(path, bytes);
  return true;
}

}  // namespace editor::sources
