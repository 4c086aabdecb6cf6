// The window's side of the translation memory's suggestions: the current row's best
// matches (up to five) in a list beside the text pane's texts, following the
// current row; Ctrl+1 .. Ctrl+5 in the grid and in the pane put the match into the
// Translated cell as the row's pending edit, as typing does (the cell and the pane
// show it; posting, Esc and undo as for typed text); the grid menu's "&9.翻译建议"
// hides and shows the list (kept between runs in the layout file).
//
// The memory (editor/memory/table_memory.h) is the table's rows of the language
// pair the columns hold plus the workspace memory's (Parlivo.TM) pairs of it,
// built on a worker once the rows have settled a second after a language's import
// or a reset (the list says it is being built), and kept in step with posted edits. The
// current row's own pair is never suggested to itself. While the list is hidden
// nothing is searched, nor the memory built, until a key asks for a suggestion.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <cstdint>
#include <optional>
#include <vector>

#include "editor/memory/table_memory.h"
#include "editor/table/resource_table.h"

class QAction;
class QTimer;

namespace editor {

class SuggestionList;
class TMainForm;

class SuggestionsWiring : public QObject, public TableViewObserver {
  Q_OBJECT

 public:
  // The form's text pane, grid and menu are built.
  explicit SuggestionsWiring(TMainForm& form);
  ~SuggestionsWiring() override;

  SuggestionList& List() { return *list_; }
  QAction* miShowSuggestions = nullptr;
  bool Shown() const { return shown_; }
  void SetShown(bool shown);

  // The memory of the language pair the columns hold, in step with the rows.
  const memory::TranslationMemory& Memory();
  // The current row's suggestions, best first (waiting for the memory's build).
  const std::vector<memory::Suggestion>& Current();
  // Puts suggestion `number` (1-based) into the current row's Translated cell as its
  // pending edit; a number without a suggestion, or a memory still being built, says
  // so in the note panel.
  void Apply(int number);

  // The table's rows are about to be replaced by an import: the memory is let go.
  void RowsReplacing() {
    memory_.Release();
    settled_.restart();
  }

  // The list is brought up to date once the window has been idle a moment, so that
  // a walk of many rows or a burst of keys searches once, and the memory is built
  // for a pair only when the list is seen.
  bool RefreshPending() const;

  // TableViewObserver
  void ViewReset() override;
  void RowChanged(std::size_t position) override;
  void RowInserted(std::size_t) override;
  void RowRemoved(std::size_t) override;
  void CurrentRowChanged() override { ScheduleRefresh(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The memory without waiting: none while it is being built.
  const memory::TranslationMemory* BuiltMemory();
  std::string MemoryFile() const;
  void BuildKeys();
  void BuildMenuItem();
  // Shows the current row's suggestions when the list is seen and they changed.
  void Refresh();
  void ScheduleRefresh();

  TMainForm& form_;
  SuggestionList* list_ = nullptr;
  QTimer* idle_ = nullptr;
  // Since the rows were last replaced or reset: a build waits until they settle, so
  // that it never runs beside the import or bulk step the user goes on with.
  QElapsedTimer settled_;
  memory::TableMemory memory_;
  bool shown_ = true;
  // What the suggestions were found for: the row, the rows' changes, the pair.
  struct Key {
    std::optional<RowId> row;
    std::uint64_t changes = 0;
    std::string original, translated;
    bool operator==(const Key&) const = default;
  };
  std::optional<Key> foundFor_;
  std::vector<memory::Suggestion> suggestions_;
  std::optional<Key> shownFor_;
};

}  // namespace editor
