// The memory of a language pair: every string of the working table that has both
// an original and a translation (the table holds one pair of languages, so no
// other target language is mixed in), plus the workspace memory's pairs whose
// languages are the pair's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editor/memory/memory_file.h"
#include "editor/memory/translation_memory.h"
#include "editor/table/resource_table.h"

namespace editor::memory {

// A string of the table, UTF-8 in the stored form.
struct PairRow {
  std::string resFile;
  std::string resId;
  std::string original;
  std::string translation;
};

// The rows of the table's view, in view order. Moves the current row.
std::vector<PairRow> RowsOf(TResourceTable& table);

// Adds the rows with both texts, each remembering its file and identifier.
void AddRows(TranslationMemory& memory, const std::vector<PairRow>& rows);
// The same for every row of the table, whatever its view, without moving it (for
// the window, whose current row stays).
void AddTableRows(TranslationMemory& memory, const TResourceTable& table);

// True when the entry's languages are `original` and `translated` (catalogue
// names such as "English"; codes compare as the exchange files' do: "en-US" is
// English, "x-Name" the language Name).
bool EntryFits(const MemoryFile::Entry& entry, std::string_view original, std::string_view translated);

// Adds the entries that fit the pair, each remembering its TMX file.
void AddEntries(TranslationMemory& memory, const MemoryFile& file, std::string_view original,
                std::string_view translated);

}  // namespace editor::memory
