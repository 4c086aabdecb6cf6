// Finding the runs of rows in a table file's text, so that they can be read a few
// thousand rows at a time instead of one document node per row for the whole
// table at once, and the rest of the text without them.
//
// A run is a sequence of at least `minElements` consecutive empty sibling elements
// of one name, blanks between them allowed. The skim understands start, end and
// empty tags with quoted attributes, comments, CDATA sections and processing
// instructions; on anything else (a document type declaration, a tag it cannot
// read, the text already holding the name of the marks below) it gives up, and the
// caller parses the text as a whole. A NUL byte outside quoted values, and the
// text's end inside a tag, comment or the like, stop it there with a fault.
//
// The skim reads the text through a SkimInput, which may hold all of it or just a
// window that slides along a file: what lies outside the runs is copied out as
// it goes, so the runs themselves never need to be in memory at once.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/table/table_file_bytes.h"

namespace editor {

struct RowRun {
  std::size_t begin = 0;            // offset of the first element's "<"
  std::size_t end = 0;              // offset just past the last element's "/>"
  std::vector<std::size_t> pieces;  // offsets where pieces start; pieces[0] == begin
  bool declaresNamespaces = false;  // "xmlns" outside the quoted values of a tag
  std::size_t elements = 0;
  std::string name;  // the elements' name
};

// The text the skim reads, as a window [Base(), Base() + Window().size()) of it.
class SkimInput {
 public:
  virtual ~SkimInput() = default;
  virtual std::string_view Window() const = 0;
  virtual std::size_t Base() const = 0;
  // Extends the window by more of the text; false at its end. May move the window.
  virtual bool More() = 0;
  // The text before `offset` is not needed again.
  virtual void Release(std::size_t offset) = 0;
};

// The whole text in memory.
class WholeTextInput : public SkimInput {
 public:
  explicit WholeTextInput(std::string_view text) : text_(text) {}
  std::string_view Window() const override { return text_; }
  std::size_t Base() const override { return 0; }
  bool More() override { return false; }
  void Release(std::size_t) override {}

 private:
  std::string_view text_;
};

// The text without its runs, each replaced by a mark element <_pkRun_N/> (N its
// index), and how its offsets map back to the text's.
class RunlessText {
 public:
  std::string& Text() { return text_; }
  // The offset in the original text of an offset in this one.
  std::ptrdiff_t Original(std::ptrdiff_t offset) const;
  // The run a mark element of that name stands for.
  static std::optional<std::size_t> RunOfMark(std::string_view elementName, std::size_t runCount);

  // Building it: text copied from `originalStart` on, and marks.
  void Append(std::string_view original, std::size_t originalStart);
  void AppendMark(std::size_t run, std::size_t originalAt);
  // Occurrences of the marks' name, to tell the marks from a text that held it.
  std::size_t MarkNames() const;

 private:
  struct Segment {
    std::size_t start, originalStart, length;
  };
  std::string text_;
  std::vector<Segment> segments_;
};

struct SkimmedText {
  bool complete = false;  // false: the skim gave up, and the text is to be parsed whole
  // Where the skim stopped on a text that is no XML at all: a NUL byte outside the
  // quoted values (a padded or zero-filled file) or the text's end inside markup
  // (a file cut short, NULs after it or not).
  std::optional<ByteFault> fault;
  std::vector<RowRun> runs;
  RunlessText main;
};

SkimmedText SkimRowRuns(SkimInput& input, std::size_t minElements, std::size_t elementsPerPiece);

// The text parsed whole: no runs, the main text a plain copy.
SkimmedText WithoutRuns(std::string_view text);

}  // namespace editor
