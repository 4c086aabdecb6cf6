/*
 * Loads the resource files of two languages into one in-memory table and tells where in those
 * files a string stands. The constructor does the loading in a fixed order: it checks the file
 * types of both languages, imports each into its own column, reads the files again for line
 * numbers, and loads the translated language's source record last. Lookups by file and id then use
 * the kept line indexes, so a reported line is the one the string had at construction, even if the
 * files are rewritten afterwards.
 */
#include "parlivo-cli/language_pair.h"

#include <sys/stat.h>

#include "editor/logic/catalogues.h"
#include "editor/logic/resource_import.h"
#include "editor/source_record/source_record_file.h"
#include "platform/failures.h"
#include "platform/files.h"

namespace cli {

namespace {

// A resource file that is there but no regular file (a FIFO, a device, a link to
// one) would block the reading or never end it: it is refused before anything is
// read. A missing file is left to the import, which names it.
void RequireRegularFiles(const std::string& dirPrefix, const std::string& language) {
  if (!editor::IsPlainPathPart(language)) return;  // the import refuses it by name
  for (std::string_view file : editor::ResourceFiles) {
    const std::string path = editor::ResourceFilePath(dirPrefix, language, file);
    struct stat info {};
    // stat follows links, so a link is judged by its target. A path that cannot be examined and a
    // folder both pass here.
    if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) continue;
    throw platform::EFOpenError("Cannot open file \"" + platform::AbsolutePath(path) + "\". Not a regular file");
  }
}

}  // namespace

LanguagePair::LanguagePair(std::string dirPrefix, std::string original, std::string translated)
    : dirPrefix_(std::move(dirPrefix)), original_(std::move(original)), translated_(std::move(translated)) {
  RequireRegularFiles(dirPrefix_, original_);
  RequireRegularFiles(dirPrefix_, translated_);
  table_.CreateEmpty();
  editor::ImportLanguage(table_, dirPrefix_, original_, "Original");
  editor::ImportLanguage(table_, dirPrefix_, translated_, "Translated");
  table_.SetIndexFieldNames("ResFile;ResId");
  // IndexLines asks the table for the width of ResID, so the table's fields must exist by now.
  originalLines_ = IndexLines(original_);
  translatedLines_ = IndexLines(translated_);
  sources_ = std::make_shared<editor::sources::RowRecord>(
      table_, editor::sources::LoadSourceRecord(editor::sources::SourceRecordPath(dirPrefix_, translated_)));
}

std::string LanguagePair::PathOf(std::string_view language, std::string_view resourceFile) const {
  return editor::ResourceFilePath(dirPrefix_, language, resourceFile);
}

LanguagePair::LineIndex LanguagePair::IndexLines(const std::string& language) const {
  const std::size_t idWidth = table_.FieldWidth(table_.FieldIndex("ResID"));
  LineIndex index;
  for (std::string_view file : editor::ResourceFiles) {
    index.emplace(file, editor::LinesOfIds(editor::ReadStringLines(PathOf(language, file)), idWidth));
  }
  return index;
}

LanguagePair::Place LanguagePair::PlaceOf(std::string_view resourceFile, std::string_view id) const {
  if (std::size_t line = LineIn(translatedLines_, resourceFile, id)) return {PathOf(translated_, resourceFile), line};
  if (std::size_t line = LineIn(originalLines_, resourceFile, id)) return {PathOf(original_, resourceFile), line};
  return {PathOf(translated_, resourceFile), 0};
}

std::size_t LanguagePair::LineIn(const LineIndex& index, std::string_view resourceFile, std::string_view id) {
  const auto inFile = index.find(resourceFile);
  if (inFile == index.end()) return 0;
  const auto found = inFile->second.find(id);
  return found == inFile->second.end() ? 0 : static_cast<std::size_t>(found->second);
}

}  // namespace cli
