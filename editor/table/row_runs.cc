#include "editor/table/row_runs.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <utility>

namespace editor {
namespace {

constexpr std::string_view kMark = "_pkRun_";
constexpr std::size_t kNotFound = std::string_view::npos;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The bytes inside a tag the skim stops at: quotes, the tag's end and the "x" of
// "xmlns"; looked up, as tags are most of what it reads.
constexpr std::array<bool, 256> kTagStops = [] {
  std::array<bool, 256> stops{};
  for (unsigned char stop : {'\'', '"', '>', 'x', '\0'}) stops[stop] = true;
  return stops;
}();

class Skim {
 public:
  Skim(SkimInput& input, std::size_t minElements, std::size_t perPiece)
      : input_(input), minElements_(minElements), perPiece_(perPiece) {
    Refresh();
  }

  SkimmedText Run() {
    std::size_t pos = 0;
    for (;;) {
      // Between rows there are only a few blanks: look at them before searching.
      while ((pos < end_ || Have(pos, 1)) && IsBlank(At(pos))) ++pos;
      if (!Have(pos, 1)) break;
      if (At(pos) != '<') {
        EndRun();  // text among the elements
        pos = FindTextEnd(pos);
        if (pos == kNotFound) break;
        if (At(pos) == '\0') return Refused({pos, kNulOutsideValues});
      }
      bool read = true;
      // Most tags are start tags: one byte tells them from the rest.
      char second = Have(pos, 2) ? At(pos + 1) : '\0';
      if (second != '!' && second != '?' && second != '/') {
        read = StartTag(pos);
      } else if (StartsWith(pos, "<!--")) {
        read = SkipPast(pos, "-->", "comment");
      } else if (StartsWith(pos, "<![CDATA[")) {
        read = SkipPast(pos, "]]>", "CDATA section");
      } else if (StartsWith(pos, "<!")) {
        read = false;  // a document type declaration: leave it all to the parser
      } else if (StartsWith(pos, "<?")) {
        read = SkipPast(pos, "?>", "processing instruction");
      } else {  // "</"
        read = SkipPast(pos, ">", "tag");
        --depth_;
      }
      if (!read) return fault_ ? Refused(*fault_) : SkimmedText{};
      Settle(pos);
    }
    // The loop ends only once the input is read to its end.
    EndRun();
    Flush(end_);
    skimmed_.complete = skimmed_.runs.empty() || skimmed_.main.MarkNames() == skimmed_.runs.size();
    return std::move(skimmed_);
  }

 private:
  // A NUL byte is legal in no place the skim reads (ADO writes them raw in values
  // only), and a file that ends inside a tag was cut short: the text is refused
  // there, without reading it again or whole.
  static constexpr const char* kNulOutsideValues = "a NUL byte stands outside any value";
  SkimmedText Refused(ByteFault fault) {
    SkimmedText refused;
    refused.fault = std::move(fault);
    return refused;
  }
  bool EndsInside(std::size_t at, const std::string& what) {
    fault_ = ByteFault{at, "the file ends inside the " + what + " that begins here"};
    return false;
  }

  // The offset of the "<" or NUL that ends the text at `from`, reading on as needed.
  std::size_t FindTextEnd(std::size_t from) {
    std::size_t p = from;
    for (;;) {
      for (; p < end_; ++p) {
        char c = At(p);
        if (c == '<' || c == '\0') return p;
      }
      if (!More()) return kNotFound;
    }
  }

  // The window as last seen; More() reads on and looks again.
  void Refresh() {
    std::string_view window = input_.Window();
    window_ = window.data();
    base_ = input_.Base();
    end_ = base_ + window.size();
  }
  bool More() {
    input_.Release(released_);
    bool more = input_.More();
    Refresh();
    return more;
  }

  // True once the window holds `count` bytes from `pos` on.
  bool Have(std::size_t pos, std::size_t count) {
    while (end_ < pos + count) {
      if (!More()) return false;
    }
    return true;
  }
  char At(std::size_t pos) const { return window_[pos - base_]; }
  std::string_view Text(std::size_t pos, std::size_t count) const {
    return std::string_view(window_ + (pos - base_), count);
  }
  bool StartsWith(std::size_t pos, std::string_view prefix) {
    return Have(pos, prefix.size()) && Text(pos, prefix.size()) == prefix;
  }

