/*
 * Turns matches of the translation memory into HTML and shows them in a read-only text box. Show
 * joins one paragraph per match from SuggestionHtml, and both it and ShowNote replace whatever
 * stood there before. Stored texts, origins and notes are escaped on their way in, so markup in
 * them appears as text.
 */
#include "editor/ui/suggestion_list.h"

#include "editor/plain_text/plain_text.h"

namespace editor {
namespace {

// A stored text as the list shows it: plain, line breaks as a mark, escaped.
QString Shown(std::string_view stored) {
  QString plain = QString::fromStdString(plain_text::ToPlain(stored).text).toHtmlEscaped();
  plain.replace(QLatin1Char('\n'), QStringLiteral("\u21B5"));
  return plain;
}

// `stored` with the byte spans `marked` highlighted.
QString Highlighted(const std::string& stored, const std::vector<memory::Span>& marked) {
  // The spans count bytes of the stored text, so it is cut first and each piece made plain and
  // escaped afterwards. With "Open file" and the span 5 to 9, "Open " stays as it is and "file" is
  // coloured.
  QString html;
  std::uint32_t at = 0;
  for (const memory::Span& span : marked) {
    // Spans must come in ascending order; one that overlaps the last, runs past the end or is
    // reversed is skipped, which keeps every substr within the text.
    if (span.begin < at || span.end > stored.size() || span.end < span.begin) continue;
    html += Shown(std::string_view(stored).substr(at, span.begin - at));
    html += QStringLiteral("<span style=\"background-color:#ffd966\">") +
            Shown(std::string_view(stored).substr(span.begin, span.end - span.begin)) + QStringLiteral("</span>");
    at = span.end;
  }
  return html + Shown(std::string_view(stored).substr(at));
}

QString OriginText(const memory::Suggestion& suggestion) {
  if (suggestion.origins.empty()) return {};
  const memory::Origin& first = suggestion.origins.front();
  // The first origin stands for all: three origins starting with 101 in app.rc give "app.rc/101
  // +2".
  QString text = QString::fromStdString(first.resId.empty() ? first.file : first.file + "/" + first.resId);
  if (suggestion.origins.size() > 1) text += QStringLiteral(" +%1").arg(suggestion.origins.size() - 1);
  return text.toHtmlEscaped();
}

}  // namespace

SuggestionList::SuggestionList(QWidget* parent) : QTextEdit(parent) {
  setObjectName(QStringLiteral("paneSuggestions"));
  setReadOnly(true);
  setTabChangesFocus(true);
  // Read by a click; Tab goes from the grid to the translation, not here.
  setFocusPolicy(Qt::ClickFocus);
  setLineWrapMode(QTextEdit::WidgetWidth);
}

QString SuggestionHtml(int number, const memory::Suggestion& suggestion) {
  QString kind;
  if (suggestion.kind == memory::MatchKind::Exact) kind = QStringLiteral(" exact");
  // Comes second so that "adapted" wins over "exact" when both hold.
  if (suggestion.Adapted()) kind = QStringLiteral(" <i>adapted</i>");
  // The four texts go in with a single arg call, which fills %3 to %6 in one pass. Chained calls
  // would take a "%1" inside a translation for a place to fill.
  return QStringLiteral("<p style=\"margin:0 0 4px 0\"><b>Ctrl+%1</b> %2 % %3 &nbsp;%4<br>\u2192 %5 "
                        "<span style=\"color:#707070\">(%6)</span></p>")
      .arg(number)
      .arg(suggestion.percent)
      .arg(kind, Highlighted(suggestion.original, suggestion.differingInOriginal), Shown(suggestion.translation),
           OriginText(suggestion));
}

void SuggestionList::Show(const std::vector<memory::Suggestion>& suggestions) {
  if (suggestions.empty()) {
    ShowNote(QStringLiteral("No suggestions from the memory"));
    return;
  }
  QString html;
  // Numbered from 1 in the order given, which must match the order in which the keys pick
  // suggestions.
  for (std::size_t k = 0; k < suggestions.size(); ++k) html += SuggestionHtml(static_cast<int>(k) + 1, suggestions[k]);
  setHtml(html);
}

void SuggestionList::ShowNote(const QString& note) {
  setHtml(QStringLiteral("<p style=\"color:#707070\">") + note.toHtmlEscaped() + QStringLiteral("</p>"));
}

}  // namespace editor
