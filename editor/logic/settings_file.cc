/*
 * Reads and writes the pair of chosen languages as name=value lines, and finds a language's place
 * in a list.
 */
#include "editor/logic/settings_file.h"

#include "editor/logic/language_choice.h"
#include "platform/files.h"
#include "text/case_fold.h"

namespace editor {

std::optional<LanguagePair> ReadSettingsFile(const std::string& path) {
  if (!platform::FileExists(path)) return std::nullopt;
  text::TextList lines = text::LoadTextList(path);
  return LanguagePair{text::ValueOfName(lines, "Original"), text::ValueOfName(lines, "Translated")};
}

void WriteSettingsFile(const std::string& path, const LanguagePair& pair) {
  // Only the offending name is blanked; the other one is still written.
  auto value = [](const text::Text& name) { return HoldsControlCharacter(name) ? text::Text() : name; };
  platform::ReplaceFileAtomically(
      path, text::JoinLines({"Original=" + value(pair.original), "Translated=" + value(pair.translated)}));
}

int FindLanguage(const text::TextList& names, const text::Text& value) {
  // An empty value means no choice, so it must not match an empty entry in `names`.
  if (value.empty()) return -1;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (text::SameTextIgnoringCase(names[i], value)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace editor
