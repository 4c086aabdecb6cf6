#include "editor/memory/memory_file.h"

#include <algorithm>
#include <cstring>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The line feeds in [begin, end).
std::size_t LineFeeds(const char* p, const char* const end) {
  std::size_t count = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  for (; end - p >= 16; p += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    count += static_cast<std::size_t>(__builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)))));
  }
#endif
  for (; p < end; ++p) count += *p == '\n';
  return count;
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

}  // namespace

MemoryFile::MemoryFile(const std::string& path) {
  if (!platform::FileExists(path)) return;
  platform::ReadWholeFile(path, bytes_);
  const auto fail = [&](const std::string& placeAndWhat) { throw EMemoryFileError(path + ":" + placeAndWhat); };
  char* const begin = bytes_.data();
  char* const end = begin + bytes_.size();
  char* firstEnd = static_cast<char*>(std::memchr(begin, '\n', bytes_.size()));
  if (!firstEnd) firstEnd = end;
  std::string_view firstLine(begin, static_cast<std::size_t>(firstEnd - begin));
  if (firstLine.ends_with('\r')) firstLine.remove_suffix(1);
  if (firstLine != kFirstLine) {
    fail("1: not a translation memory file: its first line is not \"" + std::string(kFirstLine) + "\"");
  }
  char* const body = firstEnd == end ? end : firstEnd + 1;

  // Stretches of whole lines, one a thread; their lines counted first, so that
  // each thread's entries go straight into their place.
  constexpr std::size_t kStretchBytes = 1 << 20;
  const std::size_t size = static_cast<std::size_t>(end - body);
  const std::size_t stretches =
      std::clamp<std::size_t>(size / kStretchBytes, 1, std::max(1u, std::thread::hardware_concurrency()));
  std::vector<char*> bounds{body};
  for (std::size_t k = 1; k < stretches; ++k) {
    char* cut = std::max(bounds.back(), body + size * k / stretches);
    char* lineEnd = static_cast<char*>(std::memchr(cut, '\n', static_cast<std::size_t>(end - cut)));
    bounds.push_back(lineEnd ? lineEnd + 1 : end);
  }
  bounds.push_back(end);
  std::vector<std::size_t> lines(stretches + 1, 0);  // lines before each stretch
  std::vector<std::string> faults(stretches);
  const auto inParallel = [&](const auto& work) {
    std::vector<std::thread> helpers;
    for (std::size_t k = 1; k < stretches; ++k) helpers.emplace_back(work, k);
    work(0);
    for (std::thread& helper : helpers) helper.join();
  };
  inParallel([&](std::size_t k) {
    const std::size_t length = static_cast<std::size_t>(bounds[k + 1] - bounds[k]);
    std::size_t count = LineFeeds(bounds[k], bounds[k + 1]);
    if (length > 0 && bounds[k + 1][-1] != '\n') ++count;  // the last line without its line end
    lines[k + 1] = count;
  });
  for (std::size_t k = 1; k <= stretches; ++k) lines[k] += lines[k - 1];
  entries_.reset(new Entry[lines[stretches]]);
  inParallel([&](std::size_t k) {
    faults[k] = ParseLines(bounds[k], bounds[k + 1], 2 + lines[k], entries_.get() + lines[k]);
  });
  for (const std::string& fault : faults) {
    if (!fault.empty()) fail(fault);
  }
  count_ = lines[stretches];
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
