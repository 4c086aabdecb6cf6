#include "editor/table/row_runs.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace editor {
namespace {

constexpr std::string_view kMark = "_pkRun_";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

class Skim {
 public:
  Skim(std::string_view text, std::size_t minElements, std::size_t perPiece)
      : text_(text), minElements_(minElements), perPiece_(perPiece) {}

  std::vector<RowRun> Runs() {
    std::size_t pos = 0, n = text_.size();
    while (pos < n) {
      // Between rows there are only a few blanks: look at them before searching.
      std::size_t open = pos;
      while (open < n && IsBlank(text_[open])) ++open;
      if (open < n && text_[open] != '<') {
        EndRun();  // text among the elements
        open = text_.find('<', open);
        if (open == std::string_view::npos) break;
      }
      if (open >= n) break;
      pos = open;
      std::string_view rest = text_.substr(pos);
      if (rest.starts_with("<!--")) {
        if (!SkipPast(pos, "-->")) return {};
      } else if (rest.starts_with("<![CDATA[")) {
        if (!SkipPast(pos, "]]>")) return {};
      } else if (rest.starts_with("<!")) {
        return {};  // a document type declaration: leave it all to the parser
      } else if (rest.starts_with("<?")) {
        if (!SkipPast(pos, "?>")) return {};
      } else if (rest.starts_with("</")) {
        if (!SkipPast(pos, ">")) return {};
        --depth_;
      } else if (!StartTag(pos)) {
        return {};
      }
    }
    EndRun();
    return std::move(runs_);
  }

 private:
  bool SkipPast(std::size_t& pos, std::string_view end) {
    std::size_t at = text_.find(end, pos + 2);
    if (at == std::string_view::npos) return false;
    EndRun();
    pos = at + end.size();
    return true;
  }

  // Reads the tag at `pos` ("<name attributes...>" or ".../>"), stepping over quoted
  // values whole; false when it cannot. The parser checks the rest of the syntax.
  bool StartTag(std::size_t& pos) {
    const char* text = text_.data();
    std::size_t n = text_.size(), p = pos + 1;
    while (p < n && !IsBlank(text[p]) && text[p] != '/' && text[p] != '>') ++p;
    std::string_view name = text_.substr(pos + 1, p - pos - 1);
    if (name.empty()) return false;
    bool empty = false, declares = false;
    for (;; ++p) {
      if (p >= n) return false;
      char c = text[p];
      if (c == 'x' && text_.substr(p, 5) == "xmlns") {
        declares = true;
      } else if (c == '\'' || c == '"') {
        const void* close = std::memchr(text + p + 1, c, n - p - 1);
        if (close == nullptr) return false;
        p = static_cast<std::size_t>(static_cast<const char*>(close) - text);
      } else if (c == '>') {
        empty = text[p - 1] == '/';
        ++p;
        break;
      }
    }
    if (!empty) {
      EndRun();
      ++depth_;
    } else if (active_ && depth_ == runDepth_ && name == runName_) {
      if (count_ % perPiece_ == 0) run_.pieces.push_back(pos);
      ++count_;
      run_.end = p;
      run_.declaresNamespaces = run_.declaresNamespaces || declares;
    } else {
      EndRun();
      active_ = true;
      runDepth_ = depth_;
      runName_ = name;
      count_ = 1;
      run_ = RowRun{pos, p, {pos}, declares};
    }
    pos = p;
    return true;
  }

  void EndRun() {
    run_.elements = count_;
    if (active_ && count_ >= minElements_) runs_.push_back(std::move(run_));
    active_ = false;
  }

  std::string_view text_;
  std::size_t minElements_, perPiece_;
  long depth_ = 0;
  bool active_ = false;
  long runDepth_ = 0;
  std::string_view runName_;
  std::size_t count_ = 0;
  RowRun run_;
  std::vector<RowRun> runs_;
};

}  // namespace

std::vector<RowRun> FindRowRuns(std::string_view text, std::size_t minElements, std::size_t elementsPerPiece) {
  return Skim(text, minElements, elementsPerPiece == 0 ? 1 : elementsPerPiece).Runs();
}

RunlessText::RunlessText(std::string_view text, std::vector<RowRun>& runs) {
  Compose(text, runs);
  if (runs.empty()) return;
  for (const Segment& segment : segments_) {
    if (text.substr(segment.originalStart, segment.length).find(kMark) != std::string_view::npos) {
      runs.clear();
      Compose(text, runs);
      return;
    }
  }
}

void RunlessText::Compose(std::string_view text, const std::vector<RowRun>& runs) {
  text_.clear();
  segments_.clear();
  std::size_t size = text.size();
  for (const RowRun& run : runs) size -= run.end - run.begin;
  text_.reserve(size + runs.size() * 16);
  auto append = [&](std::size_t from, std::size_t to) {
    segments_.push_back({text_.size(), from, to - from});
    text_.append(text.substr(from, to - from));
  };
  std::size_t from = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    append(from, runs[i].begin);
    segments_.push_back({text_.size(), runs[i].begin, 0});
    text_ += "<" + std::string(kMark) + std::to_string(i) + "/>";
    from = runs[i].end;
  }
  append(from, text.size());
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
