// Merging a translation file into a language's resource files: every translation
// goes into the Translated text of its string, found by (ResFile, ResID), and the
// language's files are written again exactly as Save writes them. Strings the file
// does not hold stay as they are; a text that did not change (references decoded)
// stays byte for byte as it was written.
//
// An entry is left out, with a finding, when
//   its key is not among the language's strings          error   unknown-string
//   an earlier entry already translated the same string  error   duplicate
//   its translation does not fit the code page or field  error   code-page, too-long
//   it is fuzzy and fuzzy entries are not asked for      warning fuzzy
//   it has plural forms                                   warning plural
// Entries without a translation are left out silently: they carry nothing.
//
// A string is found by the key the entry names; when that names none of the
// language's strings (a converter dropped the msgctxt), by the entry's reference,
// if it names a line of a resource file ("English/vltrcClass.XML:12") whose text
// is the entry's source text, or if it is a bare identifier ("clsBand", as xliff2po
// writes a unit's id) that one of the language's four files holds and no other.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editor/exchange/finding.h"
#include "editor/exchange/translation_file.h"
#include "editor/table/resource_table.h"

namespace editor::exchange {

struct MergeOptions {
  bool fuzzy = false;   // take fuzzy translations too
  bool dryRun = false;  // find and report everything, write nothing
  // Add a string the language's files lack when the entry names one of the four
  // resource files and an identifier, as Save adds the original's strings
  // (pretranslate fills strings of the original that the translation lacks).
  bool addMissing = false;
};

struct MergedString {
  std::string resFile;  // UTF-8
  std::string resId;
};

struct MergeResult {
  std::vector<Finding> findings;  // in file order
  std::vector<MergedString> changed;
  int unchanged = 0;       // translations equal to what the files hold
  int untranslated = 0;    // entries without a translation
  bool written = false;    // whether the resource files were written
};

// Reads the language's resource files from `appDir` (ends with "/") into `table`
// (created afresh), merges `file` and, when anything changed and not `dryRun`,
// writes the language's files through the export. Everything is read and checked
// before the first file is written.
//
// Fails, with no file touched, when the file states another target language
// (ETranslationFileError), the language's files cannot be read (EFOpenError), a
// string the file does not change would not be written back as it stands (a
// character the code page lacks, a text longer than its field: EConvertError "path:
// line: ..."), or one of the files or their folder may not be written
// (EFCreateError); a write that fails all the same fails as ExportLanguage fails.
MergeResult MergeTranslationFile(TResourceTable& table, std::string_view appDir, std::string_view language,
                                 const TranslationFile& file, const MergeOptions& options);

}  // namespace editor::exchange
