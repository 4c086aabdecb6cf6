// The text pane under the grid: the current row's Original (read-only) and its
// Translated as plain text (text/plain_text's form: real line breaks, "&" as
// itself), with the bytes the stored text takes of its field and the row's
// findings. A widget only: TextPaneWiring ties it to the table.
//
// In the Translated editor Return inserts a line break; Tab and Shift+Tab move the
// focus on (the pane holds no tabs); Esc asks for the edit to be taken back
// (cancelRequested). What the translator types is told as `edited`; texts the
// program sets tell nothing.
#pragma once

#include <QPlainTextEdit>
#include <QWidget>

class QGridLayout;
class QLabel;

namespace editor {

// The Translated editor: Esc is the pane's, not the text's.
class PaneEditor : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit PaneEditor(QWidget* parent = nullptr);

  // The text as UTF-8, each line break "\n", every other character as it is
  // (non-breaking spaces included, which toPlainText would make blanks).
  std::string PlainUtf8() const;
  // Replaces the text without telling `edited`; the cursor goes to the end, and
  // the editor's own undo starts afresh.
  void SetPlainUtf8(std::string_view plain);

 signals:
  void edited();
  void cancelRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool setting_ = false;
  QString last_;  // the text as last told
};

class TextPane : public QWidget {
  Q_OBJECT

 public:
  explicit TextPane(QWidget* parent = nullptr);

  QPlainTextEdit* Original = nullptr;
  PaneEditor* Translated = nullptr;
  QLabel* Width = nullptr;     // "37 / 250 bytes"
  QLabel* Findings = nullptr;  // the row's findings, one a line

  // The width caption, marked when the text does not fit.
  void ShowWidth(const QString& caption, bool fits);
  void ShowFindings(const QString& lines);

  // A widget beside the two texts (the suggestions), in a column of its own that
  // takes no room while the widget is hidden.
  void PlaceBeside(QWidget* side);
  void ShowBeside(bool shown);

 private:
  QGridLayout* grid_ = nullptr;
  QWidget* side_ = nullptr;
};

}  // namespace editor
