// How the grid marks a Translated cell that has findings: a coloured dot before
// the text (red for an error, blue for a stale translation, orange for another
// warning, grey for no translation yet)
// and the findings, one a line, as the cell's tooltip. The model asks for them
// through TranslatedCellNote; nothing else of the grid changes.
#pragma once

#include <QString>
#include <QVariant>

#include "editor/checks/finding.h"
#include "editor/checks/row_summary.h"

namespace editor {

// The mark for Qt::DecorationRole, or no value for a row without findings.
QVariant FindingMark(const checks::RowSummary& summary);

// "error: format: ..." one a line; empty for no findings.
QString FindingLines(const checks::Findings& findings);

// The first finding, and how many more there are: for the status bar.
QString FindingSummary(const checks::Findings& findings);

}  // namespace editor
