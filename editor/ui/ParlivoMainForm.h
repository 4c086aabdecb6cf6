// The editor's main window, TMainForm: the head bar with the file filter, the two
// language combo boxes, "NoBOM" and "Save"; the grid over the working table; the
// status bar; the grid's context menu. Its handlers only wire widgets to the editor's
// logic (editor/logic) and to the working table.
#pragma once

#include <QMainWindow>
#include <memory>
#include <optional>
#include <string>

#include "editor/filter_row/find_history.h"
#include "editor/logic/column_languages.h"
#include "editor/table/resource_table.h"
#include "platform/message_box.h"
#include "text/text_list.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;

namespace editor {

class ChangeHistoryWiring;
class DiskSyncWiring;
class FilterHeader;
class FilterRowFollower;
class InlineCompletion;
class LanguageBox;
class LayoutWiring;
class PretranslateUi;
class ReplaceWiring;
class ResourceGrid;
class ResourceGridModel;
class ReviewUi;
class SourceReviewUi;
class SuggestionsWiring;
class TextPaneWiring;

class TMainForm : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the window and runs the start-up sequence for a program at `programPath`:
  // the table file and the settings file lie beside it, and so do the language
  // folders. A failure runs the shut-down steps on what was built and propagates.
  TMainForm(const std::string& programPath, platform::MessageBoxes& boxes, QWidget* parent = nullptr);
  ~TMainForm() override;

  // The shut-down sequence: filter off, the table saved to the table file, the
  // language pair saved to the settings file. Runs once; later calls do nothing.
  void ShutDown();
  // True once the shut-down sequence has begun: nothing may refuse it any more.
  bool ShuttingDown() const { return shutDown_; }

  // Handlers, by the names the window's events are known by.
  void cmbLanguageChange(QComboBox* sender);
  void cmbFileChange();
  void btnSaveClick();
  void tblResourceAfterScroll();
  void miSortTranslatedClick();
  void miCopyOriginalClick();

  // Applies the filter row: the conditions of all cells, in column order, become the
  // table's filter; a cell that cannot be read is refused with a message and nothing
  // changes.
  void ApplyFilterRow();
  // A drop-down entry of a filter cell was picked.
  void FilterEntryPicked(int column, int entry);
  // Ctrl+F in the grid.
  void OpenFindDialog();

  void LoadSettings();
  void SaveSettings();

  TResourceTable& Table() { return tblResource; }
  // Undo, redo and the change journal; there once the table is open.
  ChangeHistoryWiring* History() { return history_.get(); }
  const std::string& AppDir() const { return FAppDir; }
  std::string TableFilePath() const;
  std::string SettingsFilePath() const;
  // The translation checks' panel, marks, menu item and keys.
  ReviewUi& Review() { return *review_; }
  // The record of what the table last took in from or wrote to the language
  // folders; there once the table is open.
  DiskSyncWiring* DiskSync() { return diskSync_.get(); }
  // Stale and obsolete translations (the record of sources); there once the table is open.
  SourceReviewUi* Sources() { return sources_.get(); }
  ResourceGridModel* Model() { return model_.get(); }
  platform::MessageBoxes& Boxes() { return boxes_; }
  const std::string& ProgramPath() const { return programPath_; }
  // Search and replace (Ctrl+H).
  ReplaceWiring& Replace() { return *replace_; }
  // The window's layout between runs.
  LayoutWiring& Layout() { return *layout_; }
  // The text pane under the grid, its keys and its menu item.
  TextPaneWiring& Pane() { return *textPane_; }
  // The translation memory's suggestions beside the text pane's texts, Ctrl+1 .. Ctrl+5.
  SuggestionsWiring& Suggestions() { return *suggestions_; }
  // "&0.预翻译": the untranslated rows filled from the memory.
  PretranslateUi& Pretranslation() { return *pretranslate_; }
  // The language a column ("Original", "Translated") holds; empty when none.
  std::string HeldLanguage(const char* column) const { return columnLanguages_.Held(column); }

  // The widgets, for the handlers' wiring and for tests that drive the window.
  QWidget* pnlHead = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QComboBox* cmbFile = nullptr;
  QComboBox* cmbOriginal = nullptr;
  QComboBox* cmbTranslated = nullptr;
  QCheckBox* chkNoBOM = nullptr;
  QPushButton* btnSave = nullptr;
  ResourceGrid* DBGrid = nullptr;
  QSplitter* GridAndPane = nullptr;  // the grid over the text pane
  FilterHeader* FilterRow = nullptr;
  QLabel* StatusPanel1 = nullptr;
  QLabel* StatusPanel2 = nullptr;
  // The latest note, after the other panels: what an import has to tell (a code page
  // used, ...), what an undo or redo did, what the start recovered from the journal.
  QLabel* StatusNote = nullptr;
  QMenu* pmContext = nullptr;
  QAction* miSortTranslated = nullptr;
  QAction* miCopyOriginal = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildWindow();
  void BuildHeadBar();
  void BuildGrid();
  void BuildStatusBar();
  void BuildNotePanel();
  void BuildContextMenu();
  void WireHandlers();
  void StartUp();
  void ShowPendingStatus();
  // Exports Translated to the files of the language it holds.
  void SaveTranslated();
  // Shows in `combo` the language `column` holds.
  void ShowHeldLanguage(QComboBox* combo, const char* column);
  void ShowStatus(int number, int count);
  // Selects `index` in a combo box (no selection and no text for -1); selections
  // made by the program raise no change handler.
  void Select(QComboBox* combo, int index);
  // Runs `work` with the hourglass cursor, restoring the cursor however it ends.
  template <typename Work>
  void WithHourglass(Work&& work);

  platform::MessageBoxes& boxes_;
  std::string programPath_;
  std::string FAppDir;
  text::TextList FLanguages;
  TResourceTable tblResource;
  std::unique_ptr<FilterRowFollower> filterFollower_;  // the filter row shows what the table applies
  std::unique_ptr<ResourceGridModel> model_;
  std::unique_ptr<ReviewUi> review_;
  std::unique_ptr<ChangeHistoryWiring> history_;
  std::unique_ptr<DiskSyncWiring> diskSync_;
  std::unique_ptr<SourceReviewUi> sources_;  // after history_: it wraps the history's recorder
  std::unique_ptr<ReplaceWiring> replace_;
  std::unique_ptr<LayoutWiring> layout_;
  std::unique_ptr<TextPaneWiring> textPane_;
  std::unique_ptr<SuggestionsWiring> suggestions_;
  std::unique_ptr<PretranslateUi> pretranslate_;
  FindHistory findHistory_;  // the find dialog's remembered texts, for the whole run
  ColumnLanguages columnLanguages_;  // which language Original and Translated hold
  // The head bar's typing: children of their boxes, gone before the boxes are.
  InlineCompletion* fileCompletion_ = nullptr;
  LanguageBox* originalBox_ = nullptr;
  LanguageBox* translatedBox_ = nullptr;
  bool shutDown_ = false;
  // The status of the last move made while the views were suspended, not yet shown.
  struct PendingStatus {
    bool inserting;
    int count;
  };
  std::optional<PendingStatus> pendingStatus_;
};

}  // namespace editor
