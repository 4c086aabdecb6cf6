#include "editor/memory/memory_file.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <barrier>
#include <cstring>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "editor/memory/memory_failures.h"
#include "editor/table/parallel_stretches.h"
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

// The offsets from `begin` of the tabs, line feeds and backslashes in [begin, end),
// in order, and how many of them are line feeds. Found sixty-four bytes at a time
// into a list, so that reading the lines takes no branch per byte or per block.
// [begin, end) is shorter than 4 GiB.
struct Specials {
  std::unique_ptr<std::uint32_t[]> at;
  std::size_t count = 0;
  std::size_t lineFeeds = 0;
};

Specials FindSpecials(const char* const begin, const char* const end) {
  const std::size_t length = static_cast<std::size_t>(end - begin);
  Specials found;
  found.at.reset(new std::uint32_t[length + 64]);  // room for the writes past the last
  std::uint32_t* const out = found.at.get();
  std::size_t offset = 0;
#if defined(__SSE2__) && defined(__x86_64__)
  // Counted by summing bytes (no popcount instruction is assumed).
  const __m128i tab = _mm_set1_epi8('\t'), lf = _mm_set1_epi8('\n'), backslash = _mm_set1_epi8('\\');
  const __m128i one = _mm_set1_epi8(1), zero = _mm_setzero_si128();
  __m128i feedCounts = zero;
  for (; length - offset >= 64; offset += 64) {
    std::uint64_t special = 0;
    __m128i counts = zero;
    for (int part = 0; part < 4; ++part) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + offset + 16 * part));
      const __m128i isLf = _mm_cmpeq_epi8(block, lf);
      const __m128i any = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, tab), isLf), _mm_cmpeq_epi8(block, backslash));
      special |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(any))) << (16 * part);
      counts = _mm_add_epi64(counts, _mm_sad_epu8(_mm_and_si128(any, one), zero));
      feedCounts = _mm_add_epi64(feedCounts, _mm_sad_epu8(_mm_and_si128(isLf, one), zero));
    }
    const std::size_t bits = static_cast<std::size_t>(_mm_cvtsi128_si64(counts)) +
                             static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(counts, counts)));
    // Eight written whatever the block holds (a block holds about three).
    std::uint32_t* into = out + found.count;
    do {
      for (int k = 0; k < 8; ++k) {
        into[k] = static_cast<std::uint32_t>(offset + static_cast<std::size_t>(std::countr_zero(special)));
        special &= special - 1;
      }
      into += 8;
    } while (special != 0);
    found.count += bits;
  }
  found.lineFeeds = static_cast<std::size_t>(_mm_cvtsi128_si64(feedCounts)) +
                    static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(feedCounts, feedCounts)));
#endif
  for (; offset < length; ++offset) {
    const char c = begin[offset];
    if (c == '\t' || c == '\n' || c == '\\') {
      out[found.count++] = static_cast<std::uint32_t>(offset);
      found.lineFeeds += c == '\n';
    }
  }
  return found;
}

// Calls `at(p)` for each tab, line feed and backslash in [begin, end), in order,
// sixteen bytes at a time where the processor allows: a memory of a hundred
// thousand pairs has over a million of them.
template <typename At>
void ForEachSpecial(char* begin, char* const end, At&& at) {
  char* p = begin;
#if defined(__SSE2__)
  const __m128i tab = _mm_set1_epi8('\t'), lf = _mm_set1_epi8('\n'), backslash = _mm_set1_epi8('\\');
  for (; end - p >= 16; p += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(block, tab), _mm_cmpeq_epi8(block, lf)), _mm_cmpeq_epi8(block, backslash))));
    for (; mask != 0; mask &= mask - 1) at(p + __builtin_ctz(mask));
  }
#endif
  for (; p < end; ++p) {
    if (*p == '\t' || *p == '\n' || *p == '\\') at(p);
  }
}

