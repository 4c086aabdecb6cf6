#include "editor/ui/ParlivoMainForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include "editor/filter_row/filter_dropdown.h"
#include "editor/filter_row/filter_row_expression.h"
#include "editor/logic/catalogues.h"
#include "editor/logic/resource_export.h"
#include "editor/logic/resource_import.h"
#include "editor/logic/settings_file.h"
#include "editor/logic/suspended_views.h"
#include "editor/ui/change_history_wiring.h"
#include "editor/ui/custom_filter_dialog.h"
#include "editor/ui/disk_sync_wiring.h"
#include "editor/ui/filter_header.h"
#include "editor/ui/filter_row_follower.h"
#include "editor/ui/inline_completion.h"
#include "editor/ui/language_box.h"
#include "editor/ui/parlivo_application.h"
#include "editor/ui/pretranslate_ui.h"
#include "editor/ui/find_dialog.h"
#include "editor/ui/layout_wiring.h"
#include "editor/ui/replace_wiring.h"
#include "editor/ui/qt_text.h"
#include "editor/ui/resource_grid.h"
#include "editor/ui/resource_grid_model.h"
#include "editor/ui/review_ui.h"
#include "editor/ui/source_review_ui.h"
#include "editor/ui/suggestions_wiring.h"
#include "editor/ui/text_pane_wiring.h"
#include "platform/files.h"
#include "platform/program_path.h"

namespace editor {
namespace {

constexpr int kHeadHeight = 29;
constexpr const char* kCaption = "Vellumtide Resource Tanslating";
constexpr const char* kSortTranslatedCaption = "&1.按翻译排序";
constexpr const char* kCopyOriginalCaption = "&2.空白处复制原文";

QLabel* MakeLabel(QWidget* parent, const char* caption, int left, int width) {
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  // Labels size themselves to their caption, so a wider font never clips it.
  label->setGeometry(left, 6, std::max(width, label->sizeHint().width()), 17);
  return label;
}

QComboBox* MakeCombo(QWidget* parent, const char* name, int left, int width) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromUtf8(name));
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setMaxVisibleItems(8);
  combo->setGeometry(left, 2, width, 25);
  // Completion is the window's own (inline_completion.h), before any handler runs.
  combo->setCompleter(nullptr);
  return combo;
}

// Makes the entry that the typed text names the file box's current one. A combo box
// whose text names another entry than its current one "activates" that entry when it
// loses the focus (to a message box, a click elsewhere, Tab, its window closing), which
// would run the change handler a second time for a single keystroke.
void FollowTypedEntry(QComboBox* combo) {
  const int named = combo->findText(combo->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
  if (named >= 0 && named != combo->currentIndex()) combo->setCurrentIndex(named);
}

}  // namespace

TMainForm::TMainForm(const std::string& programPath, platform::MessageBoxes& boxes, QWidget* parent)
    : QMainWindow(parent), boxes_(boxes), programPath_(programPath) {
  try {
    BuildWindow();
    StartUp();
    replace_ = std::make_unique<ReplaceWiring>(*this);
    suggestions_ = std::make_unique<SuggestionsWiring>(*this);
    pretranslate_ = std::make_unique<PretranslateUi>(*this, *suggestions_);
    layout_ = std::make_unique<LayoutWiring>(*this, platform::WithExtension(programPath_, ".LAYOUT"));
    layout_->Restore();
    layout_->ConnectPane({[this] { return textPane_->Height(); }, [this] { return textPane_->Shown(); },
                          [this](std::optional<int> height, bool shown) {
                            if (height) textPane_->SetHeight(*height);
                            textPane_->SetShown(shown);
                          }});
    layout_->ConnectSuggestions([this] { return suggestions_->Shown(); },
                                [this](bool shown) { suggestions_->SetShown(shown); });
  } catch (...) {
    // What was built so far is saved as a normal close would save it.
    try {
      ShutDown();
    } catch (...) {
      // The failure that stopped the start is the one to report.
    }
    throw;
  }
}