  // The offset of `needle` at or after `from`, reading on as needed.
  std::size_t Find(std::string_view needle, std::size_t from) {
    std::size_t searchFrom = from;
    for (;;) {
      if (searchFrom <= end_) {
        std::size_t at = Text(base_, end_ - base_).find(needle, searchFrom - base_);
        if (at != kNotFound) return base_ + at;
      }
      searchFrom = std::max(from, end_ + 1 > needle.size() ? end_ + 1 - needle.size() : 0);
      if (!More()) return kNotFound;
    }
  }

  // A value longer than this is read without holding it: the window lets go of it
  // as the search goes on, so that a file cut inside a value and padded with NULs
  // is refused in little memory; `letGo` tells that it did.
  static constexpr std::size_t kLongValue = std::size_t{16} << 20;

  // The offset of `quote` at or after `from`, reading on as needed.
  std::size_t FindQuote(char quote, std::size_t from, bool& letGo) {
    std::size_t searchFrom = from;
    for (;;) {
      if (searchFrom < end_) {
        const void* found = std::memchr(window_ + (searchFrom - base_), quote, end_ - searchFrom);
        if (found != nullptr) return base_ + static_cast<std::size_t>(static_cast<const char*>(found) - window_);
        searchFrom = end_;
      }
      if (searchFrom - from > kLongValue) {
        released_ = searchFrom;
        letGo = true;
      }
      if (!More()) return kNotFound;
    }
  }

  bool SkipPast(std::size_t& pos, std::string_view end, const char* what) {
    std::size_t at = Find(end, pos + 2);
    if (at == kNotFound) return EndsInside(pos, what);
    EndRun();
    pos = at + end.size();
    return true;
  }

  // Reads the tag at `pos` ("<name attributes...>" or ".../>"), stepping over quoted
  // values whole; false when it cannot. The parser checks the rest of the syntax.
  bool StartTag(std::size_t& pos) {
    std::size_t p = pos + 1;
    for (;;) {
      while (p < end_ && !IsBlank(At(p)) && At(p) != '/' && At(p) != '>' && At(p) != '\0') ++p;
      if (p < end_) break;
      if (!More()) return EndsInside(pos, "tag");
    }
    if (At(p) == '\0') {
      fault_ = ByteFault{p, kNulOutsideValues};
      return false;
    }
    std::size_t nameLength = p - pos - 1;
    if (nameLength == 0) return false;
    // Known before a long value may let go of the name's text.
    const bool sameAsRun = active_ && depth_ == runDepth_ && Text(pos + 1, nameLength) == runName_;
    bool empty = false, declares = false, letGo = false;
    for (;;) {
      if (p >= end_) {
        if (!More()) return EndsInside(pos, "tag");
        continue;
      }
      const char* at = window_ + (p - base_);
      const char* stop = window_ + (end_ - base_);
      while (at < stop && !kTagStops[static_cast<unsigned char>(*at)]) ++at;
      p = base_ + static_cast<std::size_t>(at - window_);
      if (at == stop) continue;
      char c = *at;
      if (c == '\0') {
        fault_ = ByteFault{p, kNulOutsideValues};
        return false;
      } else if (c == 'x') {
        declares = declares || (Have(p, 5) && Text(p, 5) == "xmlns");
        ++p;
      } else if (c == '\'' || c == '"') {
        std::size_t at = FindQuote(c, p + 1, letGo);
        if (at == kNotFound) return EndsInside(pos, "tag");
        p = at + 1;
      } else if (c == '>') {
        empty = At(p - 1) == '/';
        ++p;
        break;
      } else {
        ++p;
      }
    }
    // A tag whose text was let go is read again by offset as a row of its run, or
    // the text is parsed whole.
    if (letGo && !(empty && sameAsRun && Confirmed())) return false;
    if (!empty) {
      EndRun();
      ++depth_;
    } else if (sameAsRun) {
      if (--untilPiece_ == 0) {
        run_.pieces.push_back(pos);
        untilPiece_ = perPiece_;
      }
      ++count_;
      run_.end = p;
      run_.declaresNamespaces = run_.declaresNamespaces || declares;
      if (count_ == minElements_) Flush(run_.begin);
    } else {
      EndRun();
      active_ = true;
      runDepth_ = depth_;
      runName_ = Text(pos + 1, nameLength);
      count_ = 1;
      untilPiece_ = perPiece_;
      run_ = RowRun{pos, p, {pos}, declares, 0, {}};
      if (count_ == minElements_) Flush(run_.begin);
    }
    pos = p;
    return true;
  }

