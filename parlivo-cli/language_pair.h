// The two languages a sub-command works on, read as the editor reads them: the
// original language's four resource files imported into Original and the
// translated language's into Translated of one working table, through the
// editor's own import. Beside the table, where each string stands in its file,
// for messages that editors and CI can jump to.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "editor/logic/resource_string_lines.h"
#include "editor/source_record/row_record.h"
#include "editor/table/resource_table.h"

namespace cli {

class LanguagePair {
 public:
  // Imports both languages from the language folders under `dirPrefix` ("" for the
  // current folder, else a folder ending with "/"). A language that is no plain
  // folder name, a resource file that is missing, or one that is no regular file
  // (a FIFO, a device), fails with EFOpenError.
  LanguagePair(std::string dirPrefix, std::string original, std::string translated);
  LanguagePair(const LanguagePair&) = delete;
  LanguagePair& operator=(const LanguagePair&) = delete;

  editor::TResourceTable& Table() { return table_; }
  // What each translation was made against, from the translated language's record
  // (a damaged record fails with ESourceRecordError naming its place).
  std::shared_ptr<editor::sources::RowRecord> Sources() { return sources_; }
  const std::string& Original() const { return original_; }
  const std::string& Translated() const { return translated_; }

  // The path of a language's resource file as messages show it:
  // "<dir>/Chinese/vltrcDesgn.XML".
  std::string PathOf(std::string_view language, std::string_view resourceFile) const;

  // Where a finding on the string (resourceFile, id) points: the line of the
  // string in the translated language's file, or in the original language's when
  // the translation has none. The line is 1-based; 0 when neither file has it.
  struct Place {
    std::string path;
    std::size_t line = 0;
  };
  Place PlaceOf(std::string_view resourceFile, std::string_view id) const;

 private:
  // Resource file -> the lines of its identifiers, cut as the table cuts them.
  using LineIndex = std::map<std::string, editor::IdLines, std::less<>>;
  LineIndex IndexLines(const std::string& language) const;
  // The 1-based line, 0 when the index has none.
  static std::size_t LineIn(const LineIndex& index, std::string_view resourceFile, std::string_view id);

  std::string dirPrefix_;
  std::string original_;
  std::string translated_;
  editor::TResourceTable table_;
  LineIndex originalLines_;
  LineIndex translatedLines_;
  std::shared_ptr<editor::sources::RowRecord> sources_;
};

}  // namespace cli
