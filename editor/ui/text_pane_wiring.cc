/*
 * Keeps a text editor and the table's current row in step in both directions. Load fills the pane
 * from the table; typing in the pane goes through PaneEdited, which writes the stored form back as
 * a pending edit, while text typed in the grid's cell arrives in CellTyped. ShowState then
 * refreshes the byte count and the findings. Three members hold this together: writing_ mutes the
 * table's notices during the pane's own write, shownStored_ tells a foreign change from one
 * already shown, and overWidth_ makes HandOver refuse to let the row go.
 */
#include "editor/ui/text_pane_wiring.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>

#include "editor/checks/translation_review.h"
#include "editor/spelling/spelling_check.h"
#include "editor/table/stored_text.h"
#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/parlivo_application.h"
#include "editor/ui/qt_text.h"
#include "editor/ui/resource_grid.h"
#include "editor/ui/review_marks.h"
#include "editor/ui/review_ui.h"
#include "editor/ui/spelling_highlighter.h"
#include "editor/ui/text_pane.h"
#include "platform/failures.h"

namespace editor {
namespace {

constexpr const char* kShowPaneCaption = "&8.文本窗格";  // the text pane
constexpr int kDefaultHeight = 130;

QString FromUtf8(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Copies the bytes out, so the pane can keep them after the table changes; a null field stays null
// and does not become an empty text.
std::optional<std::string> Owned(FieldValue value) {
  return value ? std::optional<std::string>(std::string(*value)) : std::nullopt;
}

// Sets a flag for the lifetime of the scope.
struct Raised {
  // The destructor lowers the flag even when a table call throws. It sets false rather than the
  // earlier value, so two scopes on one flag must not nest.
  explicit Raised(bool& flag) : flag_(flag) { flag_ = true; }
  ~Raised() { flag_ = false; }
  bool& flag_;
};

}  // namespace

TextPaneWiring::TextPaneWiring(TMainForm& form, QSplitter& splitter) : form_(form), splitter_(splitter) {
  pane_ = new TextPane(&splitter_);
  splitter_.addWidget(pane_);
  splitter_.setStretchFactor(0, 1);
  splitter_.setStretchFactor(1, 0);
  splitter_.setCollapsible(0, false);
  // QSplitter shares out its real height in proportion to these numbers; the stretch factors above
  // then give later growth to the grid.
  splitter_.setSizes({1000, kDefaultHeight});
  highlighter_ = new SpellingHighlighter(*pane_->Translated);
  spelling_ = std::make_unique<PaneSpelling>();
  BuildKeys();
  BuildMenuItem();

  connect(pane_->Translated, &PaneEditor::edited, this, [this] { RunHandler([this] { PaneEdited(); }); });
  connect(pane_->Translated, &PaneEditor::cancelRequested, this, [this] { RunHandler([this] { CancelEdit(); }); });
  pane_->Translated->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(pane_->Translated, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { RunHandler([&] { ShowTranslatedMenu(at); }); });
  connect(highlighter_, &SpellingHighlighter::wordAdded, this, [this] {
    if (text_) ShowState(text_->Stored(pane_->Translated->PlainUtf8()));
  });
  form_.Review().SetOnCellTyped([this](const std::optional<std::string>& stored) { CellTyped(stored); });
  form_.DBGrid->SetOutsideEditor([this] { HandOver(); });
  // After the grid and its filter cells, before the head bar.
  QWidget* lastOfGrid = form_.DBGrid;
  while (form_.DBGrid->isAncestorOf(lastOfGrid->nextInFocusChain())) lastOfGrid = lastOfGrid->nextInFocusChain();
  // The loop above walks the focus chain for as long as the next widget still lies inside the
  // grid, so lastOfGrid is the last one before the chain leaves it.
  QWidget::setTabOrder(lastOfGrid, pane_->Translated);
  form_.Table().AddObserver(this);
  // Comes last because Load uses the highlighter, the speller and the pane made above. A table
  // that is still closed just leaves the pane empty and read-only.
  Load();
}

TextPaneWiring::~TextPaneWiring() {
  form_.Table().RemoveObserver(this);
  connect(highlighter_, &SpellingHighlighter::wordAdded, this, [this] {
    if (text_) ShowState(text_->Stored(pane_->Translated->PlainUtf8()));
  });
  // The review and the grid hold lambdas that capture this object, so both are emptied before it
  // goes.
  form_.Review().SetOnCellTyped(nullptr);
  form_.DBGrid->SetOutsideEditor(nullptr);
  highlighter_->Use(nullptr, {});
}

void TextPaneWiring::BuildKeys() {
  auto shortcut = [this](QKeySequence keys, QWidget* within, Qt::ShortcutContext context, auto handler) {
    auto* key = new QShortcut(keys, within, nullptr, nullptr, context);
    connect(key, &QShortcut::activated, this, [handler] { RunHandler(handler); });
  };
  for (QWidget* within : {static_cast<QWidget*>(form_.DBGrid), static_cast<QWidget*>(pane_)}) {
    // Qt::Key_Return is the main key and Qt::Key_Enter the one on the keypad; each needs a
    // shortcut of its own.
    for (int enter : {Qt::Key_Return, Qt::Key_Enter}) {
      shortcut(QKeySequence(Qt::CTRL | enter), within, Qt::WidgetWithChildrenShortcut, [this] { DoneAndNext(); });
    }
  }
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), &form_, Qt::WindowShortcut, [this] { form_.btnSaveClick(); });
  shortcut(QKeySequence(Qt::Key_F6), &form_, Qt::WindowShortcut, [this] { SwitchFocus(); });
  // Tab moves from cell to cell in the grid; Ctrl+Tab leaves it for the pane.
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), form_.DBGrid, Qt::WidgetWithChildrenShortcut, [this] {
    // The pane is shown first, since a hidden widget cannot take the focus.
    SetShown(true);
    pane_->Translated->setFocus(Qt::TabFocusReason);
  });
  shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), &form_, Qt::WindowShortcut, [this] { SetShown(!Shown()); });
}

