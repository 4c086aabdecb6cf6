/*
 * Folds letters to lower case one 16-bit unit at a time, using a locale of its own that is created
 * on first use and then kept. Byte text is first converted from the process's code page.
 */
#include "text/case_fold.h"

#include <locale.h>
#include <wctype.h>

#include "text/code_page.h"

namespace text {
namespace {

// The C locale would fold ASCII letters only; C.UTF-8 carries the Unicode tables.
locale_t CaseLocale() {
  static locale_t locale = [] {
    locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return made ? made : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  }();
  return locale;
}

}  // namespace

char16_t FoldCase(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  // Half of a surrogate pair has no case of its own, so letters beyond U+FFFF stay as they are.
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  return static_cast<char16_t>(towlower_l(static_cast<wint_t>(c), CaseLocale()));
}

std::u16string FoldCase(std::string_view text) {
  std::u16string chars = ToUtf16(text);
  for (char16_t& c : chars) c = FoldCase(c);
  return chars;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a == b) return true;
  return FoldCase(a) == FoldCase(b);
}

}  // namespace text