// Reads the lines of [at, end), `first` the line number of the first, into
// `into`, which has room for them; returns what is wrong and where, or an empty text.
std::string ParseLines(char* const begin, char* const end, std::size_t first, MemoryFile::Entry* into) {
  std::size_t line = first;
  std::string fault;
  char* lineStart = begin;
  char* fieldStart = begin;
  int field = 0;
  bool escaped = false;  // the field holds a backslash
  const auto where = [&] { return std::to_string(line) + ": "; };
  const auto endField = [&](char* fieldEnd) {
    char* unescapedEnd = escaped ? Unescape(fieldStart, fieldEnd) : fieldEnd;
    if (!unescapedEnd) {
      fault = where() + "a backslash starts no escape (\\\\ \\t \\n \\r) in field " + std::to_string(field + 1);
      return false;
    }
    into->begins[field] = fieldStart;
    into->sizes[field] = static_cast<std::uint32_t>(unescapedEnd - fieldStart);
    escaped = false;
    return true;
  };
  const auto endLine = [&](char* lineEnd, char* next) {
    if (lineEnd > lineStart && lineEnd[-1] == '\r') --lineEnd;  // a copy that took CR LF line ends
    if (lineEnd == lineStart) {
      fault = where() + "an empty line; every line holds one pair";
      return false;
    }
    if (field != 4) {
      fault = where() + "the line has " + std::to_string(field + 1) + " fields separated by tabs, not 5";
      return false;
    }
    if (!endField(lineEnd)) return false;
    ++into;
    ++line;
    field = 0;
    lineStart = fieldStart = next;
    return true;
  };
  bool stopped = false;
  ForEachSpecial(begin, end, [&](char* p) {
    if (stopped) return;
    if (*p == '\\') {
      escaped = true;
    } else if (*p == '\t') {
      if (field == 4) {
        fault = where() + "the line has more than 5 fields separated by tabs";
        stopped = true;
      } else if (!endField(p)) {
        stopped = true;
      } else {
        ++field;
        fieldStart = p + 1;
      }
    } else if (!endLine(p, p + 1)) {
      stopped = true;
    }
  });
  if (!stopped && lineStart < end) endLine(end, end);  // the last line without its line end
  return fault;
}

// Reads the lines that start after the line feeds among `specials` (found from
// `base`), the last of them ending at `end`, `first` the line number of the
// first, into `into`, which has room for them; returns what is wrong and where,
// or an empty text. A line of five fields without an escape is read straight
// from the list; any other line is left to ParseLines.
std::string ReadLines(char* const base, const Specials& specials, char* const end, std::size_t first,
                      MemoryFile::Entry* into) {
  const std::uint32_t* const at = specials.at.get();
  const std::size_t n = specials.count;
  std::size_t i = 0;
  while (i < n && base[at[i]] != '\n') ++i;
  if (i == n) return {};
  char* line = base + at[i++] + 1;
  std::size_t number = first;
  for (;;) {
    if (n - i >= 5) {
      char* const t0 = base + at[i];
      char* const t1 = base + at[i + 1];
      char* const t2 = base + at[i + 2];
      char* const t3 = base + at[i + 3];
      char* const lf = base + at[i + 4];
      if (*t0 == '\t' && *t1 == '\t' && *t2 == '\t' && *t3 == '\t' && *lf == '\n') {
        char* const lineEnd = lf[-1] == '\r' ? lf - 1 : lf;  // a copy that took CR LF line ends
        into->begins[0] = line;
        into->begins[1] = t0 + 1;
        into->begins[2] = t1 + 1;
        into->begins[3] = t2 + 1;
        into->begins[4] = t3 + 1;
        into->sizes[0] = static_cast<std::uint32_t>(t0 - line);
        into->sizes[1] = static_cast<std::uint32_t>(t1 - t0 - 1);
        into->sizes[2] = static_cast<std::uint32_t>(t2 - t1 - 1);
        into->sizes[3] = static_cast<std::uint32_t>(t3 - t2 - 1);
        into->sizes[4] = static_cast<std::uint32_t>(lineEnd - t3 - 1);
        ++into;
        ++number;
        line = lf + 1;
        i += 5;
        continue;
      }
    }
    std::size_t next = i;
    while (next < n && base[at[next]] != '\n') ++next;
    char* const lineEnd = next < n ? base + at[next] + 1 : end;
    if (line == lineEnd) return {};
    std::string fault = ParseLines(line, lineEnd, number, into);
    if (!fault.empty() || next == n) return fault;
    ++into;
    ++number;
    line = lineEnd;
    i = next + 1;
  }
}

}  // namespace

