// Helpers for the working table's tests: a scratch folder, files, a recording
// view observer and AfterScroll counting.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editor/table/resource_table.h"
#include "editor/table/table_view_observer.h"

namespace editor::testing {

// A fresh folder under the system's temporary folder, removed with its contents.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string Path(const std::string& name) const { return (root_ / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  std::filesystem::path root_;
};

// Everything the table tells a view, in order, as short words: "reset",
// "changed 3", "inserted 0", "removed 2", "current".
class RecordingObserver : public TableViewObserver {
 public:
  void ViewReset() override { events.push_back("reset"); }
  void RowChanged(std::size_t position) override { events.push_back("changed " + std::to_string(position)); }
  void RowInserted(std::size_t position) override { events.push_back("inserted " + std::to_string(position)); }
  void RowRemoved(std::size_t position) override { events.push_back("removed " + std::to_string(position)); }
  void CurrentRowChanged() override { events.push_back("current"); }

  std::vector<std::string> events;
};

// Counts AfterScroll and records RowNumber at each one, as the status bar reads it.
struct ScrollLog {
  explicit ScrollLog(TResourceTable& table);
  int count = 0;
  std::vector<int> rowNumbers;
};

// Inserts a row with the four resource fields; a nullopt leaves a field null.
void InsertRow(TResourceTable& table, std::optional<std::string> file, std::optional<std::string> id,
               std::optional<std::string> original = std::nullopt,
               std::optional<std::string> translated = std::nullopt);

// The ResID of every row of the view, walked from the first.
std::vector<std::string> WalkIds(TResourceTable& table);

// A table file's text with the four resource fields and the given z:row lines.
std::string ResourceTableFile(const std::vector<std::string>& rowLines);

}  // namespace editor::testing