TMainForm::~TMainForm() {
  // Widgets that lose the focus while the window is taken apart raise no handler.
  delete fileCompletion_;
  delete originalBox_;
  delete translatedBox_;
  for (QComboBox* combo : {cmbFile, cmbOriginal, cmbTranslated}) {
    if (!combo) continue;
    combo->disconnect(this);
    combo->lineEdit()->disconnect(this);
  }
  if (FilterRow) FilterRow->disconnect(this);
  if (DBGrid) DBGrid->disconnect(this);
}

std::string TMainForm::TableFilePath() const { return platform::WithExtension(programPath_, ".XML"); }

std::string TMainForm::SettingsFilePath() const { return platform::WithExtension(programPath_, ".INI"); }

void TMainForm::BuildWindow() {
  setWindowTitle(QString::fromUtf8(kCaption));
  QFont font(QStringLiteral("Times New Roman"));
  font.setPixelSize(15);
  setFont(font);
  move(227, 133);
  resize(778, 480);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  setCentralWidget(central);

  BuildHeadBar();
  layout->addWidget(pnlHead);
  BuildGrid();
  GridAndPane = new QSplitter(Qt::Vertical, central);
  GridAndPane->setObjectName(QStringLiteral("GridAndPane"));
  GridAndPane->addWidget(DBGrid);
  layout->addWidget(GridAndPane, 1);
  BuildStatusBar();
  BuildContextMenu();
  review_ = std::make_unique<ReviewUi>(*this, *model_);
  BuildNotePanel();  // after the review's panels: the note takes the rest of the bar

  setTabOrder(cmbOriginal, cmbTranslated);
  setTabOrder(cmbTranslated, btnSave);
  setTabOrder(btnSave, cmbFile);
  setTabOrder(cmbFile, chkNoBOM);
  setTabOrder(chkNoBOM, DBGrid);
  textPane_ = std::make_unique<TextPaneWiring>(*this, *GridAndPane);
  WireHandlers();
}

void TMainForm::BuildHeadBar() {
  pnlHead = new QWidget(this);
  pnlHead->setObjectName(QStringLiteral("pnlHead"));
  pnlHead->setFixedHeight(kHeadHeight);
  Label3 = MakeLabel(pnlHead, "File:", 3, 24);
  cmbFile = MakeCombo(pnlHead, "cmbFile", 30, 107);
  Label1 = MakeLabel(pnlHead, "Original:", 144, 49);
  cmbOriginal = MakeCombo(pnlHead, "cmbOriginal", 197, 140);
  Label2 = MakeLabel(pnlHead, "Translated:", 352, 64);
  cmbTranslated = MakeCombo(pnlHead, "cmbTranslated", 424, 140);
  chkNoBOM = new QCheckBox(QStringLiteral("NoBOM"), pnlHead);
  chkNoBOM->setObjectName(QStringLiteral("chkNoBOM"));
  chkNoBOM->setGeometry(576, 5, 73, 19);
  chkNoBOM->setChecked(true);
  btnSave = new QPushButton(QStringLiteral("Save"), pnlHead);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  btnSave->setGeometry(664, 5, 51, 19);
}

void TMainForm::BuildGrid() {
  model_ = std::make_unique<ResourceGridModel>(tblResource, palette());
  DBGrid = new ResourceGrid(tblResource, *model_, boxes_, this);
  DBGrid->setObjectName(QStringLiteral("DBGrid"));
  FilterRow = new FilterHeader(DBGrid);
  DBGrid->setHorizontalHeader(FilterRow);
  FilterRow->CreateCells(ResourceGridModel::kColumnCount);
  filterFollower_ = std::make_unique<FilterRowFollower>(tblResource, *FilterRow);
  const int widths[] = {86, 96, 225, 308};
  for (int column = 0; column < ResourceGridModel::kColumnCount; ++column) DBGrid->setColumnWidth(column, widths[column]);
  DBGrid->setContextMenuPolicy(Qt::CustomContextMenu);
}

void TMainForm::BuildStatusBar() {
  StatusPanel1 = new QLabel(this);
  StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
  StatusPanel1->setFixedWidth(100);
  StatusPanel1->setAlignment(Qt::AlignCenter);
  StatusPanel2 = new QLabel(this);
  StatusPanel2->setObjectName(QStringLiteral("StatusPanel2"));
  StatusPanel2->setFixedWidth(50);
  statusBar()->setObjectName(QStringLiteral("StatusBar"));
  statusBar()->setFixedHeight(19);
  statusBar()->addWidget(StatusPanel1);
  statusBar()->addWidget(StatusPanel2);
}

