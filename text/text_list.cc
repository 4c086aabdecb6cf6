#include "text/text_list.h"

#include <locale.h>
#include <wctype.h>

#include "platform/files.h"

namespace text {
namespace {

// Unicode letter case rules, whatever the C library's current locale: the C locale
// would fold ASCII letters only.
locale_t CaseLocale() {
  static locale_t locale = [] {
    locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return made ? made : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  }();
  return locale;
}

// Letter case folded character by character.
std::u16string Folded(std::string_view text) {
  std::u16string chars = ToUtf16(text);
  for (char16_t& c : chars) c = static_cast<char16_t>(towlower_l(static_cast<wint_t>(c), CaseLocale()));
  return chars;
}

}  // namespace

TextList SplitLines(std::string_view bytes) {
  TextList lines;
  ForEachLine(bytes, [&lines](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

Text JoinLines(const TextList& lines) {
  std::size_t size = 0;
  for (const Text& line : lines) size += line.size() + 2;
  Text joined;
  joined.reserve(size);
  for (const Text& line : lines) {
    joined += line;
    joined += "\r\n";
  }
  return joined;
}

TextList LoadTextList(const std::string& path) { return SplitLines(platform::ReadWholeFile(path)); }

Text ValueOfName(const TextList& lines, std::string_view name) {
  const std::u16string wanted = Folded(name);
  for (const Text& line : lines) {
    std::size_t equals = line.find('=');
    if (equals == Text::npos) continue;
    if (Folded(std::string_view(line).substr(0, equals)) == wanted) return line.substr(equals + 1);
  }
  return Text();
}

}  // namespace text
