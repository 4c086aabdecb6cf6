// Import: one language's resource files merged into one column of the working table,
// by the key (ResFile, ResID). A string already in the table gets its column
// overwritten, any other becomes a new row; nothing is ever deleted.
//
// Each file is read once and split where it lies (resource_file_reader.h), and its
// strings are merged into the table in one step (TResourceTable::MergeColumn), with
// the outcome of looking each string up and posting it on its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

class TResourceTable;

// What an import has to tell about one file; nothing when all is ordinary.
struct FileImportNote {
  std::string file;            // the resource file name, "vltrcClass"
  std::string markedEncoding;  // "UTF-16LE", ... when a mark said so
  std::string codePage;        // the code page the Resources tag names
  std::size_t readInCodePage = 0;
  std::size_t dropped = 0;
  // Texts and identifiers longer than their field, which the table holds cut at
  // its width (Save writes them so), with the identifiers of the first few.
  struct Cut {
    std::size_t count = 0;
    std::size_t width = 0;
    std::vector<std::string> ids;
  };
  Cut textsCut, idsCut;
  bool Empty() const {
    return markedEncoding.empty() && readInCodePage == 0 && dropped == 0 && textsCut.count == 0 && idsCut.count == 0;
  }
};

struct ImportReport {
  bool columnEmptied = false;
  std::size_t filesMerged = 0;
  std::vector<FileImportNote> notes;  // only files with something to tell
  // One line for the status bar, empty when there is nothing to tell:
  //   vltrcClass: read as UTF-16LE, saved as UTF-8; vltrcInsp: 10 texts not UTF-8, read as code page 1252
  //   vltrcDesgn: 2 texts longer than the field's 250 bytes, cut (dsgHint, dsgNote)
  std::string StatusText() const;
};

// Imports one resource file into `column` ("Original" or "Translated").
//
// The file's own form decides how it is read (see resource_file_reader.h). Scanning
// starts after the first line that contains "Resources". The table's filter is
// switched off first. A missing file fails with EFOpenError.
void LoadResourceFile(TResourceTable& table, const std::string& path, std::string_view resourceFile,
                      std::string_view column);
// The same, telling what there is to tell of the file.
FileImportNote LoadResourceFileNoted(TResourceTable& table, const std::string& path, std::string_view resourceFile,
                                     std::string_view column);

struct ImportOptions {
  // Empty the column before the first file's strings go in, so that strings the
  // language lacks read as untranslated instead of keeping another language's text.
  // Nothing is emptied when the first file cannot be read.
  bool emptyColumnFirst = false;
};

// Imports the four resource files of `language` (found beside the program in
// `appDir`) into `column`, in catalogue order, with the table's views suspended
// and resumed again whether the import succeeds or fails. A name that is no plain
// folder name (empty, ".", "..", holding "/") fails with EFOpenError before any
// file is read. The files are read ahead on other threads while earlier ones are
// merged; a failure to read one leaves the files before it imported and those
// after it not.
void ImportLanguage(TResourceTable& table, std::string_view appDir, std::string_view language, std::string_view column);
// The same with options; `report` is filled as the import goes, so that after a
// failure it tells what was done before it.
void ImportLanguage(TResourceTable& table, std::string_view appDir, std::string_view language, std::string_view column,
                    const ImportOptions& options, ImportReport& report);

}  // namespace editor