void TextPaneWiring::BuildMenuItem() {
  miShowPane = new QAction(QString::fromUtf8(kShowPaneCaption) + QStringLiteral("\tCtrl+Shift+P"), this);
  miShowPane->setObjectName(QStringLiteral("miShowPane"));
  miShowPane->setCheckable(true);
  auto* separator = new QAction(this);
  separator->setSeparator(true);
  // After the window's items, whatever was added to the menu after the pane;
  // only the translation memory's items, which move themselves the same way, follow it.
  connect(form_.pmContext, &QMenu::aboutToShow, this, [this, separator] {
    // Removing an action and adding it again moves it to the end of the menu. The check mark is
    // renewed here as well, because HandOver can show the pane without going through SetShown.
    for (QAction* action : {separator, miShowPane}) {
      form_.pmContext->removeAction(action);
      form_.pmContext->addAction(action);
    }
    miShowPane->setChecked(Shown());
  });
  // `triggered` comes from the user's choice and not from setChecked, so SetShown can set the mark
  // without being called again.
  connect(miShowPane, &QAction::triggered, this, [this](bool checked) { RunHandler([&] { SetShown(checked); }); });
}

// Asks isHidden rather than isVisible, so the answer holds even while the window itself is not on
// screen yet.
bool TextPaneWiring::Shown() const { return !pane_->isHidden(); }

void TextPaneWiring::SetShown(bool shown) {
  if (shown == Shown()) return;
  if (!shown) {
    // May throw, and then the pane stays open with its text. Only after that is the focus moved to
    // the grid, so that it does not stay in a hidden widget.
    HandOver();
    if (pane_->isAncestorOf(QApplication::focusWidget())) form_.DBGrid->setFocus(Qt::OtherFocusReason);
  }
  pane_->setVisible(shown);
  miShowPane->setChecked(shown);
}

int TextPaneWiring::Height() const {
  const QList<int> sizes = splitter_.sizes();
  // A hidden or collapsed pane has size 0 in the splitter; the default is given instead, so a
  // height of 0 is never what the layout keeps.
  return sizes.size() > 1 && sizes[1] > 0 ? sizes[1] : kDefaultHeight;
}

void TextPaneWiring::SetHeight(int height) {
  QList<int> sizes = splitter_.sizes();
  int total = 0;
  for (int size : sizes) total += size;
  height = std::max(height, 0);
  // The total stays the same: with sizes 600 and 130, a height of 200 gives 530 and 200. The
  // grid's share is kept at 1 or more when the height asked for exceeds the total.
  splitter_.setSizes({std::max(total - height, 1), height});
}

void TextPaneWiring::SwitchFocus() {
  if (pane_->isAncestorOf(QApplication::focusWidget())) {
    form_.DBGrid->setFocus(Qt::OtherFocusReason);
    return;
  }
  SetShown(true);
  pane_->Translated->setFocus(Qt::OtherFocusReason);
}

