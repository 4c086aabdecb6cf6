// The window's side of translations that follow their source, after the window's
// own panels, menu items and keys:
//   - stale rows (translated against an Original that changed since) carry their own
//     mark, and their tooltip and a status panel after the others show the old and
//     the new Original with the changed words marked; F8 stops on them (a finding);
//   - the grid menu's "&6.接受新原文", and done and next (Ctrl+Return, the text
//     pane's), accept the current row's translation as reviewed: the record takes the present Original; an edit of the
//     translation does the same; both are undone as one step each and journalled;
//   - "&7.删除过时的译文" deletes every string only the translation has (its original
//     is gone), as one step to undo;
//   - a string without a translation whose Original is what a changed or removed
//     string's translation was made against is offered that translation, in its
//     tooltip and the status panel.
// The record lives in the translated language's folder (editor/source_record); the
// work is SourceSession's, this only wires widgets to it. The window calls the four
// hooks below from its start, imports, Save and close.
#pragma once

#include <QObject>
#include <memory>
#include <optional>
#include <string>

#include "editor/source_record/source_follow.h"
#include "editor/source_record/source_session.h"
#include "editor/table/table_view_observer.h"

class QAction;
class QLabel;

namespace editor {

class TMainForm;

class SourceReviewUi : public QObject, public TableViewObserver {
  Q_OBJECT

 public:
  // Built once the undo history is there (its recorder is wrapped), before it
  // replays a journal.
  explicit SourceReviewUi(TMainForm& form);
  ~SourceReviewUi() override;

  // The start-up is over (journal replayed, first imports made).
  void Started();
  // An import of `language` into `column` ("Original", "Translated") is done.
  void LanguageImported(std::string_view column, std::string_view language);
  // Save wrote `language`'s files; the close wrote the table file.
  void Saved(std::string_view language);
  void ShuttingDown();

  // The handlers, by what the user does.
  void AcceptCurrent();  // Ctrl+Return, "&6."
  void PurgeObsolete();  // "&7."

  sources::SourceSession& Session() { return session_; }
  QLabel* StatusSource = nullptr;  // old and new Original of the current row, or an offer
  QAction* miAcceptSource = nullptr;
  QAction* miPurgeObsolete = nullptr;

  // Whether the row at `position` of the view is stale, as posted.
  bool IsStale(std::size_t position);
  // The notes of the row at `position` of the view, rich text; empty when none.
  QString SourceNotes(std::size_t position);

  // TableViewObserver
  void ViewReset() override { Refresh(); }
  void RowChanged(std::size_t) override { Refresh(); }
  void RowInserted(std::size_t) override { Refresh(); }
  void RowRemoved(std::size_t) override { Refresh(); }
  void CurrentRowChanged() override { ShowCurrent(); }

 private:
  void Load(std::string_view language);
  // Loads `language` when it is not the session's (empty: keeps the record) and
  // records the translations not seen yet; whoever follows the record is told
  // once at the end, as each telling costs a pass over the rows.
  void LoadAndAdopt(std::optional<std::string_view> language);
  void Refresh();
  void ShowCurrent();
  void Note(const QString& note);
  // The offer for `row`, found once between changes.
  const std::optional<sources::Offer>& OfferFor(RowId row);

  TMainForm& form_;
  sources::SourceSession session_;
  // The row last asked about and its offer, found by a pass over the rows; the
  // index of every offer once a second row is asked about. Both dropped at every
  // change: a start or an import asks about one row, moving about asks about many.
  std::optional<std::pair<RowId, std::optional<sources::Offer>>> offer_;
  std::optional<sources::Offers> offers_;
  std::function<QVariant(std::size_t, int)> innerNotes_;
  std::function<void(std::optional<RowId>)> told_;  // what a change of the record tells
  bool holding_ = false;                           // tellings wait (LoadAndAdopt)
  bool held_ = false;                              // one waits
};

}  // namespace editor
