// The grid's model: the working table's view as four columns (ResFile, ResID,
// Original, Translated), read at any position without moving the table, with the
// indicator column (the vertical header) marking the current row. Edits of a
// Translated cell become the current row's pending edit. The model follows the
// table's change notifications; nothing reaches it while the table's views are
// suspended, and it redisplays once when they resume.
#pragma once

#include <QAbstractTableModel>
#include <QPalette>
#include <array>
#include <functional>
#include <optional>

#include "editor/table/resource_table.h"

namespace editor {

class ResourceGridModel : public QAbstractTableModel, public TableViewObserver {
  Q_OBJECT

 public:
  static constexpr int kTranslatedColumn = 3;
  static constexpr int kColumnCount = 4;

  ResourceGridModel(TResourceTable& table, const QPalette& palette, QObject* parent = nullptr);
  ~ResourceGridModel() override;

  // The field name a column is bound to.
  static const char* ColumnField(int column);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Makes the row current if it is not, then assigns Translated as a pending edit.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // The tooltip of a cell: its whole text when the view shows it cut off (ResID,
  // Original and Translated; ResFile's names always fit), then, for Translated, the
  // notes set below (the row's findings); empty when there is neither. Notes in rich
  // text ("<qt>...") make the whole tooltip rich text. The grid asks this one place.
  QString CellToolTip(const QModelIndex& index, bool textCutOff) const;

  // What the Translated cells show beside their text (Qt::ToolTipRole,
  // Qt::DecorationRole), asked by view position; no value when not set.
  using CellNotes = std::function<QVariant(std::size_t position, int role)>;
  void SetTranslatedCellNotes(CellNotes notes) { translatedNotes_ = std::move(notes); }
  const CellNotes& TranslatedCellNotes() const { return translatedNotes_; }

  // True while the model passes a change of the table on to its views: moves the
  // views make then follow the table and must not move it.
  bool PassingOnTableChange() const { return passingOn_ > 0; }

  // TableViewObserver
  void ViewReset() override;
  void RowChanged(std::size_t position) override;
  void RowInserted(std::size_t position) override;
  void RowRemoved(std::size_t position) override;
  void CurrentRowChanged() override;

 signals:
  // The table's current row moved (or its state changed); the grid follows it.
  void tableCurrentRowChanged();

 private:
  void BindColumns();

  TResourceTable& table_;
  QPalette palette_;
  int rows_ = 0;
  std::array<std::optional<std::size_t>, kColumnCount> fieldOfColumn_{};
  std::optional<std::size_t> indicatorRow_;
  int passingOn_ = 0;
  CellNotes translatedNotes_;
};

}  // namespace editor
