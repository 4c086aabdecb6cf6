#include "editor/memory/table_memory.h"

#include <array>

#include "editor/memory/memory_file.h"
#include "editor/memory/pair_memory.h"

namespace editor::memory {

const TranslationMemory& TableMemory::For(std::string_view original, std::string_view translated,
                                          const std::string& memoryFile) {
  if (!built_ || original != original_ || translated != translated_ || memoryFile != file_) {
    original_ = original;
    translated_ = translated;
    file_ = memoryFile;
    Build();
  } else {
    Follow();
  }
  return memory_;
}

void TableMemory::Build() {
  memory_ = TranslationMemory();
  given_.clear();
  rows_ = nullptr;
  trouble_.clear();
  built_ = true;
  Follow();
  if (original_.empty() || translated_.empty()) return;
  try {
    AddEntries(memory_, MemoryFile(file_), original_, translated_);
  } catch (const std::exception& failure) {
    trouble_ = failure.what();
  }
}

void TableMemory::Follow() {
  if (!table_.IsOpen()) {
    for (std::optional<Given>& given : given_) {
      if (given) memory_.Remove(given->original, given->translation, given->origin);
    }
    given_.clear();
    rows_ = nullptr;
    return;
  }
  const RowStore& rows = table_.Rows();
  if (rows_ == &rows && changes_ == rows.Changes()) return;
  std::array<std::optional<std::size_t>, 4> fields;
  const char* names[] = {"ResFile", "ResID", "Original", "Translated"};
  for (std::size_t k = 0; k < fields.size(); ++k) {
    try {
      fields[k] = table_.FieldIndex(names[k]);
    } catch (const std::exception&) {
      // A table file without the field gives no pairs.
    }
  }
  const bool usable = fields[2] && fields[3];
  auto value = [&](RowId row, const std::optional<std::size_t>& field) -> std::string_view {
    if (!field) return {};
    const FieldValue held = rows.Get(row, *field);
    return held ? *held : std::string_view();
  };
  const std::size_t slots = std::max(rows.SlotCount(), given_.size());
  given_.resize(slots);
  for (RowId row = 0; row < slots; ++row) {
    std::optional<Given>& given = given_[row];
    const bool live = usable && row < rows.SlotCount() && rows.IsLive(row);
    const std::string_view original = live ? value(row, fields[2]) : std::string_view();
    const std::string_view translation = live ? value(row, fields[3]) : std::string_view();
    const bool gives = !original.empty() && !translation.empty();
    const std::string_view file = gives ? value(row, fields[0]) : std::string_view();
    const std::string_view id = gives ? value(row, fields[1]) : std::string_view();
    if (gives && given && given->original == original && given->translation == translation &&
        given->origin.file == file && given->origin.resId == id) {
      continue;
    }
    if (!gives && !given) continue;
    if (given) memory_.Remove(given->original, given->translation, given->origin);
    given.reset();
    if (!gives) continue;
    given = Given{std::string(original), std::string(translation), Origin{std::string(file), std::string(id)}};
    memory_.Add(original, translation, given->origin);
  }
  given_.resize(rows.SlotCount());
  rows_ = &rows;
  changes_ = rows.Changes();
}

}  // namespace editor::memory
