/*
 * Builds the two-column view of a row: a read-only text on the left, an editable one on the right,
 * findings and byte count below them, and an optional third column. Text enters the editor through
 * SetPlainUtf8 and leaves through PlainUtf8; a change made any other way is announced by `edited`.
 * Nothing here reads or writes the table.
 */
#include "editor/ui/text_pane.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTextBlock>

namespace editor {

PaneEditor::PaneEditor(QWidget* parent) : QPlainTextEdit(parent) {
  setTabChangesFocus(true);
  setObjectName(QStringLiteral("paneTranslated"));
  // textChanged comes for changes of format too (the spelling's underlines).
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    // last_ follows texts set by the program too, so a later change of format alone compares equal
    // and stays silent.
    const QString now = document()->toRawText();
    if (now == last_) return;
    last_ = now;
    if (!setting_) emit edited();
  });
}

std::string PaneEditor::PlainUtf8() const {
  QString raw = document()->toRawText();
  // Qt keeps a paragraph end as U+2029 and a soft line break as U+2028; both leave here as one
  // "\n".
  raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  raw.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return raw.toStdString();
}

void PaneEditor::SetPlainUtf8(std::string_view plain) {
  // setPlainText emits textChanged before it returns, so the flag has to be up around exactly this
  // call.
  setting_ = true;
  setPlainText(QString::fromUtf8(plain.data(), static_cast<qsizetype>(plain.size())));
  setting_ = false;
  moveCursor(QTextCursor::End);
}

void PaneEditor::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    emit cancelRequested();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

TextPane::TextPane(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TextPane"));
  Original = new QPlainTextEdit(this);
  Original->setObjectName(QStringLiteral("paneOriginal"));
  Original->setReadOnly(true);
  Original->setTabChangesFocus(true);
  // Read by a click (to select and copy); Tab goes from the grid to the translation.
  Original->setFocusPolicy(Qt::ClickFocus);
  QPalette readOnly = Original->palette();
  readOnly.setColor(QPalette::Base, palette().color(QPalette::Button));
  Original->setPalette(readOnly);
  Translated = new PaneEditor(this);
  Findings = new QLabel(this);
  Findings->setObjectName(QStringLiteral("paneFindings"));
  Findings->setTextFormat(Qt::PlainText);
  Findings->setWordWrap(true);
  Findings->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Ignored lets long lines wrap in the width the column has instead of widening the pane.
  Findings->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  Width = new QLabel(this);
  Width->setObjectName(QStringLiteral("paneWidth"));
  Width->setAlignment(Qt::AlignRight | Qt::AlignTop);

  auto* layout = grid_ = new QGridLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  layout->addWidget(Original, 0, 0);
  layout->addWidget(Translated, 0, 1);
  layout->addWidget(Findings, 1, 0);
  layout->addWidget(Width, 1, 1);
  layout->setRowStretch(0, 1);
  layout->setColumnStretch(0, 1);
  layout->setColumnStretch(1, 1);
}

void TextPane::ShowWidth(const QString& caption, bool fits) {
  Width->setText(caption);
  // Starts from the pane's own palette each time, which takes the red off again once a text fits.
  QPalette colours = palette();
  if (!fits) colours.setColor(QPalette::WindowText, Qt::red);
  Width->setPalette(colours);
}

void TextPane::PlaceBeside(QWidget* side) {
  side_ = side;
  grid_->addWidget(side, 0, 2, 2, 1);
  ShowBeside(true);
}

void TextPane::ShowBeside(bool shown) {
  if (!side_) return;
  side_->setVisible(shown);
  // Shown, the three columns stretch alike; hidden, the third drops to 0 and the two texts share
  // the width.
  grid_->setColumnStretch(2, shown ? 1 : 0);
}

void TextPane::ShowFindings(const QString& lines) {
  Findings->setText(lines);
  Findings->setToolTip(lines);
}

}  // namespace editor
