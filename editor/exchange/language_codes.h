// Language codes for the catalogue's language names, as PO headers ("zh_CN") and
// XLIFF attributes ("zh-CN") want them.
#pragma once

#include <string>
#include <string_view>

namespace editor::exchange {

// The POSIX locale form ("de", "pt_BR", "zh_CN") of a catalogue language; empty for
// a name the catalogue does not hold. Letter case of the name counts as the
// catalogue's lookup counts it (ignored).
std::string LanguageCode(std::string_view languageName);

// The same with "-" between language and region, for XLIFF ("pt-BR").
std::string XmlLanguageCode(std::string_view languageName);

// The catalogue language a code names ("en" English, "zh-CN" and "zh_CN" Chinese,
// "x-Name" the private-use tag of a language outside the catalogue: Name; a region
// the catalogue lacks counts as its language: "en-US" English); empty when none does.
std::string LanguageNameOfCode(std::string_view code);

// True unless both are known and name different languages: "de_DE", "de-CH" and
// "de" all match German; an empty code or an unknown name matches anything.
bool CodeFitsLanguage(std::string_view code, std::string_view languageName);

}  // namespace editor::exchange
