/*
 * Builds a translation memory from a table's rows and a memory file on a worker thread, then keeps
 * it in step with the rows. Start copies the texts and launches the build, so that the build
 * itself never reads the table; Finish waits for it, installs it and catches up on rows changed
 * meanwhile. pending_ holds the build under way and built_ the finished memory; Current and Wanted
 * decide whether either still serves a request. What is dropped goes to abandoned_, so that the
 * calling thread need not wait for it.
 */
#include "editor/memory/table_memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "editor/memory/memory_file.h"
#include "editor/memory/pair_memory.h"
#include "platform/parallel_for.h"

namespace editor::memory {
namespace {

constexpr std::size_t kMostStretches = 16;
constexpr std::size_t kRowsBetweenStops = 4096;  // how often a build looks whether it is still wanted
constexpr int kBuildNiceness = 10;

// The two texts of some rows, one after the other in `bytes`.
struct Stretch {
  struct Entry {
    RowId row;
    std::uint32_t originalSize, translationSize;
  };
  LargeBytes bytes;
  LargeVector<Entry> entries;
};

// A missing field and a null value both read as empty, which Start and FollowOne take for a row
// without a pair.
std::string_view ValueOf(const RowReader& rows, RowId row, const std::optional<std::size_t>& field) {
  if (!field) return {};
  const FieldValue held = rows.Get(row, *field);
  return held ? *held : std::string_view();
}

// A build gives way to the window's own threads: it runs at a lower priority.
void GiveWay() { ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kBuildNiceness); }

bool Ready(const std::future<void>& work) { return work.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

}  // namespace

TableMemory::TableMemory(const TResourceTable& table) : table_(table) {}

TableMemory::~TableMemory() {
  Release();
  abandoned_.clear();  // waits for the build, which stops soon, and for the frees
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

// A build whose rows were reset meanwhile does not count: its texts may be out of date, so the
// caller starts another.
bool TableMemory::Wanted(std::string_view original, std::string_view translated, const std::string& memoryFile) const {
  return pending_ && !pending_->reset && pending_->original == original && pending_->translated == translated &&
         pending_->file == memoryFile;
}

bool TableMemory::Current(std::string_view original, std::string_view translated, const std::string& memoryFile) const {
  if (!built_ || stale_ || original != original_ || translated != translated_ || memoryFile != file_) return false;
  // A closed table has no row store; a memory built while it was closed has a null rows_ too and
  // stays current.
  const RowReader* rows = table_.IsOpen() ? &table_.Rows() : nullptr;
  return rows == rows_ && (!rows || rows->Changes() == changes_);
}

const TranslationMemory* TableMemory::IfBuilt(std::string_view original, std::string_view translated,
                                              const std::string& memoryFile) {
  if (Wanted(original, translated, memoryFile)) {
    if (pending_->built.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return nullptr;
    // The rows may have outrun the build taken over here, so Current is still asked below.
    Finish();
  }
  if (Current(original, translated, memoryFile)) {
    if (pending_) Abandon();
    return &built_->memory;
  }
  Start(original, translated, memoryFile);
  return nullptr;
}

const TranslationMemory& TableMemory::For(std::string_view original, std::string_view translated,
                                          const std::string& memoryFile) {
  // Rows changed while it was built without being told are followed by building again.
  while (!Current(original, translated, memoryFile)) {
    if (!Wanted(original, translated, memoryFile)) Start(original, translated, memoryFile);
    Finish();
  }
  if (pending_) Abandon();
  return built_->memory;
}

void TableMemory::Abandon() {
  // Destroying the future of a std::async waits for its task, so just the finished ones are
  // dropped here.
  std::erase_if(abandoned_, Ready);
  if (pending_) {
    pending_->stop->store(true);
    // The build sees the flag at its next look, so another thread waits for it and destroys the
    // result, which is null when it stopped early. The future has to be kept: dropping it would
    // block here.
    abandoned_.push_back(std::async(std::launch::async, [built = std::move(pending_->built)]() mutable {
      built.get();  // freed here
    }));
    pending_.reset();
  }
}

void TableMemory::Release() {
  Abandon();
  if (built_) {
    // Moving built_ out leaves it null, so Current is false until the next Finish.
    abandoned_.push_back(std::async(std::launch::async, [built = std::move(built_)]() mutable { built.reset(); }));
  }
}

void TableMemory::Start(std::string_view original, std::string_view translated, const std::string& memoryFile) {
  Release();  // the memory of before is of no more use
  ++builds_;
  const RowReader* rows = table_.IsOpen() ? &table_.Rows() : nullptr;
  const Fields fields = FieldsOf();
  std::vector<Stretch> stretches;
  const std::size_t slots = rows ? rows->SlotCount() : 0;
  if (rows && fields.original && fields.translated) {
    stretches.resize(platform::PiecesFor(slots, 4096, kMostStretches));
    platform::ParallelFor(slots, stretches.size(), [&](std::size_t piece, std::size_t begin, std::size_t end) {
      Stretch& stretch = stretches[piece];
      // Sized first, so that the bytes the memory keeps are no more than the texts.
      std::size_t bytes = 0, entries = 0;
      // Both passes skip the same rows, so what the first one counts is exactly what the second
      // one fills. Each piece writes to its own stretch, so no lock is needed.
      for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
          stretch.bytes.reserve(bytes);
          stretch.entries.reserve(entries);
        }
        for (RowId row = begin; row < end; ++row) {
          if (!rows->IsLive(row)) continue;
          const std::string_view text = ValueOf(*rows, row, fields.original);
          const std::string_view translation = ValueOf(*rows, row, fields.translated);
          if (text.empty() || translation.empty()) continue;
          if (pass == 0) {
            bytes += text.size() + translation.size();
            ++entries;
            continue;
          }
          // The texts lie without separators and the entry holds their sizes: "Save" and "Guardar"
          // at the start take bytes 0 to 3 and 4 to 10, and the next row's original begins at 11.
          stretch.bytes.insert(stretch.bytes.end(), text.begin(), text.end());
          stretch.bytes.insert(stretch.bytes.end(), translation.begin(), translation.end());
          stretch.entries.push_back(
              {row, static_cast<std::uint32_t>(text.size()), static_cast<std::uint32_t>(translation.size())});
        }
      }
    });
  }
  // Shared, because Abandon destroys the Pending while the build may still read the flag.
  auto stop = std::make_shared<std::atomic<bool>>(false);
  pending_.emplace(Pending{std::string(original), std::string(translated), memoryFile, rows,
                           rows ? rows->Changes() : 0, stop, {}, {}, false});
  pending_->built = std::async(std::launch::async, [stretches = std::move(stretches), slots, stop,
                                                    pairOriginal = std::string(original),
                                                    pairTranslated = std::string(translated),
                                                    memoryFile]() mutable -> std::unique_ptr<Built> {
    GiveWay();
    auto built = std::make_unique<Built>();
    // Indexed by row id; rows that give no pair keep kNoPair.
    built->given.assign(slots, TranslationMemory::kNoPair);
    std::size_t pairs = 0;
    for (const Stretch& stretch : stretches) pairs += stretch.entries.size();
    built->memory.Reserve(pairs);
    std::size_t done = 0;
    for (Stretch& stretch : stretches) {
      // The block is handed over before it is cut up, so that the views given to AddRow point into
      // what the memory holds.
      const std::string_view bytes = built->memory.Keep(std::move(stretch.bytes));
      std::size_t at = 0;
      for (const Stretch::Entry& entry : stretch.entries) {
        // Abandon, which sets the flag, also drops pending_, so Finish never receives this null.
        if (++done % kRowsBetweenStops == 0 && stop->load()) return nullptr;
        const std::string_view text = bytes.substr(at, entry.originalSize);
        const std::string_view translation = bytes.substr(at + entry.originalSize, entry.translationSize);
        at += entry.originalSize + entry.translationSize;
        built->given[entry.row] = built->memory.AddRow(text, translation, static_cast<std::uint32_t>(entry.row));
      }
      // The swap gives the entries' room back at once; clear() would keep it.
      LargeVector<Stretch::Entry>().swap(stretch.entries);
    }
    if (!pairOriginal.empty() && !pairTranslated.empty()) {
      // Caught here, an unreadable file does not cost the rows their pairs; uncaught, the
      // exception would come out of get() in Finish.
      try {
        AddEntries(built->memory, MemoryFile(memoryFile), pairOriginal, pairTranslated);
      } catch (const std::exception& failure) {
        built->trouble = failure.what();
      }
    }
    return built;
  });
}

void TableMemory::Finish() {
  std::unique_ptr<Built> built = pending_->built.get();
  built_ = std::move(built);
  original_ = pending_->original;
  translated_ = pending_->translated;
  file_ = pending_->file;
  rows_ = pending_->rows;
  changes_ = pending_->changes;
  trouble_ = built_->trouble;
  stale_ = false;
  Name(built_->memory);
  const std::vector<RowId> changed = std::move(pending_->changed);
  pending_.reset();
  // The row ids noted belong to the store the build copied. When the table is closed or has
  // another store, Current sees the difference and the next request builds anew.
  if (!table_.IsOpen() || rows_ != &table_.Rows()) return;
  const Fields fields = FieldsOf();
  // A row noted twice does no harm: the second time FollowOne finds its present texts already
  // held.
  for (RowId row : changed) FollowOne(table_.Rows(), fields, row);
}

void TableMemory::Name(TranslationMemory& memory) {
  memory.SetRowNamer([this](std::uint32_t row) {
    if (!table_.IsOpen() || !table_.Rows().IsLive(row)) return Origin{};
    const Fields fields = FieldsOf();
    return Origin{std::string(ValueOf(table_.Rows(), row, fields.file)),
                  std::string(ValueOf(table_.Rows(), row, fields.id))};
  });
}

void TableMemory::FollowOne(const RowReader& rows, const Fields& fields, RowId row) {
  LargeVector<std::uint32_t>& given = built_->given;
  // A row id past the end extends the list: with 100 entries, row 120 makes it 121. The reference
  // below is taken after the resize, which may move the entries.
  if (row >= given.size()) given.resize(row + 1, TranslationMemory::kNoPair);
  std::uint32_t& pair = given[row];
  std::string_view text, translation;
  if (fields.original && fields.translated && rows.IsLive(row)) {
    text = ValueOf(rows, row, fields.original);
    translation = ValueOf(rows, row, fields.translated);
  }
  const bool gives = !text.empty() && !translation.empty();
  if (pair != TranslationMemory::kNoPair) {
    const TranslationMemory::PairView held = built_->memory.PairTexts(pair);
    if (gives && held.original == text && held.translation == translation) return;
    // The old pair is given up before a new one is taken, so given names at most one pair for a
    // row.
    built_->memory.RemoveRow(pair, static_cast<std::uint32_t>(row));
    pair = TranslationMemory::kNoPair;
  }
  if (gives) pair = built_->memory.AddRow(text, translation, static_cast<std::uint32_t>(row));
}

void TableMemory::RowChanged(RowId row) {
  if (!table_.IsOpen()) return;
  const RowReader& rows = table_.Rows();
  if (pending_) {
    if (pending_->rows != &rows) return;
    // The build works on texts copied before this change, so the row is noted for Finish to
    // follow. Taking over the new count keeps RowsReset from marking the build as reset on account
    // of this change.
    pending_->changed.push_back(row);
    pending_->changes = rows.Changes();
    return;
  }
  if (!built_ || stale_ || rows_ != &rows) return;
  FollowOne(rows, FieldsOf(), row);
  // Without the new count Current would find the memory behind and have it built again.
  changes_ = rows.Changes();
}

void TableMemory::RowsReset() {
  const RowReader* rows = table_.IsOpen() ? &table_.Rows() : nullptr;
  const std::uint64_t changes = rows ? rows->Changes() : 0;
  // A reset that changed no row (a sort, a filter) keeps what is built.
  if (pending_ && (rows != pending_->rows || changes != pending_->changes)) pending_->reset = true;
  if (!pending_ && (rows != rows_ || changes != changes_)) stale_ = true;
}

}  // namespace editor::memory