MemoryFile::MemoryFile(const std::string& path) {
  if (!platform::FileExists(path)) return;
  platform::InputFile file(path);
  const std::size_t size = file.SizeHint();
  bytes_.reset(new char[size + 1]);
  if (Load(path, &file, size)) return;
  // The file changed while it was read: read it again as a whole, then its lines.
  const std::string bytes = platform::ReadWholeFile(path);
  bytes_.reset(new char[bytes.size() + 1]);
  std::memcpy(bytes_.get(), bytes.data(), bytes.size());
  Load(path, nullptr, bytes.size());
}

bool MemoryFile::Load(const std::string& path, const platform::InputFile* file, std::size_t size) {
  // Stretches of about kStretchBytes, each read and its specials found on one
  // thread, then (once every stretch is there and the entries' room is taken)
  // their lines read the same way. A stretch reads the lines that start after its
  // line feeds; the first of them is the header's. Twice as many stretches as
  // cores at most, so that a core another process holds delays only a small one.
  constexpr std::size_t kStretchBytes = 1 << 19;
  static const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());  // asked once: it reads a file
  const std::size_t stretches = std::max(std::clamp<std::size_t>(size / kStretchBytes, 1, 2 * cores),
                                         size / (std::size_t{1} << 31) + 1);  // each under 4 GiB
  char* const bytes = bytes_.get();
  std::vector<Specials> specials(stretches);
  std::atomic<bool> changed = false;
  editor::ForStretches(size, stretches, [&](std::size_t k, std::size_t begin, std::size_t end) {
    if (file && file->ReadAt(begin, bytes + begin, end - begin) != end - begin) {
      changed = true;
    } else {
      specials[k] = FindSpecials(bytes + begin, bytes + end);
    }
  });
  char extra;
  if (changed || (file && file->ReadAt(size, &extra, 1) != 0)) return false;

  const auto fail = [&](const std::string& placeAndWhat) { throw EMemoryFileError(path + ":" + placeAndWhat); };
  const char* const firstEnd = static_cast<const char*>(std::memchr(bytes, '\n', size));
  std::string_view firstLine(bytes, firstEnd ? static_cast<std::size_t>(firstEnd - bytes) : size);
  if (firstLine.ends_with('\r')) firstLine.remove_suffix(1);
  if (firstLine != kFirstLine) {
    fail("1: not a translation memory file: its first line is not \"" + std::string(kFirstLine) + "\"");
  }
  std::vector<std::size_t> before(stretches + 1, 0);  // entries before each stretch
  for (std::size_t k = 0; k < stretches; ++k) before[k + 1] = before[k] + specials[k].lineFeeds;
  if (size > 0 && bytes[size - 1] == '\n') --before[stretches];  // the last line feed starts no line
  entries_.reset(new Entry[before[stretches]]);
  std::vector<std::string> faults(stretches);
  editor::ForStretches(size, stretches, [&](std::size_t k, std::size_t begin, std::size_t end) {
    char* const last = static_cast<char*>(std::memchr(bytes + end, '\n', size - end));
    faults[k] = ReadLines(bytes + begin, specials[k], last ? last + 1 : bytes + size, 2 + before[k],
                          entries_.get() + before[k]);
  });
  for (const std::string& fault : faults) {
    if (!fault.empty()) fail(fault);
  }
  count_ = before[stretches];
  return true;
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
    add(entry.SourceLanguage(), entry.TargetLanguage(), entry.Origin(), entry.Original(), entry.Translation());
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
