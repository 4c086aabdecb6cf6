/*
 * Fills the suggestion list beside the text pane and puts a suggestion into the Translated cell on
 * Ctrl+1 to Ctrl+5. Changes of the table, the pane appearing and the menu item only start a short
 * timer; Refresh then does the work once. Refresh and Apply first ask BuiltMemory whether the
 * memory is ready, then take the matches from Current, which searches again only when the row, the
 * table's contents or the language pair changed.
 */
#include "editor/ui/suggestions_wiring.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QTimer>

#include "editor/memory/memory_file.h"
#include "editor/plain_text/stored_width.h"
#include "editor/table/stored_text.h"
#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/parlivo_application.h"
#include "editor/ui/resource_grid.h"
#include "editor/ui/suggestion_list.h"
#include "editor/ui/text_pane.h"
#include "editor/ui/text_pane_wiring.h"
#include "platform/failures.h"

namespace editor {
namespace {

constexpr const char* kShowSuggestionsCaption = "&9.翻译建议";  // translation suggestions
// Both the limit of a search and the number of keys; the keys are made by adding to Key_0, so it
// cannot go above 9.
constexpr int kMostSuggestions = 5;
constexpr int kIdleMilliseconds = 120;
constexpr int kSettledMilliseconds = 1000;
constexpr const char* kBeingBuilt = "The translation memory is being built...";

// A missing column becomes nullopt instead of an exception: ValueOf then reads it as empty, and
// Apply does nothing.
std::optional<std::size_t> FieldOf(const TResourceTable& table, const char* name) {
  try {
    return table.FieldIndex(name);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string ValueOf(const TResourceTable& table, RowId row, std::optional<std::size_t> field) {
  const FieldValue value = field ? table.Rows().Get(row, *field) : std::nullopt;
  return value ? std::string(*value) : std::string();
}

}  // namespace

// The table is observed only once the list and the timer exist, as its notices use them. The form,
// its table and its pane must outlive this object, whose destructor signs off from them.
SuggestionsWiring::SuggestionsWiring(TMainForm& form) : form_(form), memory_(form.Table()) {
  list_ = new SuggestionList(&form_.Pane().Pane());
  form_.Pane().Pane().PlaceBeside(list_);
  form_.Pane().Pane().installEventFilter(this);
  idle_ = new QTimer(this);
  idle_->setSingleShot(true);
  idle_->setInterval(kIdleMilliseconds);
  connect(idle_, &QTimer::timeout, this, [this] { RunHandler([this] { Refresh(); }); });
  BuildKeys();
  BuildMenuItem();
  form_.Table().AddObserver(this);
  settled_.start();
  ScheduleRefresh();
}

bool SuggestionsWiring::RefreshPending() const { return idle_->isActive(); }

// Starting a running timer begins its wait anew, so a burst of changes costs one refresh: changes
// at 0 and 100 ms lead to one at 220 ms.
void SuggestionsWiring::ScheduleRefresh() { idle_->start(); }

// Restarting `settled_` holds back a new memory until the rows have been left alone for a second;
// inserting and removing rows do the same.
void SuggestionsWiring::ViewReset() {
  memory_.RowsReset();
  settled_.restart();
  ScheduleRefresh();
}

// A single row is passed on by its id and `settled_` is left running, so editing cells does not
// put off a build.
void SuggestionsWiring::RowChanged(std::size_t position) {
  TResourceTable& table = form_.Table();
  // A negative row count is raised to 0 before the cast, which would otherwise turn it into a huge
  // number and let any position through.
  if (table.IsOpen() && position < static_cast<std::size_t>(std::max(table.RowCount(), 0))) {
    memory_.RowChanged(table.ViewRowId(position));
  }
  ScheduleRefresh();
}

void SuggestionsWiring::RowInserted(std::size_t) {
  memory_.RowsReset();
  settled_.restart();
  ScheduleRefresh();
}

void SuggestionsWiring::RowRemoved(std::size_t) {
  memory_.RowsReset();
  settled_.restart();
  ScheduleRefresh();
}

SuggestionsWiring::~SuggestionsWiring() {
  form_.Table().RemoveObserver(this);
  form_.Pane().Pane().removeEventFilter(this);
}

void SuggestionsWiring::BuildKeys() {
  for (QWidget* within : {static_cast<QWidget*>(form_.DBGrid), static_cast<QWidget*>(&form_.Pane().Pane())}) {
    for (int number = 1; number <= kMostSuggestions; ++number) {
      // Works only while the focus is in that widget or a child of it, such as an open cell
      // editor, hence one set for the grid and one for the pane.
      auto* key = new QShortcut(QKeySequence(Qt::CTRL | (Qt::Key_0 + number)), within, nullptr, nullptr,
                                Qt::WidgetWithChildrenShortcut);
      connect(key, &QShortcut::activated, this, [this, number] { RunHandler([this, number] { Apply(number); }); });
    }
  }
}

void SuggestionsWiring::BuildMenuItem() {
  miShowSuggestions = new QAction(QString::fromUtf8(kShowSuggestionsCaption), this);
  miShowSuggestions->setObjectName(QStringLiteral("miShowSuggestions"));
  miShowSuggestions->setCheckable(true);
  miShowSuggestions->setChecked(shown_);
  // After the text pane's item, which puts itself last whenever the menu opens.
  connect(form_.pmContext, &QMenu::aboutToShow, this, [this] {
    form_.pmContext->removeAction(miShowSuggestions);
    form_.pmContext->addAction(miShowSuggestions);
    miShowSuggestions->setChecked(shown_);
  });
  // `triggered` comes from the user's choice and not from setChecked, so setting the check mark in
  // SetShown does not call it again.
  connect(miShowSuggestions, &QAction::triggered, this, [this](bool checked) { RunHandler([&] { SetShown(checked); }); });
}

void SuggestionsWiring::SetShown(bool shown) {
  shown_ = shown;
  miShowSuggestions->setChecked(shown);
  form_.Pane().Pane().ShowBeside(shown);
  // Once the window is idle: at start-up, the memory's build starts after the window is up.
  ScheduleRefresh();
}

// Refresh does nothing while the pane is hidden, so its appearing has to ask for one. Returning
// false lets the pane handle the event as usual.
bool SuggestionsWiring::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched == &form_.Pane().Pane()) ScheduleRefresh();
  return false;
}

const memory::TranslationMemory& SuggestionsWiring::Memory() {
  return memory_.For(form_.HeldLanguage("Original"), form_.HeldLanguage("Translated"), MemoryFile());
}

// Null means "not yet", and callers show a note instead of waiting. A pair not held, 400 ms after
// a view reset, gives null without IfBuilt being asked; after 1000 ms it is asked.
const memory::TranslationMemory* SuggestionsWiring::BuiltMemory() {
  if (!memory_.Holds(form_.HeldLanguage("Original"), form_.HeldLanguage("Translated"), MemoryFile()) &&
      settled_.isValid() && settled_.elapsed() < kSettledMilliseconds) {
    return nullptr;
  }
  return memory_.IfBuilt(form_.HeldLanguage("Original"), form_.HeldLanguage("Translated"), MemoryFile());
}

std::string SuggestionsWiring::MemoryFile() const { return form_.AppDir() + std::string(memory::kMemoryFileName); }

// The result refers to `suggestions_`, which a later call may replace; copy what must last longer.
const std::vector<memory::Suggestion>& SuggestionsWiring::Current() {
  TResourceTable& table = form_.Table();
  Key key;
  // A row still being inserted counts as no row, like a closed table, and gives an empty list.
  const std::optional<std::size_t> position =
      table.IsOpen() && table.State() != RowState::Insert ? table.CurrentPosition() : std::nullopt;
  if (position) {
    key.row = table.ViewRowId(*position);
    // The change count is part of the key, so an edit in any row makes the next call search again.
    key.changes = table.Rows().Changes();
  }
  key.original = form_.HeldLanguage("Original");
  key.translated = form_.HeldLanguage("Translated");
  if (foundFor_ == key) return suggestions_;
  suggestions_.clear();
  foundFor_ = key;
  if (!key.row) return suggestions_;
  const memory::TranslationMemory& memory = Memory();
  const std::string original = ValueOf(table, *key.row, FieldOf(table, "Original"));
  memory::SuggestionQuery query;
  query.original = original;
  query.limit = kMostSuggestions;
  query.skipRow = static_cast<std::uint32_t>(*key.row);
  suggestions_ = memory.Suggestions(query);
  return suggestions_;
}

void SuggestionsWiring::Refresh() {
  // A direct call, as from Apply, also settles a refresh that was still pending.
  idle_->stop();
  if (!shown_ || !form_.Pane().Shown()) return;
  // The memory of a pair is built on a worker thread; the list waits for it.
  if (!BuiltMemory()) {
    list_->ShowNote(QString::fromUtf8(kBeingBuilt));
    // The list shows the note now. Without this, coming back to the same key would stop at the
    // comparison below and leave the note standing.
    shownFor_.reset();
    // Tries again after each idle interval until the memory is there.
    idle_->start();
    return;
  }
  const std::vector<memory::Suggestion>& suggestions = Current();
  // The list already shows this key; leaving it alone keeps the reader's scroll position.
  if (shownFor_ == foundFor_) return;
  shownFor_ = foundFor_;
  if (!foundFor_ || !foundFor_->row) {
    list_->ShowNote(QStringLiteral("No row"));
    return;
  }
  list_->Show(suggestions);
  // Appended after Show, which replaces the whole content.
  if (!memory_.Trouble().empty()) {
    list_->append(QStringLiteral("The workspace memory is left out: ") + QString::fromStdString(memory_.Trouble()));
  }
}

void SuggestionsWiring::Apply(int number) {
  TResourceTable& table = form_.Table();
  if (!table.IsOpen() || table.ReadOnly()) return;
  // What is typed in the cell is handed over first; the suggestion replaces it.
  form_.DBGrid->CommitOpenEditor();
  // The key never waits for a memory being built.
  if (!BuiltMemory()) {
    form_.StatusNote->setText(QString::fromUtf8(kBeingBuilt));
    ScheduleRefresh();
    return;
  }
  // Asked after the open editor was committed, since that may have changed the table and with it
  // the matches.
  const std::vector<memory::Suggestion>& suggestions = Current();
  // With three suggestions, Ctrl+4 only leaves a note and the cell stays as it is.
  if (number < 1 || static_cast<std::size_t>(number) > suggestions.size()) {
    form_.StatusNote->setText(QStringLiteral("No suggestion %1 for this row").arg(number));
    return;
  }
  // A copy, because the edit and the Refresh below can replace the list it comes from.
  const std::string translation = suggestions[static_cast<std::size_t>(number) - 1].translation;
  const std::optional<std::size_t> field = FieldOf(table, "Translated");
  if (!field) return;
  // The table would cut what does not fit; the translator is told instead.
  const plain_text::WidthUse use = plain_text::UseOfWidth(translation, table.FieldWidth(*field));
  // Thrown before BeginEdit, so a refused text does not put the row into editing.
  if (!use.Fits()) throw platform::EDatabaseError(use.Refusal());
  table.BeginEdit();
  // The width was measured on the stored form; the field is given the text form.
  table.SetFieldText("Translated", StoredToText(translation));
  Refresh();
}

}  // namespace editor
