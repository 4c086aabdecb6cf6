/*
 * Feeds the preview table from the session and paints the marked cells. data() fetches a row
 * through EntryAt, whose cache of one entry serves the several columns and roles a view asks for
 * in turn. The before and after columns give plain text for display and HTML under kMarkedRole,
 * which MarkedTextDelegate draws over a cell painted without its text. The session must outlive
 * the model, and each change to it needs a Reload, or the view keeps an old row count and entry.
 */
#include "editor/ui/replace_preview_list.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QTextDocument>

#include "editor/ui/qt_text.h"

namespace editor {
namespace {

// Marked() calls this on pieces already cut out: the arrow takes three bytes in UTF-8 where the
// line break takes one, so replacing it earlier would shift the marks.
QString Shown(std::string_view utf8) {
  QString text = FromUtf8Caption(utf8);
  text.replace(QLatin1Char('\n'), QString::fromUtf8("↵"));
  return text;
}

// Marks are byte offsets into the UTF-8 text, in ascending order. For "a cat" with a mark from 2
// to 5, "a " is copied, "cat" highlighted, and the rest is empty. Each piece is escaped after
// cutting, since escaping changes lengths.
QString Marked(const replace::MarkedText& marked) {
  QString html;
  std::size_t at = 0;
  const std::string_view text = marked.text;
  for (const replace::Match& mark : marked.marks) {
    // After a mark ending at 5, one beginning at 4 is skipped: 4 - 5 would wrap round in the
    // unsigned length below.
    if (mark.begin < at || mark.end > text.size()) continue;
    html += Shown(text.substr(at, mark.begin - at)).toHtmlEscaped();
    // An empty span (an insertion) is marked by a thin bar.
    const QString inside = mark.end > mark.begin ? Shown(text.substr(mark.begin, mark.end - mark.begin)).toHtmlEscaped()
                                                 : QStringLiteral("&#8203;|");
    html += QStringLiteral("<span style=\"background-color:#ffd966;color:#000000\">") + inside + QStringLiteral("</span>");
    at = mark.end;
  }
  html += Shown(text.substr(at)).toHtmlEscaped();
  // Without "pre", HTML would fold runs of spaces into one.
  return QStringLiteral("<span style=\"white-space:pre\">") + html + QStringLiteral("</span>");
}

}  // namespace

void ReplacePreviewModel::Reload() {
  beginResetModel();
  // The cache is keyed by row number, and after a change the same row can be another entry.
  cached_.reset();
  endResetModel();
}

int ReplacePreviewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(session_.EntryCount());
}

// The reference holds until another row is asked for or Reload runs.
const replace::EntryView& ReplacePreviewModel::EntryAt(int row) const {
  if (!cached_ || cached_->first != row) cached_.emplace(row, session_.Entry(static_cast<std::size_t>(row)));
  return cached_->second;
}

QVariant ReplacePreviewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const replace::EntryView& entry = EntryAt(index.row());
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      switch (index.column()) {
        case kResFile: return FromUtf8Caption(entry.resFile);
        case kResId: return FromUtf8Caption(entry.resId);
        case kBefore: return Shown(entry.before.text);
        case kAfter: return Shown(entry.after.text);
        case kProblems: return FromUtf8Caption(entry.problems);
      }
      return {};
    case kMarkedRole:
      if (index.column() == kBefore) return Marked(entry.before);
      if (index.column() == kAfter) return Marked(entry.after);
      return {};
    case Qt::ForegroundRole:
      // The first match wins: read-only rows are grey in every column, then the explanation is red
      // if the change cannot be made and amber if it can but has something to report.
      if (!entry.isChange) return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
      if (index.column() == kProblems && !entry.applicable) return QColor(0xc0, 0x00, 0x00);
      if (index.column() == kProblems && !entry.problems.empty()) return QColor(0xb0, 0x60, 0x00);
      return {};
    default:
      return {};
  }
}

QVariant ReplacePreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  static const char* const kCaptions[] = {"ResFile", "ResID", "替换前", "替换后", "说明"};
  return section >= 0 && section < kColumnCount ? FromUtf8Caption(kCaptions[section]) : QVariant();
}

void MarkedTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QVariant marked = index.data(ReplacePreviewModel::kMarkedRole);
  if (!marked.isValid()) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  // The style now draws only background, selection and focus; the document below draws the text.
  cell.text.clear();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
  QTextDocument document;
  document.setDefaultFont(cell.font);
  document.setDocumentMargin(2);
  const QColor text = cell.state & QStyle::State_Selected ? cell.palette.color(QPalette::HighlightedText)
                                                          : index.data(Qt::ForegroundRole).value<QColor>();
  // No colour from the model gives an invalid QColor, and the palette's text colour steps in.
  const QString color = text.isValid() ? text.name() : cell.palette.color(QPalette::Text).name();
  document.setHtml(QStringLiteral("<div style=\"color:%1\">").arg(color) + marked.toString() + QStringLiteral("</div>"));
  painter->save();
  painter->setClipRect(cell.rect);
  // Centres the text: a document 20 high in a cell of 24 starts 2 down. The clip cuts off what is
  // wider or taller than the cell.
  painter->translate(cell.rect.left(), cell.rect.top() + (cell.rect.height() - document.size().height()) / 2);
  document.drawContents(painter);
  painter->restore();
}

}  // namespace editor