void TMainForm::BuildNotePanel() {
  StatusNote = new QLabel(this);
  StatusNote->setObjectName(QStringLiteral("StatusNote"));
  statusBar()->addWidget(StatusNote, 1);
}

void TMainForm::BuildContextMenu() {
  pmContext = new QMenu(this);
  pmContext->setObjectName(QStringLiteral("pmContext"));
  miSortTranslated = pmContext->addAction(QString::fromUtf8(kSortTranslatedCaption));
  miSortTranslated->setObjectName(QStringLiteral("miSortTranslated"));
  miSortTranslated->setCheckable(true);
  miSortTranslated->setChecked(false);
  miCopyOriginal = pmContext->addAction(QString::fromUtf8(kCopyOriginalCaption));
  miCopyOriginal->setObjectName(QStringLiteral("miCopyOriginal"));
}

void TMainForm::WireHandlers() {
  // Every handler runs through RunHandler, so a failure reaches the default handler.
  auto guarded = [](auto handler) { return [handler](auto&&...) { RunHandler(handler); }; };
  // The file box filters as the user picks an entry or types (once per keystroke,
  // after completion). Both come from the user only, so selections made by the
  // program raise nothing.
  connect(cmbFile, qOverload<int>(&QComboBox::activated), this, guarded([this] { cmbFileChange(); }));
  fileCompletion_ = new InlineCompletion(cmbFile, [this] {
    FollowTypedEntry(cmbFile);
    RunHandler([this] { cmbFileChange(); });
  });
  // A language box imports only a name the user accepts (language_box.h).
  auto languageBox = [this](QComboBox* combo) {
    return new LanguageBox(
        combo, [this, combo] { cmbLanguageChange(combo); },
        [this](const std::string& refusal) { StatusNote->setText(ToQString(refusal)); });
  };
  originalBox_ = languageBox(cmbOriginal);
  translatedBox_ = languageBox(cmbTranslated);
  connect(btnSave, &QPushButton::clicked, this, guarded([this] { btnSaveClick(); }));
  // The menu item's own toggle is undone: the handler turns the mark over itself.
  connect(miSortTranslated, &QAction::triggered, this, [this](bool checked) {
    miSortTranslated->setChecked(!checked);
    RunHandler([this] { miSortTranslatedClick(); });
  });
  connect(miCopyOriginal, &QAction::triggered, this, guarded([this] { miCopyOriginalClick(); }));
  connect(FilterRow, &FilterHeader::applyRequested, this, guarded([this] { ApplyFilterRow(); }));
  connect(FilterRow, &FilterHeader::entryPicked, this,
          [this](int column, int entry) { RunHandler([&] { FilterEntryPicked(column, entry); }); });
  connect(DBGrid, &ResourceGrid::findRequested, this, guarded([this] { OpenFindDialog(); }));
  connect(DBGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { pmContext->popup(DBGrid->viewport()->mapToGlobal(at)); });
  tblResource.SetAfterScroll([this] { tblResourceAfterScroll(); });
  connect(model_.get(), &QAbstractItemModel::modelReset, this, [this] { ShowPendingStatus(); });
}

// An index of -1, as findText gives for an unknown name, leaves no selection and an empty text, so
// handlers reading the text see an empty name.
void TMainForm::Select(QComboBox* combo, int index) {
  combo->setCurrentIndex(index);
  if (index < 0) combo->setEditText(QString());
}

template <typename Work>
void TMainForm::WithHourglass(Work&& work) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The destructor restores the cursor also when `work` throws. Qt stacks override cursors, so
  // each one set needs exactly one restore.
  struct Restore {
    ~Restore() { QApplication::restoreOverrideCursor(); }
  } restore;
  work();
}

