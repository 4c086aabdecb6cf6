// The window's pretranslation, the grid menu's "&0.预翻译" after its other items:
//   "&1.用相同和近似原文填充" fills the untranslated rows of the view from exact
//       matches and near repeats (adapted) of the translation memory;
//   "&2.包括模糊匹配..." asks for a least similarity (default 75 %) and fills from
//       fuzzy matches too; a fuzzy fill is recorded as made against the memory's
//       original, so it reads as stale, to be reviewed, never as done.
// Each command is one step of the history (Ctrl+Z takes the whole fill back, the
// records of sources with it) and one record of the journal; the note panel says
// how many rows each kind filled. The work is editor/memory/table_pretranslation.h.
#pragma once

#include <QObject>
#include <optional>

class QAction;
class QMenu;

namespace editor {

class SuggestionsWiring;
class TMainForm;

class PretranslateUi : public QObject {
  Q_OBJECT

 public:
  // The form's menu, history and record of sources are built.
  PretranslateUi(TMainForm& form, SuggestionsWiring& suggestions);

  // Fills from exact and adapted matches, and with `fuzzyPercent` from fuzzy ones at
  // or above it.
  void Pretranslate(std::optional<int> fuzzyPercent);
  // Asks for the least similarity, then fills; a cancel fills nothing.
  void PretranslateFuzzy();

  QMenu* mnPretranslate = nullptr;
  QAction* miPretranslate = nullptr;
  QAction* miPretranslateFuzzy = nullptr;

 private:
  TMainForm& form_;
  SuggestionsWiring& suggestions_;
};

}  // namespace editor
