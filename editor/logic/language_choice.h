// A language name as the user gives it in a language box: it stands for a language
// only when it names one of the catalogue's languages as a whole, regardless of
// letter case. A name holding a control character (a pasted line break, a tab)
// never does: it would break the settings file that records the choice.
#pragma once

#include <string>
#include <string_view>

#include "text/text_list.h"

namespace editor {

// True when `name` holds a byte below 0x20 or the byte 0x7F.
bool HoldsControlCharacter(std::string_view name);

struct LanguageChoice {
  int index = -1;       // among the names; -1 when refused
  std::string refusal;  // why not, for the status bar; empty when chosen
};

// The entry of `names` that `typed` names, or the refusal:
//   "Frnch" names no language of the list; nothing imported
//   A language name cannot hold a line break or another control character; nothing imported
LanguageChoice ChooseLanguage(const text::TextList& names, std::string_view typed);

}  // namespace editor