void TMainForm::StartUp() {
  cmbFile->addItem(ToQString(kAllFiles));
  for (std::string_view name : ResourceFiles) cmbFile->addItem(ToQString(name));
  cmbFile->setCurrentIndex(0);

  FLanguages = LanguageEntries();
  cmbOriginal->clear();
  for (const text::Text& name : LanguageNames()) cmbOriginal->addItem(ToQString(name));
  for (int i = 0; i < cmbOriginal->count(); ++i) cmbTranslated->addItem(cmbOriginal->itemText(i));
  cmbOriginal->setCurrentIndex(-1);
  cmbTranslated->setCurrentIndex(-1);

  FAppDir = platform::FolderOf(programPath_);

  if (platform::FileExists(TableFilePath())) {
    LoadSettings();
    tblResource.OpenFromFile(TableFilePath());
    columnLanguages_.Assume("Original", FromQString(cmbOriginal->currentText()));
    columnLanguages_.Assume("Translated", FromQString(cmbTranslated->currentText()));
  } else {
    tblResource.CreateEmpty();
  }
  history_ = std::make_unique<ChangeHistoryWiring>(*this);
  sources_ = std::make_unique<SourceReviewUi>(*this);
  // Done and next (Ctrl+Return) accepts a stale row as reviewed before it goes on.
  textPane_->SetBeforeNext([this] { sources_->AcceptCurrent(); });
  history_->Recover();
  // A replayed import leaves its language in the column, as it did in the run that
  // did not close.
  for (const char* column : {"Original", "Translated"}) {
    if (auto language = history_->RecoveredLanguage(column)) columnLanguages_.Assume(column, *language);
  }

  diskSync_ = std::make_unique<DiskSyncWiring>(*this, boxes_);
  if (tblResource.AtEnd()) {
    // A default language whose folder is missing shows the missing-file box, and the
    // window comes up with that column empty.
    Select(cmbOriginal, cmbOriginal->findText(QStringLiteral("English")));
    RunHandler([this] { cmbLanguageChange(cmbOriginal); });
    Select(cmbTranslated, cmbTranslated->findText(QStringLiteral("Chinese")));
    RunHandler([this] { cmbLanguageChange(cmbTranslated); });
  } else {
    diskSync_->MergeChangedLanguages(columnLanguages_.Held("Original"), columnLanguages_.Held("Translated"));
  }
  sources_->Started();
}

void TMainForm::ShowHeldLanguage(QComboBox* combo, const char* column) {
  const QString held = ToQString(columnLanguages_.Held(column));
  Select(combo, held.isEmpty() ? -1 : combo->findText(held, Qt::MatchFixedString));
  if (combo->currentIndex() < 0 && !held.isEmpty()) combo->setEditText(held);
}

void TMainForm::ShutDown() {
  if (shutDown_) return;
  shutDown_ = true;
  // A table that never opened has nothing to save, and its file must stay as it is.
  if (!tblResource.IsOpen()) return;
  if (DBGrid) DBGrid->PostPendingEditAtClose();
  tblResource.SetFiltered(false);
  tblResource.SaveToXml(TableFilePath());
  if (history_) history_->TableSaved();
  SaveSettings();
  if (sources_) sources_->ShuttingDown();
  if (layout_) layout_->Save();  // last, and never failing the close
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // A cell editor holding a text its field cannot take keeps the window open.
  if (DBGrid && !DBGrid->OpenEditorRefusal().empty()) {
    event->ignore();
    RunHandler([this] { DBGrid->PostPendingEdit(); });
    return;
  }
  QMainWindow::closeEvent(event);
}

void TMainForm::ApplyFilterRow() {
  std::vector<FilterRowCell> cells;
  for (int visual = 0; visual < FilterRow->count(); ++visual) {
    const int logical = FilterRow->logicalIndex(visual);
    cells.push_back({ResourceGridModel::ColumnField(logical), FromQString(FilterRow->CellText(logical))});
  }
  const FilterRowExpression built = BuildFilterRowExpression(cells);
  if (!built.ok()) {
    platform::MessageBoxRequest refusal;
    refusal.text = built.error;
    refusal.title = platform::ApplicationTitle(platform::FileNameOf(programPath_));
    refusal.icon = platform::MessageIcon::Error;
    boxes_.Show(refusal);
    return;
  }
  DBGrid->PostPendingEdit();
  filterFollower_->Apply(built.expression, [&] {
    tblResource.SetFilter(built.expression);
    tblResource.SetFiltered(true);
  });
}

