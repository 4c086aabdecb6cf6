/*
 * Fills a TranslationMemory from two sources: the working table and a loaded memory file. Table
 * rows arrive either as PairRow copies of the view, which RowsOf makes and AddRows passes on, or
 * straight from the row slots in AddTableRows. File entries pass EntryFits first, so one file can
 * hold many language pairs.
 */
#include "editor/memory/pair_memory.h"

#include <array>

#include "editor/exchange/language_codes.h"
#include "text/utf8.h"

namespace editor::memory {
namespace {

// Setting bit 0x20 in both bytes folds ASCII case: 'E' (0x45) and 'e' (0x65) both give 0x65.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

// A code without a known name matches nothing, not even an empty language.
bool CodeNames(std::string_view code, std::string_view language) {
  const std::string named = exchange::LanguageNameOfCode(code);
  return !named.empty() && SameName(named, language);
}

}  // namespace

std::vector<PairRow> RowsOf(TResourceTable& table) {
  std::vector<PairRow> rows;
  // This order fixes what values[0] to values[3] mean below.
  const std::array<std::size_t, 4> fields = {table.FieldIndex("ResFile"), table.FieldIndex("ResID"),
                                             table.FieldIndex("Original"), table.FieldIndex("Translated")};
  table.MoveToFirst();
  table.WalkView(fields, [&](std::span<const std::string_view> values) {
    rows.push_back({text::TextToUtf8(values[0]), text::TextToUtf8(values[1]), text::TextToUtf8(values[2]),
                    text::TextToUtf8(values[3])});
    return true;
  });
  return rows;
}

void AddRows(TranslationMemory& memory, const std::vector<PairRow>& rows) {
  for (const PairRow& row : rows) memory.Add(row.original, row.translation, Origin{row.resFile, row.resId});
}

void AddTableRows(TranslationMemory& memory, const TResourceTable& table) {
  if (!table.IsOpen()) return;
  const std::array<std::size_t, 4> fields = {table.FieldIndex("ResFile"), table.FieldIndex("ResID"),
                                             table.FieldIndex("Original"), table.FieldIndex("Translated")};
  const RowReader& rows = table.Rows();
  for (RowId row = 0; row < rows.SlotCount(); ++row) {
    // Slot numbers run over dead rows too, so each is checked before its fields are read.
    if (!rows.IsLive(row)) continue;
    const FieldValue original = rows.Get(row, fields[2]), translation = rows.Get(row, fields[3]);
    if (!original || !translation) continue;
    const FieldValue file = rows.Get(row, fields[0]), id = rows.Get(row, fields[1]);
    // A row lacking its file or identifier is still added, with an empty string in that place.
    memory.Add(*original, *translation, Origin{file ? std::string(*file) : std::string(), id ? std::string(*id) : std::string()});
  }
}

// Direction counts: an entry from English to German does not fit the pair German to English.
bool EntryFits(const MemoryFile::Entry& entry, std::string_view original, std::string_view translated) {
  return CodeNames(entry.SourceLanguage(), original) && CodeNames(entry.TargetLanguage(), translated);
}

void AddEntries(TranslationMemory& memory, const MemoryFile& file, std::string_view original,
                std::string_view translated) {
  for (const MemoryFile::Entry& entry : file.Entries()) {
    if (EntryFits(entry, original, translated)) {
      memory.Add(entry.Original(), entry.Translation(), Origin{std::string(entry.Origin()), {}});
    }
  }
}

}  // namespace editor::memory
