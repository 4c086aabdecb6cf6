// The preview list of the search-and-replace dialog: one line an entry of a
// ReplaceSession, texts in their plain form (a line break shown as "↵"), what changes
// marked. Entries are read from the session as they are painted, so a preview of a
// million changes costs no more to show than one of ten.
#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <optional>

#include "editor/replace/replace_session.h"

namespace editor {

class ReplacePreviewModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kResFile, kResId, kBefore, kAfter, kProblems, kColumnCount };
  // The text of kBefore and kAfter as rich text, the marked spans highlighted.
  static constexpr int kMarkedRole = Qt::UserRole + 1;

  explicit ReplacePreviewModel(const replace::ReplaceSession& session, QObject* parent = nullptr)
      : QAbstractTableModel(parent), session_(session) {}

  // The session changed: every line is read again.
  void Reload();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kColumnCount; }
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const replace::EntryView& EntryAt(int row) const;

  const replace::ReplaceSession& session_;
  mutable std::optional<std::pair<int, replace::EntryView>> cached_;  // the entry read last
};

// Paints kMarkedRole's rich text in the before and after columns.
class MarkedTextDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace editor