void TMainForm::FilterEntryPicked(int column, int entry) {
  std::vector<text::Text> cells;
  // Ordered by logical column, because `column` indexes this same vector below; ApplyFilterRow
  // does its own reordering.
  for (int i = 0; i < FilterRow->CellCount(); ++i) cells.push_back(FromQString(FilterRow->CellText(i)));
  FilterDropDownEffect effect = PickFilterDropDownEntry(entry, static_cast<std::size_t>(column), cells);
  switch (effect.action) {
    case FilterDropDownAction::None:
      return;
    case FilterDropDownAction::OpenCustomDialog: {
      CustomFilterDialog dialog(cells[static_cast<std::size_t>(column)], this);
      if (dialog.exec() != QDialog::Accepted) return;
      FilterRow->SetCellText(column, ToQString(dialog.CellText()));
      break;
    }
    case FilterDropDownAction::ApplyRow:
      for (int i = 0; i < FilterRow->CellCount(); ++i) FilterRow->SetCellText(i, ToQString(effect.cells[static_cast<std::size_t>(i)]));
      break;
  }
  ApplyFilterRow();
}

void TMainForm::OpenFindDialog() {
  FindDialog dialog(*DBGrid, findHistory_, this);
  dialog.exec();
}

void TMainForm::LoadSettings() {
  std::optional<LanguagePair> pair = ReadSettingsFile(SettingsFilePath());
  if (!pair) return;
  text::TextList names = LanguageNames();
  Select(cmbOriginal, FindLanguage(names, pair->original));
  Select(cmbTranslated, FindLanguage(names, pair->translated));
}

void TMainForm::SaveSettings() {
  // What the boxes show, never typing that was not accepted.
  WriteSettingsFile(SettingsFilePath(), {FromQString(originalBox_->Shown()), FromQString(translatedBox_->Shown())});
}

void TMainForm::cmbLanguageChange(QComboBox* sender) {
  const char* column = sender == cmbOriginal ? "Original" : "Translated";
  const text::Text language = FromQString(sender->currentText());
  // Changes not yet written to the files are not dropped without a word; a cancel
  // (or a save that fails) puts the box back on the language the column holds.
  bool confirmed = false;
  try {
    confirmed = !diskSync_ || diskSync_->ConfirmLanguageChange(column, columnLanguages_.Held(column), language,
                                                               [this] { SaveTranslated(); });
  } catch (...) {
    ShowHeldLanguage(sender, column);
    throw;
  }
  if (!confirmed) {
    ShowHeldLanguage(sender, column);
    return;
  }
  // Another language than the column holds empties the column first; the same merges.
  const ImportOptions options = columnLanguages_.OptionsFor(column, language);
  ImportReport report;
  struct Noted {
    TMainForm& form;
    QComboBox* sender;
    const char* column;
    const text::Text& language;
    const ImportReport& report;
    bool finished = false;
    ~Noted() {
      form.columnLanguages_.Imported(column, language, report);
      form.StatusNote->setText(ToQString(report.StatusText()));
      const bool reached = report.columnEmptied || report.filesMerged > 0;
      if (reached && form.diskSync_) form.diskSync_->Imported(column, language);
      // After a failure the box names the language the column really holds.
      if (!finished) form.ShowHeldLanguage(sender, column);
    }
  } noted{*this, sender, column, language, report};
  if (suggestions_) suggestions_->RowsReplacing();
  auto import = [&] {
    WithHourglass([&] { ImportLanguage(tblResource, FAppDir, language, column, options, report); });
  };
  // The counts and the row's notes are shown once, over the imported rows and the
  // record laid over them.
  SourceReviewUi::HeldNotes heldNotes(sources_.get());
  ReviewUi::HeldPanels held(*review_);
  if (history_) {
    history_->Import(language, column, options, import);
  } else {
    import();
  }
  noted.finished = true;
  if (sources_) sources_->LanguageImported(column, language);
}

void TMainForm::btnSaveClick() {
  miSortTranslated->setChecked(false);
  DBGrid->PostPendingEdit();
  SaveTranslated();
}

