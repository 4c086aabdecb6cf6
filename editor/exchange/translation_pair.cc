/*
 * Imports two languages into one table, so that a row holds a string's original and its
 * translation under one key, then turns the rows, in key order, into UTF-8 pairs. The resource
 * files are read a second time for the line numbers, and the translated language's source record
 * tells which source a translation was made against. Rows without an original text go to a list of
 * their own.
 */
#include "editor/exchange/translation_pair.h"

#include <sys/stat.h>

#include <map>

#include "editor/plain_text/xml_references.h"
#include "editor/logic/catalogues.h"
#include "editor/logic/resource_import.h"
#include "editor/logic/resource_string_lines.h"
#include "editor/source_record/row_record.h"
#include "editor/source_record/source_record_file.h"
#include "editor/table/resource_table.h"
#include "text/utf8.h"

namespace editor::exchange {

using plain_text::DecodeReferences;

std::string ReferencePath(std::string_view language, std::string_view resFile) {
  return std::string(language) + "/" + std::string(resFile) + ".XML";
}

TranslationPair ReadTranslationPair(std::string_view appDir, std::string_view original,
                                    std::string_view translated) {
  TResourceTable table;
  table.CreateEmpty();
  ImportLanguage(table, appDir, original, "Original");
  ImportLanguage(table, appDir, translated, "Translated");

  TranslationPair pair;
  pair.original = original;
  pair.translated = translated;
  // The table's ResID is what the lines are looked up by below, so the line index is built with
  // that field's width.
  const std::size_t idWidth = table.FieldWidth(table.FieldIndex("ResID"));
  std::map<std::string, IdLines> linesOfFile, translatedLinesOfFile;
  for (std::string_view name : ResourceFiles) {
    linesOfFile[std::string(name)] = LinesOfIds(ReadStringLines(ResourceFilePath(appDir, original, name)), idWidth);
    translatedLinesOfFile[std::string(name)] =
        LinesOfIds(ReadStringLines(ResourceFilePath(appDir, translated, name)), idWidth);
    struct stat info;
    // A file whose status cannot be read leaves the time as it is; the newest of the others
    // counts, or 0 when there is none.
    if (::stat(ResourceFilePath(appDir, translated, name).c_str(), &info) == 0) {
      pair.translatedModified = std::max<long long>(pair.translatedModified, info.st_mtime);
    }
  }

  sources::RowRecord record(table, sources::LoadSourceRecord(sources::SourceRecordPath(appDir, translated)));
  const std::size_t originalField = table.FieldIndex("Original");
  table.SetIndexFieldNames("ResFile;ResID");
  for (table.MoveToFirst(); !table.AtEnd(); table.MoveToNext()) {
    PairString string;
    const text::Text file = table.FieldText("ResFile");
    const text::Text id = table.FieldText("ResID");
    string.resFile = text::TextToUtf8(file);
    string.resId = text::TextToUtf8(id);
    string.source = DecodeReferences(text::TextToUtf8(table.FieldText("Original")));
    // A null field means that the language lacks the string, so the target stays unset; an empty
    // text still sets it, to an empty string.
    if (!table.FieldIsNull("Translated")) {
      string.target = DecodeReferences(text::TextToUtf8(table.FieldText("Translated")));
    }
    const RowId row = table.ViewRowId(static_cast<std::size_t>(*table.CurrentPosition()));
    const FieldValue original = table.Rows().Get(row, originalField);
    const checks::MadeAgainst madeAgainst = record.MadeAgainstOf(table.Rows(), row);
    // The texts are compared as stored, before decoding, so a reference written in another way
    // counts as a changed source too. A row without an original takes the recorded source whatever
    // it is, and an empty translation never gets one.
    if (string.target && !string.target->empty() && madeAgainst && (!original || *madeAgainst != *original)) {
      string.previousSource = DecodeReferences(std::string(*madeAgainst));
    }
    const bool translatedOnly = table.FieldIsNull("Original");
    const auto& lines = translatedOnly ? translatedLinesOfFile : linesOfFile;
    if (auto inFile = lines.find(file); inFile != lines.end()) {
      if (auto line = inFile->second.find(id); line != inFile->second.end()) string.sourceLine = line->second;
    }
    (translatedOnly ? pair.translatedOnly : pair.strings).push_back(std::move(string));
  }
  return pair;
}

}  // namespace editor::exchange