  bool Confirmed() const { return active_ && count_ >= minElements_; }

  void EndRun() {
    if (Confirmed()) {
      run_.elements = count_;
      run_.name = runName_;
      skimmed_.main.AppendMark(skimmed_.runs.size(), run_.begin);
      pending_ = run_.end;
      skimmed_.runs.push_back(std::move(run_));
    }
    active_ = false;
  }

  // Copies the text from pending_ up to `to` out to the main text.
  void Flush(std::size_t to) {
    if (to <= pending_) return;
    skimmed_.main.Append(Text(pending_, to - pending_), pending_);
    pending_ = to;
  }

  // After each tag: what may still become main text is kept, the rest let go.
  void Settle(std::size_t pos) {
    if (!active_) {
      Flush(pos);
      released_ = pos;
    } else if (Confirmed()) {
      released_ = pos;
    } else {
      Flush(run_.begin);
      released_ = run_.begin;
    }
  }

  SkimInput& input_;
  std::size_t minElements_, perPiece_;
  long depth_ = 0;
  bool active_ = false;
  long runDepth_ = 0;
  std::string runName_;
  std::size_t count_ = 0;
  std::size_t untilPiece_ = 0;  // elements before the next piece starts
  RowRun run_;
  std::size_t pending_ = 0;   // the text from here on is not main text yet
  std::size_t released_ = 0;  // the text before this is not needed again
  const char* window_ = nullptr;
  std::size_t base_ = 0, end_ = 0;
  SkimmedText skimmed_;
  std::optional<ByteFault> fault_;  // where the skim stopped, and why
};

}  // namespace

SkimmedText SkimRowRuns(SkimInput& input, std::size_t minElements, std::size_t elementsPerPiece) {
  return Skim(input, std::max<std::size_t>(minElements, 1), std::max<std::size_t>(elementsPerPiece, 1)).Run();
}

SkimmedText WithoutRuns(std::string_view text) {
  SkimmedText whole;
  whole.complete = true;
  whole.main.Append(text, 0);
  return whole;
}

void RunlessText::Append(std::string_view original, std::size_t originalStart) {
  if (original.empty()) return;
  if (!segments_.empty()) {
    Segment& last = segments_.back();
    if (last.length > 0 && last.originalStart + last.length == originalStart &&
        last.start + last.length == text_.size()) {
      last.length += original.size();
      text_.append(original);
      return;
    }
  }
  segments_.push_back({text_.size(), originalStart, original.size()});
  text_.append(original);
}

void RunlessText::AppendMark(std::size_t run, std::size_t originalAt) {
  segments_.push_back({text_.size(), originalAt, 0});
  text_ += "<" + std::string(kMark) + std::to_string(run) + "/>";
}

std::size_t RunlessText::MarkNames() const {
  std::size_t count = 0;
  for (std::size_t at = text_.find(kMark); at != std::string::npos; at = text_.find(kMark, at + 1)) ++count;
  return count;
}

std::ptrdiff_t RunlessText::Original(std::ptrdiff_t offset) const {
  if (offset < 0 || segments_.empty()) return offset;
  auto after = std::upper_bound(segments_.begin(), segments_.end(), static_cast<std::size_t>(offset),
                                [](std::size_t value, const Segment& s) { return value < s.start; });
  const Segment& segment = *(after == segments_.begin() ? after : after - 1);
  std::size_t into = std::min(static_cast<std::size_t>(offset) - segment.start, segment.length);
  return static_cast<std::ptrdiff_t>(segment.originalStart + into);
}

std::optional<std::size_t> RunlessText::RunOfMark(std::string_view name, std::size_t runCount) {
  if (runCount == 0 || !name.starts_with(kMark)) return std::nullopt;
  name.remove_prefix(kMark.size());
  std::size_t index = 0;
  auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), index);
  if (error != std::errc() || end != name.data() + name.size() || index >= runCount) return std::nullopt;
  return index;
}

}  // namespace editor
