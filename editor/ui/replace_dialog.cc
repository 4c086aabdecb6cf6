/*
 * Turns the fields into a request, has the session preview or apply it, and redraws from what the
 * session then holds. Each handler that changes the session ends in ShowSession, which resets the
 * list, picks the current entry, shows the note and switches the two replace buttons. Typing in a
 * field or switching an option drops the preview, so the replace buttons act on a preview made
 * from the fields as they stand. The dialog never writes to the table itself: changes go out
 * through apply_, and a pending cell edit through postPending_.
 */
#include "editor/ui/replace_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "editor/ui/parlivo_application.h"
#include "editor/ui/qt_text.h"
#include "editor/ui/replace_preview_list.h"

namespace editor {
namespace {

// The request carries UTF-8, not the code page bytes that FromQString gives, so a character
// outside the code page is not lost on the way.
std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace

ReplaceDialog::ReplaceDialog(const TResourceTable& table, std::function<void()> postPending,
                             replace::ApplyChanges apply, std::function<void(RowId)> show, QWidget* parent)
    : QDialog(parent),
      session_(table),
      postPending_(std::move(postPending)),
      apply_(std::move(apply)),
      show_(std::move(show)) {
  setWindowTitle(QString::fromUtf8("替换字符"));
  setModal(false);
  auto* layout = new QGridLayout(this);

  layout->addWidget(new QLabel(QString::fromUtf8("查找内容:"), this), 0, 0);
  findEdit = new QLineEdit(this);
  findEdit->setObjectName(QStringLiteral("replaceFind"));
  layout->addWidget(findEdit, 0, 1);
  layout->addWidget(new QLabel(QString::fromUtf8("替换为:"), this), 1, 0);
  replaceEdit = new QLineEdit(this);
  replaceEdit->setObjectName(QStringLiteral("replaceWith"));
  layout->addWidget(replaceEdit, 1, 1);

  auto* options = new QHBoxLayout;
  regexBox = new QCheckBox(QString::fromUtf8("正则表达式"), this);
  matchCaseBox = new QCheckBox(QString::fromUtf8("区分大小写"), this);
  matchCaseBox->setChecked(true);
  options->addWidget(regexBox);
  options->addWidget(matchCaseBox);
  auto* scopeBox = new QGroupBox(QString::fromUtf8("替换范围："), this);
  auto* scopeLayout = new QHBoxLayout(scopeBox);
  scopeGroup = new QButtonGroup(this);
  // The ids follow the order of the captions, and Request() reads id 1 as all rows: swapping the
  // captions would swap the scopes.
  int id = 0;
  for (const char* caption : {"显示的行", "所有行"}) {
    auto* button = new QRadioButton(QString::fromUtf8(caption), scopeBox);
    scopeGroup->addButton(button, id++);
    scopeLayout->addWidget(button);
  }
  scopeGroup->button(0)->setChecked(true);
  options->addWidget(scopeBox);
  options->addStretch();
  layout->addLayout(options, 2, 0, 1, 2);

  // The model keeps a reference to session_, which is declared before model_ and so is destroyed
  // after it.
  model_ = std::make_unique<ReplacePreviewModel>(session_);
  previewList = new QTableView(this);
  previewList->setObjectName(QStringLiteral("replacePreview"));
  previewList->setModel(model_.get());
  // A view does not own its delegate; the parent given here deletes it.
  previewList->setItemDelegate(new MarkedTextDelegate(previewList));
  previewList->setSelectionBehavior(QAbstractItemView::SelectRows);
  previewList->setSelectionMode(QAbstractItemView::SingleSelection);
  previewList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  previewList->setWordWrap(false);
  previewList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // One fixed height for all rows, so the view need not measure each entry's text.
  previewList->verticalHeader()->setDefaultSectionSize(previewList->fontMetrics().height() + 6);
  previewList->horizontalHeader()->setStretchLastSection(true);
  // The first four columns; the fifth, the explanation, takes the width that is left.
  const int widths[] = {90, 120, 220, 220};
  for (int column = 0; column < 4; ++column) previewList->setColumnWidth(column, widths[column]);
  previewList->setMinimumSize(760, 240);
  layout->addWidget(previewList, 3, 0, 1, 2);

  noteLabel = new QLabel(this);
  noteLabel->setObjectName(QStringLiteral("replaceNote"));
  noteLabel->setWordWrap(true);
  noteLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(noteLabel, 4, 0, 1, 2);

  auto* buttons = new QHBoxLayout;
  previewButton = new QPushButton(QString::fromUtf8("预览&P"), this);
  previewButton->setDefault(true);
  replaceButton = new QPushButton(QString::fromUtf8("替换&R"), this);
  replaceAllButton = new QPushButton(QString::fromUtf8("全部替换&A"), this);
  closeButton = new QPushButton(QString::fromUtf8("关闭"), this);
  buttons->addStretch();
  for (QPushButton* button : {previewButton, replaceButton, replaceAllButton, closeButton}) {
    // An auto-default button becomes the default as it gets the focus. With that off, Enter stays
    // with the preview button, even after a click on a replace button.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  previewButton->setDefault(true);
  layout->addLayout(buttons, 5, 0, 1, 2);

  // Posting a pending edit can throw, for instance when the open cell's text does not fit its
  // field, so these slots work inside RunHandler instead of letting the exception out into Qt's
  // event loop.
  connect(previewButton, &QPushButton::clicked, this, [this] { RunHandler([this] { Preview(); }); });
  connect(replaceButton, &QPushButton::clicked, this, [this] { RunHandler([this] { ReplaceSelected(); }); });
  connect(replaceAllButton, &QPushButton::clicked, this, [this] { RunHandler([this] { ReplaceAll(); }); });
  connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
  // Shared by the double click and Enter. An invalid index, or an entry for which the session
  // gives no row, does nothing.
  auto showEntry = [this](const QModelIndex& index) {
    const std::optional<RowId> row = index.isValid() ? session_.RowOf(static_cast<std::size_t>(index.row())) : std::nullopt;
    if (row) RunHandler([&] { show_(*row); });
  };
  connect(previewList, &QAbstractItemView::doubleClicked, this, showEntry);
  previewList->installEventFilter(this);  // Enter in the list shows, and does not preview
  // textEdited reports only what the user types; a setText from code would leave the preview
  // standing. The initial checks are set before these connections, so they do not run
  // FieldsChanged.
  for (QLineEdit* edit : {findEdit, replaceEdit}) connect(edit, &QLineEdit::textEdited, this, [this] { FieldsChanged(); });
  for (QCheckBox* box : {regexBox, matchCaseBox}) connect(box, &QCheckBox::toggled, this, [this] { FieldsChanged(); });
  connect(scopeGroup, &QButtonGroup::idToggled, this, [this] { FieldsChanged(); });
  // Comes last because it uses the model, the note and the buttons built above.
  ShowSession(-1);
}

// Members, model_ among them, are destroyed before the base class deletes the child widgets. The
// list is therefore cut off first from the model and from this object's event filter.
ReplaceDialog::~ReplaceDialog() {
  previewList->removeEventFilter(this);
  previewList->setModel(nullptr);
}

bool ReplaceDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched != previewList || event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() != Qt::NoModifier) return false;
  // Raised by hand so that Enter takes the same path as a double click. Returning true then
  // consumes the key, which would otherwise go on to the dialog and press its default button.
  emit previewList->doubleClicked(previewList->currentIndex());
  return true;
}

// The dialog is not modal and may already be open behind another window, where show() alone would
// change nothing; raise and activateWindow bring it forward.
void ReplaceDialog::Open() {
  show();
  raise();
  activateWindow();
  findEdit->setFocus(Qt::ShortcutFocusReason);
  findEdit->selectAll();
}

replace::ReplaceRequest ReplaceDialog::Request() const {
  replace::ReplaceRequest request;
  request.search.pattern = Utf8(findEdit->text());
  request.search.regularExpression = regexBox->isChecked();
  request.search.matchCase = matchCaseBox->isChecked();
  request.replacement = Utf8(replaceEdit->text());
  // Any id but 1, also the -1 of a group with nothing checked, gives the narrower scope.
  request.scope = scopeGroup->checkedId() == 1 ? replace::Scope::AllRows : replace::Scope::RowsInView;
  return request;
}

// If posting the edit throws, the session is not touched and the earlier preview stays. Changes
// are listed before the read-only rows, so entry 0 is a change whenever there is one; with
// read-only rows alone nothing is selected.
void ReplaceDialog::Preview() {
  postPending_();
  session_.MakePreview(Request());
  ShowSession(session_.ChangeCount() > 0 ? 0 : -1);
}

void ReplaceDialog::ReplaceSelected() {
  const QModelIndex current = previewList->currentIndex();
  if (!current.isValid()) {
    session_.ApplyOne(session_.EntryCount(), apply_);  // says to choose one
    ShowSession(-1);
    return;
  }
  // Kept as a number because ShowSession resets the model, which ends the life of its indexes. If
  // row 4 was applied and 4 changes are left, min(4, 3) selects row 3, the last change; after row
  // 1 it stays at 1.
  const int row = current.row();
  session_.ApplyOne(static_cast<std::size_t>(row), apply_);
  // The next change takes the place of the one made.
  ShowSession(session_.ChangeCount() == 0 ? -1 : std::min(row, static_cast<int>(session_.ChangeCount()) - 1));
}

// Applies the preview as it was made; the fields are not read again.
void ReplaceDialog::ReplaceAll() {
  session_.ApplyAll(apply_);
  ShowSession(-1);
}

void ReplaceDialog::FieldsChanged() {
  // A preview of other fields would replace what the translator no longer asks for.
  session_.Forget();
  ShowSession(-1);
}

// The reset clears the current index, so the selection has to follow it. A `select` of -1 or
// beyond the last entry leaves nothing current.
void ReplaceDialog::ShowSession(int select) {
  // model_ has the base type so that the header gets by with a forward declaration; the
  // constructor puts nothing but a ReplacePreviewModel there.
  static_cast<ReplacePreviewModel*>(model_.get())->Reload();
  if (select >= 0 && select < model_->rowCount()) {
    previewList->setCurrentIndex(model_->index(select, 0));
    previewList->scrollTo(previewList->currentIndex());
  }
  noteLabel->setText(FromUtf8Caption(session_.Note()));
  // The empty style sheet takes the red away again once a pattern works.
  noteLabel->setStyleSheet(session_.PatternFailed() ? QStringLiteral("color:#c00000") : QString());
  // Counts changes, not entries: a list of read-only rows alone leaves both buttons off.
  const bool changes = session_.ChangeCount() > 0;
  replaceButton->setEnabled(changes);
  replaceAllButton->setEnabled(changes);
}

}  // namespace editor
