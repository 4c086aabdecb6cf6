/*
 * Translates the catalogue's language names into POSIX locale codes and back through one constant
 * table, and tests whether a code and a name share a language. Lookups walk the table from its
 * front and ignore ASCII letter case; a miss gives an empty string, not an error, which
 * CodeFitsLanguage then counts as a match.
 */
#include "editor/exchange/language_codes.h"

#include <array>
#include <utility>


namespace editor::exchange {
namespace {

// The catalogue's 32 languages. Chinese is the simplified script of code page 936,
// Taiwan the traditional one of 950; Brazil and Swiss name their regions.
constexpr std::array<std::pair<std::string_view, std::string_view>, 32> kCodes = {{
    {"Arabic", "ar"},   {"Brazil", "pt_BR"},  {"Bulgarian", "bg"}, {"Catalon", "ca"},     {"Chinese", "zh_CN"},
    {"Croatian", "hr"}, {"Czech", "cs"},      {"Danish", "da"},    {"Dutch", "nl"},       {"English", "en"},
    {"Farsi", "fa"},    {"French", "fr"},     {"German", "de"},    {"Greek", "el"},       {"Hungarian", "hu"},
    {"Indonesian", "id"}, {"Italian", "it"},  {"Japanese", "ja"},  {"Latvian", "lv"},     {"Polish", "pl"},
    {"Portuguese", "pt"}, {"Romanian", "ro"}, {"Russian", "ru"},   {"Serbian", "sr"},     {"Slovak", "sk"},
    {"Slovene", "sl"},  {"Spanish", "es"},    {"Swedish", "sv"},   {"Swiss", "de_CH"},    {"Taiwan", "zh_TW"},
    {"Turkish", "tr"},  {"Ukrainian", "uk"},
}};

// Lower-cased text before the first separator: "pt_BR.UTF-8" gives "pt". A code that opens with a
// separator gives an empty string.
std::string PrimaryPart(std::string_view code) {
  std::string primary;
  for (char c : code) {
    if (c == '_' || c == '-' || c == '.' || c == '@') break;
    primary += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return primary;
}

}  // namespace

std::string LanguageCode(std::string_view languageName) {
  for (const auto& [name, code] : kCodes) {
    // PrimaryPart serves as the case folding here. It would also cut "German_AT" to "german", so
    // the sizes must agree too.
    if (PrimaryPart(name) == PrimaryPart(languageName) && name.size() == languageName.size()) {
      return std::string(code);
    }
  }
  return std::string();
}

std::string XmlLanguageCode(std::string_view languageName) {
  std::string code = LanguageCode(languageName);
  for (char& c : code) {
    if (c == '_') c = '-';
  }
  return code;
}

std::string LanguageNameOfCode(std::string_view code) {
  if (code.starts_with("x-") && code.size() > 2) return std::string(code.substr(2));
  std::string wanted(code);
  for (char& c : wanted) {
    if (c == '-') c = '_';
  }
  for (const auto& [name, own] : kCodes) {
    // The size test comes first because std::equal reads as many bytes of `wanted` as `own` has.
    // "ZH-tw" arrives as "ZH_tw" and finds Taiwan.
    if (own.size() == wanted.size() && PrimaryPart(own) == PrimaryPart(wanted) &&
        std::equal(own.begin(), own.end(), wanted.begin(),
                   [](char a, char b) { return (a | 0x20) == (b | 0x20) || a == b; })) {
      return std::string(name);
    }
  }
  // A region the catalogue does not list: the language without one ("en-US": English).
  const std::string primary = PrimaryPart(wanted);
  // Only entries without a region can match: "de_AT" ends at German, while "zh_HK" finds nothing.
  for (const auto& [name, own] : kCodes) {
    if (own == primary) return std::string(name);
  }
  return std::string();
}

bool CodeFitsLanguage(std::string_view code, std::string_view languageName) {
  const std::string own = LanguageCode(languageName);
  if (code.empty() || own.empty()) return true;
  const std::string theirs = PrimaryPart(code);
  if (theirs.empty()) return true;
  // Regions are left out on purpose, so "pt_PT" fits Brazil.
  return theirs == PrimaryPart(own);
}

}  // namespace editor::exchange
