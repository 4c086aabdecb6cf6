// The translation checks in the window, added beside what the window specifies:
//   - a third status panel with the progress of the rows in view (the whole
//     table's in its tooltip), and after it the current row's findings;
//   - the Translated cells with findings marked, their findings as the tooltip;
//   - the context-menu item "&3.只显示有问题的行" after the two others: only the rows
//     with findings, as a condition of the table's filter, so that the file filter
//     and the filter row narrow it further;
//   - keys in the grid: F8 and Shift+F8 go to the next and previous row with a
//     finding (no translation included), Ctrl+F8 and Ctrl+Shift+F8 to the next and
//     previous row without a translation; both go round past the end.
// Everything follows the table as the translator types and posts. The counting,
// caching and jumping live in editor/checks (TranslationReview); this only wires
// widgets to it.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <memory>

#include "editor/checks/translation_review.h"

class QAction;
class QLabel;
class QLineEdit;

namespace editor {

class ResourceGridModel;
class TMainForm;

class ReviewUi : public QObject {
  Q_OBJECT

 public:
  ReviewUi(TMainForm& form, ResourceGridModel& model);
  ~ReviewUi() override;

  checks::TranslationReview& Review() { return review_; }

  QLabel* StatusPanel3 = nullptr;    // progress of the rows in view
  QLabel* StatusFindings = nullptr;  // the current row's findings
  QAction* miRowsToReview = nullptr;

  // The handlers, by what the user does.
  void miRowsToReviewClick();
  // Lifts "only the rows with findings" when it is in force (an undo that needs a
  // row it hides does); the mark follows. Called with nothing typed or pending: an
  // undo has posted it already, as a step of its own.
  void LiftRowsToReview();
  void JumpToReview(bool forward, checks::ReviewStop stop);
  // Told what is typed into the Translated cell (stored form), and nullopt when
  // the typing there ends.
  using CellTyped = std::function<void(const std::optional<std::string>& stored)>;
  void SetOnCellTyped(CellTyped told) { onCellTyped_ = std::move(told); }

  // While one lives the status panels wait; when the last one ends they are shown
  // once, if anything changed meanwhile. For a command that changes the table and
  // then what lies over it (an import of the rows, then the record of sources laid
  // over them): each showing counts every row.
  class HeldPanels {
   public:
    explicit HeldPanels(ReviewUi& ui) : ui_(ui) { ++ui_.holds_; }
    ~HeldPanels();
    HeldPanels(const HeldPanels&) = delete;
    HeldPanels& operator=(const HeldPanels&) = delete;

   private:
    ReviewUi& ui_;
  };

 private:
  void BuildStatusPanels();
  void BuildMenuItem();
  void BuildKeys();
  void FollowTyping(QWidget* now);
  void Show();

  TMainForm& form_;
  ResourceGridModel& model_;
  checks::TranslationReview review_;
  QPointer<QLineEdit> typingIn_;  // the Translated cell's editor being followed
  CellTyped onCellTyped_;
  int holds_ = 0;       // HeldPanels alive
  bool waiting_ = false;  // a showing waits for them
};

}  // namespace editor
