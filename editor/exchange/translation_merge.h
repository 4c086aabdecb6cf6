// Merging a translation file into a language's resource files: every translation
// goes into the Translated text of its string, found by (ResFile, ResID), and the
// language's files are written again exactly as Save writes them. Strings the file
// does not hold stay as they are; a text that did not change (references decoded)
// stays byte for byte as it was written.
//
// An entry whose string the language lacks but the original language holds (the
// export offers such strings as "Not in German yet") adds the string to the
// language's file of the same name, in the place Save gives it (key order).
//
// An entry is left out, with a finding, when
//   its key is among neither language's strings         error   unknown-string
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
// Only when neither leads to a string of the language are the original's strings
// looked at, the same way.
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
  // The original language, whose strings the file may add; empty: none is added.
  std::string original;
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
  std::vector<MergedString> changed;  // the strings added among them
  // The strings whose entries carry a translation that is not fuzzy (changed or
  // not): reviewed against the present source, so no longer stale.
  std::vector<MergedString> reviewed;
  int added = 0;           // strings of the original the language did not have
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
// (ETranslationFileError), the language's or the original's files cannot be read
// (EFOpenError), a
// string the file does not change would not be written back as it stands (a
// character the code page lacks, a text longer than its field: EConvertError "path:
// line: ..."), or one of the files or their folder may not be written
// (EFCreateError); a write that fails all the same fails as ExportLanguage fails.
MergeResult MergeTranslationFile(TResourceTable& table, std::string_view appDir, std::string_view language,
                                 const TranslationFile& file, const MergeOptions& options);

}  // namespace editor::exchange
