/*
 * Turns a typed name into its index in a list of names, or into a refusal text, testing for
 * control characters before the lookup.
 */
#include "editor/logic/language_choice.h"

#include <algorithm>

#include "editor/logic/settings_file.h"

namespace editor {

bool HoldsControlCharacter(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20 without
    // the cast.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

LanguageChoice ChooseLanguage(const text::TextList& names, std::string_view typed) {
  LanguageChoice choice;
  if (HoldsControlCharacter(typed)) {
    choice.refusal = "A language name cannot hold a line break or another control character; nothing imported";
    return choice;
  }
  choice.index = FindLanguage(names, text::Text(typed));
  if (choice.index < 0) choice.refusal = "\"" + std::string(typed) + "\" names no language of the list; nothing imported";
  return choice;
}

}  // namespace editor
