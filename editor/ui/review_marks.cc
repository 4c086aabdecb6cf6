/*
 * Turns a row's check results into what the window shows: a coloured dot for the grid cell, the
 * findings as lines for tooltips, and a one-line summary for the status bar. Both texts build on
 * Line, so a finding reads the same in either place.
 */
#include "editor/ui/review_marks.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace editor {
namespace {

// The circle is 8 pixels wide, set in by one on a 10 pixel transparent square, which leaves room
// for its smoothed, darker outline.
QIcon Dot(const QColor& colour) {
  QPixmap pixmap(10, 10);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(colour.darker(130));
  painter.setBrush(colour);
  painter.drawEllipse(1, 1, 8, 8);
  return QIcon(pixmap);
}

QString Line(const checks::Finding& finding) {
  return QString::fromUtf8(checks::SeverityName(finding.severity).data()) + QStringLiteral(": ") +
         QString::fromUtf8(checks::KindName(finding.kind).data()) + QStringLiteral(": ") +
         QString::fromUtf8(finding.message.data(), static_cast<qsizetype>(finding.message.size()));
}

}  // namespace

QVariant FindingMark(const checks::RowSummary& summary) {
  // Built at the first call and then shared: a pixmap needs the running GUI application, so these
  // must not become globals built at load time.
  static const QIcon error = Dot(QColor(0xD0, 0x21, 0x21));
  static const QIcon warning = Dot(QColor(0xF0, 0x9A, 0x18));
  static const QIcon untranslated = Dot(QColor(0xA0, 0xA0, 0xA0));
  static const QIcon stale = Dot(QColor(0x2E, 0x86, 0xDE));
  // The order is the priority, since a cell has room for one dot: a row that is stale and also has
  // warnings shows blue, and with an error as well it shows red.
  if (summary.errors) return error;
  if (summary.stale) return stale;
  if (summary.warnings) return warning;
  if (summary.untranslated) return untranslated;
  return QVariant();
}

QString FindingLines(const checks::Findings& findings) {
  QStringList lines;
  for (const checks::Finding& finding : findings) lines << Line(finding);
  return lines.join(QLatin1Char('\n'));
}

QString FindingSummary(const checks::Findings& findings) {
  if (findings.empty()) return QString();
  QString text = Line(findings.front());
  // Three findings give the first one followed by (+2 more).
  if (findings.size() > 1) text += QStringLiteral("  (+%1 more)").arg(findings.size() - 1);
  return text;
}

}  // namespace editor
