// The suggestions beside the text pane's texts: for each match of the memory, its
// key (Ctrl+1 .. Ctrl+5), its similarity, "adapted" for a near repeat whose
// translation was adapted to the row, the memory's original with the words that
// differ from the row's Original highlighted, the translation as it would be put
// into the cell, and where it comes from (file/ResID, or the TMX file). A widget
// only: SuggestionsWiring fills it.
#pragma once

#include <QTextEdit>
#include <string_view>
#include <vector>

#include "editor/memory/translation_memory.h"

namespace editor {

class SuggestionList : public QTextEdit {
  Q_OBJECT

 public:
  explicit SuggestionList(QWidget* parent = nullptr);

  // Shows `suggestions`, best first; none says so.
  void Show(const std::vector<memory::Suggestion>& suggestions);
  // Shows a note instead of suggestions ("no row", a memory file that cannot be read).
  void ShowNote(const QString& note);
};

// The HTML of the `number`th suggestion (1-based), as the list shows it.
QString SuggestionHtml(int number, const memory::Suggestion& suggestion);

}  // namespace editor