void TextPaneWiring::DoneAndNext() {
  // A refused post throws here, so neither the hook nor the jump runs and the user stays on the
  // row.
  form_.DBGrid->PostPendingEdit();
  if (beforeNext_) beforeNext_();
  // Looks before it jumps, so that finding no row leaves the current one in place with a note in
  // the status bar.
  if (!form_.Review().Review().NextToReview(true, checks::ReviewStop::AnyFinding)) {
    form_.StatusNote->setText(QStringLiteral("No other row needs work"));
    return;
  }
  form_.Review().JumpToReview(true, checks::ReviewStop::AnyFinding);
}

void TextPaneWiring::HandOver() {
  // Once the window shuts down nobody can shorten the text: the part that fits,
  // which the table holds, is what is saved.
  if (!overWidth_ || form_.ShuttingDown() || !form_.isVisible()) return;
  // Showing and focusing come before the throw, since nothing after it runs. The exception is what
  // keeps the caller from hiding the pane or leaving the row.
  pane_->setVisible(true);
  pane_->Translated->setFocus(Qt::OtherFocusReason);
  throw platform::EDatabaseError(use_.Refusal());  // as the cell refuses it
}

std::optional<std::size_t> TextPaneWiring::TranslatedField() const {
  try {
    return form_.Table().FieldIndex("Translated");
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void TextPaneWiring::Load() {
  TResourceTable& table = form_.Table();
  const std::optional<RowId> before = row_;
  // Cleared before anything is read: if the load stops early, PaneEdited finds no row and cannot
  // write the pane's text into a wrong one.
  row_.reset();
  text_.reset();
  overWidth_ = false;
  const std::optional<std::size_t> position = table.IsOpen() ? table.CurrentPosition() : std::nullopt;
  const std::optional<std::size_t> field = table.IsOpen() ? TranslatedField() : std::nullopt;
  if (!position || !field) {
    storedOriginal_.reset();
    highlighter_->Use(nullptr, {});
    pane_->Original->clear();
    pane_->Translated->SetPlainUtf8({});
    pane_->Translated->setReadOnly(true);
    pane_->ShowWidth({}, true);
    pane_->ShowFindings({});
    return;
  }
  try {
    storedOriginal_ = Owned(table.ViewFieldValue(*position, table.FieldIndex("Original")));
  } catch (const std::exception&) {
    storedOriginal_.reset();  // a table file without the field: nothing to show
  }
  const std::string translated(table.ViewFieldValue(*position, *field).value_or(""));
  text_.emplace(storedOriginal_, table.ViewFieldValue(*position, *field), table.FieldWidth(*field));
  row_ = table.ViewRowId(*position);
  highlighter_->Use(spelling_->For(FromQString(form_.cmbTranslated->currentText()), form_.AppDir()),
                    text_->PlainOriginal());
  pane_->Original->setPlainText(FromUtf8(text_->PlainOriginal()));
  // The same row with the same text keeps the editor as it is, its undo included.
  if (row_ != before || pane_->Translated->PlainUtf8() != text_->PlainTranslated()) {
    pane_->Translated->SetPlainUtf8(text_->PlainTranslated());
  }
  pane_->Translated->setReadOnly(table.ReadOnly());
  shownStored_ = translated;
  ShowState(translated);
}

void TextPaneWiring::ShowState(const std::string& stored) {
  if (!text_) return;
  const std::optional<std::size_t> field = TranslatedField();
  // `stored` may be longer than what the table holds, since PaneEdited passes the whole text; the
  // caption then counts all of it. A missing field counts as width 0.
  use_ = plain_text::UseOfWidth(stored, field ? form_.Table().FieldWidth(*field) : 0);
  pane_->ShowWidth(FromUtf8(use_.Caption()), use_.Fits());
  checks::Findings findings = form_.Review().Review().CurrentFindings();
  if (spelling::Speller* speller = spelling_->Current()) {
    spelling::SpellingCheck check(*speller);
    for (checks::Finding& finding : check.Check(storedOriginal_, stored)) findings.push_back(std::move(finding));
  }
  QString lines = FindingLines(findings);
  if (!spelling_->Trouble().empty()) {
    lines += (lines.isEmpty() ? QString() : QStringLiteral("\n")) + FromUtf8(spelling_->Trouble());
  }
  pane_->ShowFindings(lines);
}

void TextPaneWiring::PaneEdited() {
  TResourceTable& table = form_.Table();
  const std::optional<std::size_t> position = table.IsOpen() ? table.CurrentPosition() : std::nullopt;
  // The pane's text belongs to the row it was loaded for. If the table has moved on since, the
  // text is dropped and the current row loaded instead of being written there.
  if (!text_ || !row_ || !position || table.ViewRowId(*position) != *row_) {
    Load();
    return;
  }
  const std::string plain = pane_->Translated->PlainUtf8();
  const std::string whole = text_->Stored(plain);
  // For a field of 250 bytes and a text that takes 260 stored, overWidth_ goes up, the table gets
  // only the leading part that fits, and ShowState below still reports 260. FittingLength counts
  // bytes of the plain text, which is why it cuts `plain` and not `whole`.
  overWidth_ = !text_->Use(plain).Fits();
  // The cell shows, and the table holds, the part that fits; the pane keeps it all.
  const std::string stored = overWidth_ ? text_->Stored(plain.substr(0, text_->FittingLength(plain))) : whole;
  // With no edit open and the same stored form as before, nothing is written, so the row is not
  // put into editing for no change.
  if (table.State() != RowState::Browse || stored != shownStored_) {
    Raised writing(writing_);
    table.BeginEdit();
    table.SetFieldText("Translated", StoredToText(stored));
  }
  // Set to the part the table holds, not to the whole text. FollowRow then finds no difference and
  // does not reload, which would cut the overlong text in the pane.
  shownStored_ = stored;
  ShowState(whole);
}

void TextPaneWiring::CellTyped(const std::optional<std::string>& stored) {
  if (!stored) {
    RunHandler([this] { Load(); });
    return;
  }
  if (!text_) return;
  overWidth_ = false;  // the cell's own editor keeps its text within the field
  // SetPlainUtf8 does not emit `edited`, so the cell's text is not written back to the table from
  // here.
  pane_->Translated->SetPlainUtf8(plain_text::ToPlain(*stored).text);
  ShowState(*stored);
}

void TextPaneWiring::CancelEdit() {
  TResourceTable& table = form_.Table();
  // Lowered first, so HandOver has nothing to refuse while the row is being cancelled.
  overWidth_ = false;
  if (table.IsOpen() && table.State() != RowState::Browse) table.CancelRow();
  // Needed even when no edit was open: it puts the table's text back into the pane.
  Load();
}

void TextPaneWiring::ShowTranslatedMenu(const QPoint& at) {
  QMenu* menu = pane_->Translated->createStandardContextMenu(at);
  // popup returns at once, so the menu has to delete itself when it closes. Its actions run later,
  // outside the caller's RunHandler, hence the failure callback below.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const int position = pane_->Translated->cursorForPosition(at).position();
  highlighter_->OfferSuggestions(*menu, position, [](const std::exception& failure) {
    if (auto* application = qobject_cast<ParlivoApplication*>(QCoreApplication::instance())) {
      application->ShowFailure(failure);
    }
  });
  menu->popup(pane_->Translated->viewport()->mapToGlobal(at));
}

// The table tells in the middle of its own work: nothing may fly back into it.
void TextPaneWiring::ViewReset() {
  if (!writing_) RunHandler([this] { Load(); });
}

void TextPaneWiring::RowChanged(std::size_t position) {
  if (writing_) return;
  RunHandler([&] { FollowRow(position); });
}

void TextPaneWiring::FollowRow(std::size_t position) {
  TResourceTable& table = form_.Table();
  if (table.CurrentPosition() != position) return;
  const std::optional<std::size_t> field = TranslatedField();
  if (!field) return;
  // Reloads for another row or for a Translated that differs from what the pane last knew. The
  // pane's own edit, once written, matches shownStored_ and leaves cursor and undo alone.
  if (table.ViewRowId(position) != row_ || table.ViewFieldValue(position, *field).value_or("") != shownStored_) {
    Load();
  }
}

void TextPaneWiring::CurrentRowChanged() {
  if (writing_) return;
  RunHandler([this] {
    TResourceTable& table = form_.Table();
    const std::optional<std::size_t> position = table.IsOpen() ? table.CurrentPosition() : std::nullopt;
    const std::optional<RowId> now = position ? std::optional<RowId>(table.ViewRowId(*position)) : std::nullopt;
    // Compares row ids and not positions, so a row that only moved within the view keeps its
    // editor as it is.
    if (now != row_) Load();
  });
}

}  // namespace editor
