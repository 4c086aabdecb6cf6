// The memory of the working table's language pair for the editor: built once for a
// pair (every row with both texts, plus the workspace memory's pairs of those
// languages), then kept in step with the rows as they change: a row translated
// anew gives up its old pair and adds its new one, without building again. A walk
// comparing each row with what it last gave costs a few milliseconds at 100,000
// rows, where building costs tenths of a second; with no change to the rows
// (RowStore::Changes) it costs nothing. The window builds through IfBuilt, on a
// worker thread, so that a language change never waits for it.
#pragma once

#include <cstdint>
#include <future>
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
  explicit TableMemory(const TResourceTable& table) : table_(table) {}
  // Waits for builds still running on worker threads.
  ~TableMemory();
  TableMemory(const TableMemory&) = delete;
  TableMemory& operator=(const TableMemory&) = delete;

  // The memory of the pair `original` -> `translated` (language names as the
  // columns hold them) with the workspace memory file at `memoryFile`, in step
  // with the table's rows as posted. Another pair or file than the last call's
  // builds it anew. A memory file that cannot be read leaves its pairs out, and
  // Trouble() says why.
  const TranslationMemory& For(std::string_view original, std::string_view translated, const std::string& memoryFile);
  // The same without waiting: none while the memory of the pair is being built, its
  // building started on a worker thread when it was not (the rows' pairs copied
  // first, so that the table may change meanwhile; what changed is followed once it
  // is done). A later For waits for it.
  const TranslationMemory* IfBuilt(std::string_view original, std::string_view translated,
                                   const std::string& memoryFile);
  // The next For builds anew (the memory file changed).
  void Forget() { built_ = false; }
  // What the table tells its views: a change of `row` alone (a post, an undo of one
  // edit) is followed at once, and the next For walks no rows for it; after
  // RowsReset (an import, a bulk step, a row added or removed) the next For walks.
  void RowChanged(RowId row);
  void RowsReset() { walkPending_ = true; }

  // Why the workspace memory's pairs are missing; empty when they are not.
  const std::string& Trouble() const { return trouble_; }

 private:
  struct Given {
    std::string original, translation;
    Origin origin;
  };
  void Build();
  struct Built;
  // Takes over the memory the worker built.
  void Finish();
  bool Building(std::string_view original, std::string_view translated, const std::string& memoryFile) const;
  // Brings the memory in step with the rows: what each row gives now against what it gave.
  void Follow();
  struct Fields {
    std::optional<std::size_t> file, id, original, translated;
  };
  Fields FieldsOf() const;
  static std::optional<Given> GivenBy(const RowStore& rows, const Fields& fields, RowId row);
  void FollowOne(const RowStore& rows, const Fields& fields, RowId row);

  const TResourceTable& table_;
  TranslationMemory memory_;
  bool built_ = false;
  std::string original_, translated_, file_;
  std::uint64_t changes_ = 0;
  bool walkPending_ = false;
  const void* rows_ = nullptr;  // the row store followed (a table opened anew has another)
  std::vector<std::optional<Given>> given_;  // by row id
  std::string trouble_;
  struct Pending {
    std::string original, translated, file;
    const RowStore* rows;
    std::uint64_t changes;
    std::future<std::unique_ptr<Built>> built;
  };
  std::optional<Pending> pending_;  // a memory being built on a worker thread
  // Builds of pairs no more wanted, let finish without waiting for them.
  std::vector<std::future<std::unique_ptr<Built>>> abandoned_;
};

}  // namespace editor::memory
