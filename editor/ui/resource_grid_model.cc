/*
 * Shows the open table to Qt views as a four-column item model and turns the table's notifications
 * into model signals. Reads go from a view position through fieldOfColumn_ to the table, without
 * moving it; a write first moves the table to the row and then leaves a pending edit there. rows_
 * and indicatorRow_ are copies of the table's state, so the observer methods must keep them in
 * step, changing rows_ between Qt's begin and end calls. passingOn_ is raised during resets,
 * insertions and removals, so that the grid can tell moves caused by the table from the user's
 * own.
 */
#include "editor/ui/resource_grid_model.h"

#include <QStringList>

#include "editor/ui/qt_text.h"

namespace editor {

ResourceGridModel::ResourceGridModel(TResourceTable& table, const QPalette& palette, QObject* parent)
    : QAbstractTableModel(parent), table_(table), palette_(palette) {
  // The destructor takes this registration back through the same reference, so the table must
  // outlive the model.
  table_.AddObserver(this);
  BindColumns();
}

ResourceGridModel::~ResourceGridModel() { table_.RemoveObserver(this); }

const char* ResourceGridModel::ColumnField(int column) {
  static const char* const kFields[kColumnCount] = {"ResFile", "ResID", "Original", "Translated"};
  return column >= 0 && column < kColumnCount ? kFields[column] : "";
}

// Runs at construction and inside each model reset. A closed table gives no rows, no bound fields
// and no indicator, and a negative row count is taken as 0.
void ResourceGridModel::BindColumns() {
  rows_ = table_.IsOpen() ? std::max(table_.RowCount(), 0) : 0;
  for (int column = 0; column < kColumnCount; ++column) {
    // Cleared before the lookup, so a field missing from the newly opened table does not keep the
    // index it had in the previous one.
    fieldOfColumn_[column].reset();
    if (!table_.IsOpen()) continue;
    // A table file may lack a field: its column then stays empty.
    try {
      fieldOfColumn_[column] = table_.FieldIndex(ColumnField(column));
    } catch (const std::exception&) {
    }
  }
  indicatorRow_ = table_.IsOpen() ? table_.CurrentPosition() : std::nullopt;
}

int ResourceGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int ResourceGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant ResourceGridModel::data(const QModelIndex& index, int role) const {
  // A view may still ask with an index from before rows went away, so the row is checked against
  // the cached count.
  if (!index.isValid() || index.row() >= rows_) return QVariant();
  if (role == Qt::BackgroundRole) {
    // The read-only columns take the palette's button colour; no value for Translated leaves the
    // view its own background.
    return index.column() == kTranslatedColumn ? QVariant() : QVariant(palette_.button());
  }
  if ((role == Qt::ToolTipRole || role == Qt::DecorationRole) && index.column() == kTranslatedColumn) {
    if (!translatedNotes_ || !table_.IsOpen()) return QVariant();
    try {
      return translatedNotes_(static_cast<std::size_t>(index.row()), role);
    } catch (const std::exception&) {
      return QVariant();
    }
  }
  if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
  const auto& field = fieldOfColumn_[index.column()];
  // An unbound column returns an empty string, not an invalid value, for display and edit alike.
  if (!field || !table_.IsOpen()) return QString();
  // Painting must never fail: a row the table no longer has reads as empty.
  try {
    return ToQString(table_.ViewFieldText(static_cast<std::size_t>(index.row()), *field));
  } catch (const std::exception&) {
    return QString();
  }
}

// Joins the cut-off text and the notes with a blank line. When the notes are rich text, the cell
// text is escaped and put inside them: mid(4) drops the notes' own four-character opening marker,
// which is written again in front, so a cell text such as A&B shows literally.
QString ResourceGridModel::CellToolTip(const QModelIndex& index, bool textCutOff) const {
  if (!index.isValid() || index.column() == 0) return QString();
  QStringList parts;
  if (textCutOff) parts << data(index, Qt::DisplayRole).toString();
  if (index.column() == kTranslatedColumn) {
    const QString notes = data(index, Qt::ToolTipRole).toString();
    if (notes.startsWith(QStringLiteral("<qt>"))) {
      return parts.isEmpty() ? notes
                             : QStringLiteral("<qt>") + parts.front().toHtmlEscaped() + QStringLiteral("<br><br>") + notes.mid(4);
    }
    if (!notes.isEmpty()) parts << notes;
  }
  return parts.join(QStringLiteral("\n\n"));
}

QVariant ResourceGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Horizontal) return QString::fromLatin1(ColumnField(section));
  // Rows other than the current one get an empty header; the current one shows its edit state, or
  // a triangle when it is only being browsed.
  if (!indicatorRow_ || static_cast<std::size_t>(section) != *indicatorRow_) return QString();
  switch (table_.State()) {
    case RowState::Edit:
      return QStringLiteral("I");
    case RowState::Insert:
      return QStringLiteral("*");
    case RowState::Browse:
      break;
  }
  return QString::fromUtf8("\u25B6");
}

