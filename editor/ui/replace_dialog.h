// The search-and-replace dialog "替换字符" (Ctrl+H), beside the find dialog and in its
// language: "查找内容:" and "替换为:", "正则表达式", "区分大小写", the scope ("显示的行"
// or "所有行"), and a preview list of every change (ResFile, ResID, the text before and
// after with what changes marked, what the change brings or why it cannot be made),
// followed by the rows whose Original has the text, read-only. "预览&P" (also Enter)
// makes the preview, "替换&R" applies the selected change, "全部替换&A" every change,
// "关闭" (also Esc) hides the dialog; a double click on an entry, or Enter in the
// list, shows its row in the grid. It stays open beside the grid, which can be
// edited meanwhile: a row changed since the preview is skipped and the note says so.
// The logic is editor/replace's ReplaceSession; this only shows it.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "editor/replace/replace_session.h"

class QAbstractTableModel;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace editor {

class ReplaceDialog : public QDialog {
  Q_OBJECT

 public:
  // `postPending` hands a pending cell edit to the table before a preview;
  // `apply` puts changes into the table as one step; `show` makes a row current
  // in the grid.
  ReplaceDialog(const TResourceTable& table, std::function<void()> postPending, replace::ApplyChanges apply,
                std::function<void(RowId)> show, QWidget* parent = nullptr);
  ~ReplaceDialog() override;

  // Shows the dialog and gives its find text the focus, all of it selected.
  void Open();

  void Preview();
  void ReplaceSelected();
  void ReplaceAll();

  replace::ReplaceSession& Session() { return session_; }

  QLineEdit* findEdit = nullptr;
  QLineEdit* replaceEdit = nullptr;
  QCheckBox* regexBox = nullptr;
  QCheckBox* matchCaseBox = nullptr;
  QButtonGroup* scopeGroup = nullptr;  // 0: rows in view, 1: all rows
  QTableView* previewList = nullptr;
  QLabel* noteLabel = nullptr;
  QPushButton* previewButton = nullptr;
  QPushButton* replaceButton = nullptr;
  QPushButton* replaceAllButton = nullptr;
  QPushButton* closeButton = nullptr;

 private:
  replace::ReplaceRequest Request() const;
  // The list, the note and the buttons after the session changed; `select` the
  // entry to make current.
  void ShowSession(int select);
  void FieldsChanged();
  bool eventFilter(QObject* watched, QEvent* event) override;

  replace::ReplaceSession session_;
  std::function<void()> postPending_;
  replace::ApplyChanges apply_;
  std::function<void(RowId)> show_;
  std::unique_ptr<QAbstractTableModel> model_;
};

}  // namespace editor