void TMainForm::SaveTranslated() {
  // The files written are those of the language the column holds, whatever the box
  // shows, so one language's texts never land in another's files.
  const text::Text language = columnLanguages_.Held("Translated");
  if (language.empty()) {
    platform::MessageBoxRequest refusal;
    refusal.text = "Translated holds no language's texts yet: choose a language in \"Translated:\" first";
    refusal.title = platform::ApplicationTitle(platform::FileNameOf(programPath_));
    refusal.icon = platform::MessageIcon::Error;
    boxes_.Show(refusal);
    return;
  }
  const text::Text codePage = text::ValueOfName(FLanguages, language);
  const bool withBom = !chkNoBOM->isChecked();
  DBGrid->PostPendingEdit();
  WithHourglass([&] { ExportLanguage(tblResource, FAppDir, language, codePage, withBom); });
  if (diskSync_) diskSync_->Saved(language);
  if (sources_) sources_->Saved(language);
}

void TMainForm::cmbFileChange() {
  DBGrid->PostPendingEdit();  // a text its field cannot take stays in its editor
  FilterRow->ClearCells();
  // A typed text that names no entry counts as no selection.
  const QString chosen = cmbFile->currentText();
  const int index = cmbFile->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive);
  text::Text filter;
  if (index > 0) {
    filter = "ResFile=" + QuoteFilterValue(FromQString(chosen));
  }
  tblResource.SetFilter(filter);
  // "Only the rows with findings" stays in force whatever file is chosen.
  tblResource.SetFiltered(!filter.empty() || tblResource.HasRowCondition());
}

void TMainForm::tblResourceAfterScroll() {
  // While the views are suspended nothing is painted: the panel is written once when
  // they resume, from the state of the last move, instead of at every step of a walk
  // (working out a position costs more than the step itself).
  if (tblResource.ViewsSuspended()) {
    // Each move overwrites the last, so only the final one counts. The row number is left to
    // ShowPendingStatus, as it is the costly part.
    pendingStatus_ = PendingStatus{tblResource.State() == RowState::Insert, tblResource.RowCount()};
    return;
  }
  pendingStatus_.reset();
  ShowStatus(tblResource.RowNumber(), tblResource.RowCount());
}

void TMainForm::ShowPendingStatus() {
  // Runs on each model reset, hence the test for something pending. An insert shows -1 as its
  // number, such as -1/120, and the count is the one kept from the last move.
  if (!pendingStatus_ || tblResource.ViewsSuspended()) return;
  ShowStatus(pendingStatus_->inserting ? -1 : tblResource.RowNumber(), pendingStatus_->count);
  pendingStatus_.reset();
}

void TMainForm::ShowStatus(int number, int count) {
  StatusPanel1->setText(QString::number(number) + QLatin1Char('/') + QString::number(count));
}

void TMainForm::miSortTranslatedClick() {
  miSortTranslated->setChecked(!miSortTranslated->isChecked());
  // A cell typed but not posted is posted first, so the new order loses nothing.
  DBGrid->PostPendingEdit();
  // With the mark on, rows with equal translations are ordered by file and then by id; with it
  // off, by file and id alone.
  tblResource.SetIndexFieldNames(miSortTranslated->isChecked() ? "Translated;ResFile;ResId" : "ResFile;ResId");
}

void TMainForm::miCopyOriginalClick() {
  miSortTranslated->setChecked(false);
  DBGrid->PostPendingEdit();
  tblResource.SetIndexFieldNames("ResFile;ResId");
  std::optional<journal::JournalSession::BulkGuard> bulk;
  if (history_) bulk.emplace(history_->CopyIntoBlanks());
  SuspendedViews suspended(tblResource);
  tblResource.MoveToFirst();
  while (!tblResource.AtEnd()) {
    if (tblResource.FieldText("Translated").empty()) {
      tblResource.BeginEdit();
      tblResource.SetFieldText("Translated", tblResource.FieldText("Original"));
      tblResource.PostRow();
    }
    tblResource.MoveToNext();
  }
  tblResource.MoveToFirst();
}

}  // namespace editor
