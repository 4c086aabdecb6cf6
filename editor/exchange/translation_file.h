// A translation file read back: the strings an XLIFF or PO file carries, with the
// keys and references it names, before anything is merged.
#pragma once

#include <string>
#include <vector>

namespace editor::exchange {

enum class ExchangeFormat { Xliff, Po };

struct ImportedString {
  // The key the entry names (msgctxt "ResFile/ResID", or the XLIFF file's original
  // and the unit's resname or id), UTF-8; resFile empty when it names none.
  std::string resFile;
  std::string resId;
  // A reference to the string's line in a resource file ("English/vltrcClass.XML",
  // 12), relative to the folder of the language folders; empty / 0 when none.
  std::string referenceFile;
  int referenceLine = 0;
  std::string source;  // plain UTF-8
  std::string target;  // plain UTF-8; empty: untranslated
  bool fuzzy = false;    // a translation still to be reviewed
  bool plural = false;   // a message with plural forms (no place in a resource file)
  int line = 0;          // where the entry starts in the translation file, 0 unknown
};

struct TranslationFile {
  std::string path;
  ExchangeFormat format = ExchangeFormat::Po;
  // The target language as the file states it: a code ("de", "zh-CN") and, in files
  // this program wrote, the language's name; either may be empty.
  std::string languageCode;
  std::string languageName;
  int languageLine = 0;  // where the file states it
  // The source language the same way (XLIFF source-language, the PO header of
  // files this program wrote).
  std::string sourceLanguageCode;
  std::string sourceLanguageName;
  std::vector<ImportedString> strings;  // in file order, obsolete entries left out
};

}  // namespace editor::exchange
