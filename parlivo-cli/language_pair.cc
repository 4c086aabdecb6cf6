#include "parlivo-cli/language_pair.h"

#include <sys/stat.h>

#include "editor/logic/catalogues.h"
#include "editor/logic/resource_import.h"
#include "editor/logic/resource_line.h"
#include "platform/failures.h"
#include "platform/files.h"
#include "text/text_list.h"
#include "text/utf8.h"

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
  IndexLines(original_, originalLines_);
  IndexLines(translated_, translatedLines_);
}

std::string LanguagePair::PathOf(std::string_view language, std::string_view resourceFile) const {
  return editor::ResourceFilePath(dirPrefix_, language, resourceFile);
}

// The lines are found the way the import finds strings: after the first line that
// holds "Resources", by the text between the first two quotes; a later line with
// the same identifier wins, as it overwrites the earlier one in the table.
void LanguagePair::IndexLines(const std::string& language, LineIndex& index) const {
  const std::size_t idWidth = table_.FieldWidth(table_.FieldIndex("ResID"));
  for (std::string_view file : editor::ResourceFiles) {
    const std::string path = PathOf(language, file);
    if (!platform::FileExists(path)) continue;
    const text::TextList lines = text::LoadTextList(path);
    std::size_t start = 0;
    while (start < lines.size() && lines[start].find("Resources") == text::Text::npos) ++start;
    text::Text id, value;
    for (std::size_t i = start + 1; i < lines.size(); ++i) {
      editor::SplitResourceLine(lines[i], id, value);
      if (id.empty()) continue;
      const text::Text key(text::CutToWidth(text::Utf8ToText(id), idWidth));
      if (!key.empty()) index[{std::string(file), key}] = i + 1;
    }
  }
}

LanguagePair::Place LanguagePair::PlaceOf(std::string_view resourceFile, std::string_view id) const {
  const std::pair<std::string, std::string> key{std::string(resourceFile), std::string(id)};
  if (auto found = translatedLines_.find(key); found != translatedLines_.end()) {
    return {PathOf(translated_, resourceFile), found->second};
  }
  if (auto found = originalLines_.find(key); found != originalLines_.end()) {
    return {PathOf(original_, resourceFile), found->second};
  }
  return {PathOf(translated_, resourceFile), 0};
}

}  // namespace cli
