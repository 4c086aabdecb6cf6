#include "editor/memory/table_memory.h"

#include <array>

#include "editor/memory/memory_file.h"
#include "editor/memory/pair_memory.h"

namespace editor::memory {

struct TableMemory::Built {
  TranslationMemory memory;
  std::vector<std::optional<Given>> given;
  std::string trouble;
};

TableMemory::~TableMemory() = default;

bool TableMemory::Building(std::string_view original, std::string_view translated, const std::string& memoryFile) const {
  return pending_ && pending_->original == original && pending_->translated == translated && pending_->file == memoryFile;
}

void TableMemory::Finish() {
  std::unique_ptr<Built> built = pending_->built.get();
  memory_ = std::move(built->memory);
  given_ = std::move(built->given);
  trouble_ = std::move(built->trouble);
  original_ = pending_->original;
  translated_ = pending_->translated;
  file_ = pending_->file;
  rows_ = pending_->rows;
  changes_ = pending_->changes;
  walkPending_ = false;
  built_ = true;
  pending_.reset();
}

const TranslationMemory* TableMemory::IfBuilt(std::string_view original, std::string_view translated,
                                              const std::string& memoryFile) {
  if (Building(original, translated, memoryFile)) {
    if (pending_->built.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return nullptr;
    Finish();
  }
  if (!pending_ && built_ && original == original_ && translated == translated_ && memoryFile == file_) {
    Follow();
    return &memory_;
  }
  // Another pair's build is no more wanted: it finishes on its own.
  std::erase_if(abandoned_, [](const std::future<std::unique_ptr<Built>>& build) {
    return build.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  if (pending_) abandoned_.push_back(std::move(pending_->built));
  pending_.reset();
  std::vector<std::optional<Given>> given;
  const RowStore* rows = table_.IsOpen() ? &table_.Rows() : nullptr;
  if (rows) {
    const Fields fields = FieldsOf();
    given.resize(rows->SlotCount());
    for (RowId row = 0; row < rows->SlotCount(); ++row) given[row] = GivenBy(*rows, fields, row);
  }
  std::string pairOriginal(original), pairTranslated(translated);
  pending_.emplace(Pending{pairOriginal, pairTranslated, memoryFile, rows, rows ? rows->Changes() : 0, {}});
  pending_->built = std::async(std::launch::async, [given = std::move(given), pairOriginal, pairTranslated,
                                                    memoryFile]() mutable {
    auto built = std::make_unique<Built>();
    for (const std::optional<Given>& pair : given) {
      if (pair) built->memory.Add(pair->original, pair->translation, pair->origin);
    }
    if (!pairOriginal.empty() && !pairTranslated.empty()) {
      try {
        AddEntries(built->memory, MemoryFile(memoryFile), pairOriginal, pairTranslated);
      } catch (const std::exception& failure) {
        built->trouble = failure.what();
      }
    }
    built->given = std::move(given);
    return built;
  });
  return nullptr;
}

const TranslationMemory& TableMemory::For(std::string_view original, std::string_view translated,
                                          const std::string& memoryFile) {
  if (Building(original, translated, memoryFile)) Finish();
  if (pending_) {
    abandoned_.push_back(std::move(pending_->built));
    pending_.reset();
  }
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

TableMemory::Fields TableMemory::FieldsOf() const {
  auto field = [&](const char* name) -> std::optional<std::size_t> {
    try {
      return table_.FieldIndex(name);
    } catch (const std::exception&) {
      return std::nullopt;  // a table file without the field gives no pairs
    }
  };
  return {field("ResFile"), field("ResID"), field("Original"), field("Translated")};
}

namespace {

// What a row gives the memory, as views into the rows; `gives` false for nothing.
struct RowPair {
  std::string_view original, translation, file, id;
  bool gives = false;
};

template <typename Fields>
RowPair PairOf(const RowStore& rows, const Fields& fields, RowId row) {
  auto value = [&](const std::optional<std::size_t>& field) -> std::string_view {
    if (!field) return {};
    const FieldValue held = rows.Get(row, *field);
    return held ? *held : std::string_view();
  };
  RowPair pair;
  if (!fields.original || !fields.translated || row >= rows.SlotCount() || !rows.IsLive(row)) return pair;
  pair.original = value(fields.original);
  pair.translation = value(fields.translated);
  pair.gives = !pair.original.empty() && !pair.translation.empty();
  if (!pair.gives) return pair;
  pair.file = value(fields.file);
  pair.id = value(fields.id);
  return pair;
}

}  // namespace

std::optional<TableMemory::Given> TableMemory::GivenBy(const RowStore& rows, const Fields& fields, RowId row) {
  const RowPair pair = PairOf(rows, fields, row);
  if (!pair.gives) return std::nullopt;
  return Given{std::string(pair.original), std::string(pair.translation),
               Origin{std::string(pair.file), std::string(pair.id)}};
}

void TableMemory::FollowOne(const RowStore& rows, const Fields& fields, RowId row) {
  if (row >= given_.size()) given_.resize(row + 1);
  std::optional<Given>& given = given_[row];
  const RowPair pair = PairOf(rows, fields, row);
  if (pair.gives && given && given->original == pair.original && given->translation == pair.translation &&
      given->origin.file == pair.file && given->origin.resId == pair.id) {
    return;
  }
  if (!pair.gives && !given) return;
  if (given) memory_.Remove(given->original, given->translation, given->origin);
  given = GivenBy(rows, fields, row);
  if (given) memory_.Add(given->original, given->translation, given->origin);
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
  walkPending_ = false;
  if (rows_ == &rows && changes_ == rows.Changes()) return;
  const Fields fields = FieldsOf();
  const std::size_t slots = std::max(rows.SlotCount(), given_.size());
  for (RowId row = 0; row < slots; ++row) FollowOne(rows, fields, row);
  given_.resize(rows.SlotCount());
  rows_ = &rows;
  changes_ = rows.Changes();
}

void TableMemory::RowChanged(RowId row) {
  if (!built_ || pending_ || !table_.IsOpen()) return;
  const RowStore& rows = table_.Rows();
  // Rows changed before this one and not followed yet wait for the walk.
  if (rows_ != &rows || walkPending_ || rows.Changes() == changes_) return;
  FollowOne(rows, FieldsOf(), row);
  changes_ = rows.Changes();
}

}  // namespace editor::memory