Qt::ItemFlags ResourceGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (index.column() == kTranslatedColumn && fieldOfColumn_[kTranslatedColumn]) flags |= Qt::ItemIsEditable;
  return flags;
}

bool ResourceGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.column() != kTranslatedColumn) return false;
  const auto row = static_cast<std::size_t>(index.row());
  // The edit calls below act on the table's current row, so the move must come first. If it
  // throws, no edit has begun.
  if (table_.CurrentPosition() != row) table_.MoveToPosition(row);
  const text::Text text = FromQString(value.toString());
  // Closing an editor without a change must not turn a browsed row into a pending edit. Once the
  // row is being edited or inserted, even an equal text is assigned.
  if (text == table_.FieldText(ColumnField(kTranslatedColumn)) && table_.State() == RowState::Browse) return true;
  table_.BeginEdit();
  table_.SetFieldText(ColumnField(kTranslatedColumn), text);
  RowChanged(row);
  return true;
}

namespace {

// Counts instead of setting a flag, so nested notifications keep the mark until the outermost
// ends, and an exception still lowers it.
class PassingOn {
 public:
  explicit PassingOn(int& depth) : depth_(depth) { ++depth_; }
  ~PassingOn() { --depth_; }

 private:
  int& depth_;
};

}  // namespace

// The binding is renewed between begin and end, so views never see the new columns with the old
// row count. The grid is told of the current row while the guard still lives, so it follows the
// table and does not move it.
void ResourceGridModel::ViewReset() {
  PassingOn passing(passingOn_);
  beginResetModel();
  BindColumns();
  endResetModel();
  emit tableCurrentRowChanged();
}

void ResourceGridModel::RowChanged(std::size_t position) {
  const int row = static_cast<int>(position);
  if (row >= rows_) return;
  // The whole row is reported, and its header too, because an edit changes the indicator from the
  // triangle to I.
  emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
  emit headerDataChanged(Qt::Vertical, row, row);
}

void ResourceGridModel::RowInserted(std::size_t position) {
  PassingOn passing(passingOn_);
  const int row = static_cast<int>(position);
  beginInsertRows(QModelIndex(), row, row);
  ++rows_;
  endInsertRows();
}

void ResourceGridModel::RowRemoved(std::size_t position) {
  const int row = static_cast<int>(position);
  if (row >= rows_) return;
  PassingOn passing(passingOn_);
  beginRemoveRows(QModelIndex(), row, row);
  --rows_;
  endRemoveRows();
}

void ResourceGridModel::CurrentRowChanged() {
  // Both the row left and the row reached need their header redrawn. When only the state changed
  // they are the same row, which is then redrawn with its new sign. The old row may lie past the
  // end after a removal, hence the range check.
  std::optional<std::size_t> before = indicatorRow_;
  indicatorRow_ = table_.CurrentPosition();
  for (const auto& row : {before, indicatorRow_}) {
    if (row && static_cast<int>(*row) < rows_) {
      emit headerDataChanged(Qt::Vertical, static_cast<int>(*row), static_cast<int>(*row));
    }
  }
  emit tableCurrentRowChanged();
}

}  // namespace editor
