// The memory of the working table's language pair for the editor: every row with
// both texts plus the workspace memory's pairs of those languages, built on a
// worker thread and then kept in step with the rows as they change.
//
// Building costs the calling thread one pass copying the rows' two texts into a
// few blocks (on several threads at once, a few milliseconds at a million rows);
// the worker takes those blocks over as the memory's own texts, so that each row
// costs the memory its texts once and its pair's number (TranslationMemory::AddRow),
// never a copy of what it gave. A change of one row (a post, an undo of one edit)
// is followed at once, in constant time; the rows' changes while a build runs are
// followed when it is taken over. A reset that changed rows (an import, a bulk
// step, a row added or removed) builds anew on the worker. A memory no more
// wanted is freed on a worker thread too.
//
// Everything but the workers runs on the thread that owns the table.
#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/memory/translation_memory.h"
#include "editor/table/resource_table.h"

namespace editor::memory {

class TableMemory {
 public:
  // Over `table`, which must outlive this.
  explicit TableMemory(const TResourceTable& table);
  // Stops builds still running and waits for them.
  ~TableMemory();
  TableMemory(const TableMemory&) = delete;
  TableMemory& operator=(const TableMemory&) = delete;

  // The memory of the pair `original` -> `translated` (language names as the
  // columns hold them) with the workspace memory file at `memoryFile`, in step
  // with the table's rows, waiting for its build. A memory file that cannot be
  // read leaves its pairs out, and Trouble() says why. Origins that are rows are
  // named by the row's ResFile and ResID as they are when a suggestion is made.
  const TranslationMemory& For(std::string_view original, std::string_view translated, const std::string& memoryFile);
  // The same without waiting: none while the memory of the pair is being built, its
  // building started when it was not. A later For waits for it.
  const TranslationMemory* IfBuilt(std::string_view original, std::string_view translated,
                                   const std::string& memoryFile);
  // True when the memory of the pair is built and in step, or being built: an
  // IfBuilt would start no build.
  bool Holds(std::string_view original, std::string_view translated, const std::string& memoryFile) const {
    return Current(original, translated, memoryFile) || Wanted(original, translated, memoryFile);
  }
  // The next call builds anew (the memory file changed).
  void Forget() { stale_ = true; }
  // Gives up what is built and being built, freed on a worker (the table's rows are
  // about to be replaced: their memory takes no room beside the new rows').
  void Release();
  // What the table tells its views: a change of `row` alone is followed at once;
  // after RowsReset the next call builds anew when the rows changed.
  void RowChanged(RowId row);
  void RowsReset();

  // Why the workspace memory's pairs are missing; empty when they are not.
  const std::string& Trouble() const { return trouble_; }
  // How many builds were started, for the tests.
  std::size_t Builds() const { return builds_; }

 private:
  struct Fields {
    std::optional<std::size_t> file, id, original, translated;
  };
  struct Built {
    TranslationMemory memory;
    LargeVector<std::uint32_t> given;  // by row id: the pair the row gave, or kNoPair
    std::string trouble;
  };
  struct Pending {
    std::string original, translated, file;
    const RowReader* rows;
    std::uint64_t changes;
    std::shared_ptr<std::atomic<bool>> stop;
    std::future<std::unique_ptr<Built>> built;
    std::vector<RowId> changed;  // rows changed while it was built
    bool reset = false;          // the rows were reset meanwhile: build again
  };

  bool Wanted(std::string_view original, std::string_view translated, const std::string& memoryFile) const;
  bool Current(std::string_view original, std::string_view translated, const std::string& memoryFile) const;
  void Start(std::string_view original, std::string_view translated, const std::string& memoryFile);
  void Finish();
  // Hands a build or a memory no more wanted to a worker to stop or free.
  void Abandon();
  Fields FieldsOf() const;
  void FollowOne(const RowReader& rows, const Fields& fields, RowId row);
  void Name(TranslationMemory& memory);

  const TResourceTable& table_;
  std::unique_ptr<Built> built_;  // the memory of the pair below
  std::string original_, translated_, file_;
  const void* rows_ = nullptr;  // the row store followed (a table opened anew has another)
  std::uint64_t changes_ = 0;
  bool stale_ = false;
  std::string trouble_;
  std::size_t builds_ = 0;
  std::optional<Pending> pending_;
  std::vector<std::future<void>> abandoned_;
};

}  // namespace editor::memory
