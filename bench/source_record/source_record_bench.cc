// Figures for the record of sources at 1M strings (or the count given as the first
// argument; the second names the folder for the file, /tmp by default):
//   - the stale check over every row of a working table whose record (loaded from
//     its file) has an entry for every row, one in ten stale, against a walk over
//     the same rows comparing two of their strings byte for byte (memcmp over the
//     shorter, so that both are read, as the check reads the Original and the
//     recorded text); the lookup that lays the record over the rows (once per
//     import) is printed beside it;
//   - loading and saving the record's file, against reading its bytes into a new
//     buffer (platform::ReadWholeFile) and writing them (ReplaceFileAtomically).
// Goals: both within 2x their floor. The checks count processor time of the thread,
// the file figures wall time (the disk is part of them); each the best of five rounds.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "editor/source_record/row_record.h"
#include "editor/source_record/source_record_file.h"
#include "editor/table/resource_table.h"
#include "platform/files.h"

namespace {

double Now(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Seconds(clockid_t clock, const std::function<void()>& work) {
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    const double start = Now(clock);
    work();
    best = std::min(best, Now(clock) - start);
  }
  return best;
}

void Print(const char* what, double seconds, double floor, const char* goal) {
  std::printf("%-50s %8.4f s  %5.2fx the floor  %s\n", what, seconds, seconds / floor, goal);
}

constexpr const char* kFiles[] = {"vltrcClass", "vltrcDesgn", "vltrcExports", "vltrcInsp"};

struct Strings {
  std::vector<std::string> ids, originals, translations;
};

Strings MakeStrings(std::size_t count) {
  Strings strings;
  const char* words[] = {"Print", "the", "report", "page", "header", "of", "band", "data", "export", "file"};
  for (std::size_t i = 0; i < count; ++i) {
    char id[32];
    std::snprintf(id, sizeof id, "str%08zu", i);
    strings.ids.emplace_back(id);
    std::string original;
    for (std::size_t w = 0; w < 4 + i % 5; ++w) original += std::string(w ? " " : "") + words[(i + w * 7) % 10];
    strings.originals.push_back(original + " " + std::to_string(i));
    strings.translations.push_back("Übersetzung " + std::to_string(i) + " von " + words[i % 10]);
  }
  return strings;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  const std::string folder = argc > 2 ? argv[2] : "/tmp";
  const Strings strings = MakeStrings(count);

  // The table: the strings spread over the four files, both columns merged in bulk.
  editor::TResourceTable table;
  table.CreateEmpty();
  editor::sources::SourceRecord record;
  const std::size_t perFile = (count + 3) / 4;
  std::vector<editor::sources::RecordedSource> entries;
  for (std::size_t f = 0; f < 4; ++f) {
    const std::size_t begin = std::min(count, f * perFile), end = std::min(count, begin + perFile);
    for (const char* column : {"Original", "Translated"}) {
      std::vector<editor::TResourceTable::MergedString> merged;
      for (std::size_t i = begin; i < end; ++i) {
        merged.push_back({strings.ids[i], column[0] == 'O' ? strings.originals[i] : strings.translations[i], true});
      }
      table.MergeColumn(kFiles[f], merged, column);
    }
    for (std::size_t i = begin; i < end; ++i) {
      // One translation in ten made against an Original that changed since.
      entries.push_back({kFiles[f], strings.ids[i], i % 10 == 7 ? std::string_view("Print the old report")
                                                                 : std::string_view(strings.originals[i])});
    }
  }
  record.SetMany(entries);
  const editor::RowReader& rows = table.Rows();
  const std::size_t original = table.FieldIndex("Original"), translated = table.FieldIndex("Translated");
  std::printf("%zu strings, record of %zu entries\n", count, record.Size());

  // The record as the editor has it: read from its file.
  const std::string path = folder + "/source_record_bench.parlivo-sources";
  editor::sources::SaveSourceRecord(path, record);
  record.Clear();

  // The floor: a walk over the rows comparing two of their strings.
  long same = 0;
  const double walk = Seconds(CLOCK_THREAD_CPUTIME_ID, [&] {
    same = 0;
    for (editor::RowId row = 0; row < rows.SlotCount(); ++row) {
      if (!rows.IsLive(row)) continue;
      const editor::FieldValue a = rows.Get(row, original), b = rows.Get(row, translated);
      if (a && b) same += std::memcmp(a->data(), b->data(), std::min(a->size(), b->size())) == 0;
    }
  });
  std::printf("floor: a walk over the rows comparing two strings     %8.4f s (%ld equal)\n", walk, same);

  editor::sources::RowRecord over(table, editor::sources::LoadSourceRecord(path));
  const double attach = Seconds(CLOCK_THREAD_CPUTIME_ID, [&] {
    over.RowsReset();
    over.Prepare(rows);
  });
  std::size_t stale = 0;
  const double check = Seconds(CLOCK_THREAD_CPUTIME_ID, [&] {
    stale = 0;
    for (editor::RowId row = 0; row < rows.SlotCount(); ++row) {
      if (!rows.IsLive(row)) continue;
      const editor::FieldValue text = rows.Get(row, translated);
      if (!text || text->empty()) continue;
      const editor::FieldValue now = rows.Get(row, original);
      const editor::checks::MadeAgainst against = over.MadeAgainstOf(rows, row);
      stale += now && against && *against != *now;
    }
  });
  Print(("stale check (" + std::to_string(stale) + " stale)").c_str(), check, walk, "goal: within 2x");
  Print("laying the record over the rows (once per import)", attach, walk, "");
  Print("both", attach + check, walk, "");

  // The record's file.
  const std::string bytes = platform::ReadWholeFile(path);
  std::printf("record file: %.1f MB\n", static_cast<double>(bytes.size()) / 1e6);
  std::size_t read = 0;
  const double readFloor = Seconds(CLOCK_MONOTONIC, [&] { read = platform::ReadWholeFile(path).size(); });
  std::size_t loaded = 0;
  const double load = Seconds(CLOCK_MONOTONIC, [&] { loaded = editor::sources::LoadSourceRecord(path).Size(); });
  std::printf("floor: reading its bytes                              %8.4f s\n", readFloor);
  Print(("loading the record (" + std::to_string(loaded) + " entries)").c_str(), load, readFloor, "goal: within 2x");
  const double writeFloor = Seconds(CLOCK_MONOTONIC, [&] { platform::ReplaceFileAtomically(path, bytes); });
  const double save = Seconds(CLOCK_MONOTONIC, [&] { editor::sources::SaveSourceRecord(path, over.Record()); });
  std::printf("floor: writing its bytes (replaced atomically)        %8.4f s\n", writeFloor);
  Print("saving the record", save, writeFloor, "goal: within 2x");
  std::remove(path.c_str());
  return 0;
}
