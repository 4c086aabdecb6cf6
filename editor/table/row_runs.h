// Finding the runs of rows in a table file's text, so that pugixml can parse them
// a few thousand at a time into a small document instead of one node per row for
// the whole table at once.
//
// A run is a sequence of at least `minElements` consecutive empty sibling elements
// of one name, blanks between them allowed. The skim understands start, end and
// empty tags with quoted attributes, comments, CDATA sections and processing
// instructions; on anything else (a document type declaration, a tag it cannot
// read) it reports no runs, and the caller parses the text as a whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

struct RowRun {
  std::size_t begin = 0;            // offset of the first element's "<"
  std::size_t end = 0;              // offset just past the last element's "/>"
  std::vector<std::size_t> pieces;  // offsets where pieces start; pieces[0] == begin
  bool declaresNamespaces = false;  // "xmlns" outside the quoted values of a tag
  std::size_t elements = 0;
};

std::vector<RowRun> FindRowRuns(std::string_view text, std::size_t minElements, std::size_t elementsPerPiece);

// The text without its runs, each replaced by a mark element <_pkRun_N/> (N its
// index), and how its offsets map back to the text's.
class RunlessText {
 public:
  // No runs (and a plain copy) when the text itself holds the marks' name.
  RunlessText(std::string_view text, std::vector<RowRun>& runs);

  std::string& Text() { return text_; }
  // The offset in the original text of an offset in this one.
  std::ptrdiff_t Original(std::ptrdiff_t offset) const;
  // The run a mark element of that name stands for.
  static std::optional<std::size_t> RunOfMark(std::string_view elementName, std::size_t runCount);

 private:
  struct Segment {
    std::size_t start, originalStart, length;
  };
  void Compose(std::string_view text, const std::vector<RowRun>& runs);

  std::string text_;
  std::vector<Segment> segments_;
};

}  // namespace editor
