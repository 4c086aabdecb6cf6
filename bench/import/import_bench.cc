// Import and export against their floors, in one run, at 100k and 1M strings (or
// the string counts per language given as arguments):
//   floor    reading the four resource files of a language and splitting them into
//            line views
//   import   of one language into an empty table; of a second one merged by key;
//            of the same language again; of another language replacing the column
//   export   Save's four files, against writing the same bytes the same way (a
//            temporary file beside each, flushed and renamed)
//   lookup   import into a table holding many rows of one key, at two sizes
// Each figure is the median of five runs. Where the time per string grows by more
// than half from one size to the next, the line says so.
//   import_bench [strings per language...]      default: 100000 1000000
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "editor/logic/catalogues.h"
#include "editor/logic/line_scan.h"
#include "editor/logic/resource_export.h"
#include "editor/logic/resource_file_reader.h"
#include "editor/logic/resource_import.h"
#include "editor/table/resource_table.h"
#include "platform/files.h"
#include "live_heap.h"
#include "resource_data.h"
#include "text/code_page.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 5;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::size_t startBytes = 0;  // live heap bytes as main begins
double firstRun = 0;  // the first of the last Time's runs, before any run freed memory for reuse

// The median seconds of `work`, each run after an untimed `prepare`.
double Time(const std::function<void()>& work, const std::function<void()>& prepare = {}) {
  std::vector<double> seconds;
  for (int i = 0; i < kRuns; ++i) {
    if (prepare) prepare();
    auto start = std::chrono::steady_clock::now();
    work();
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  firstRun = seconds.front();
  return Median(seconds);
}

std::string FilePath(const fs::path& dir, const char* language, std::string_view file) {
  return (dir / language / (std::string(file) + ".XML")).string();
}

// The floor: the four files read and split into line views, nothing else.
std::size_t ReadAndSplit(const fs::path& dir, const char* language) {
  std::size_t lines = 0;
  std::vector<std::string_view> views;
  for (std::string_view file : editor::ResourceFiles) {
    std::string bytes = platform::ReadWholeFile(FilePath(dir, language, file));
    views.clear();
    editor::ScanLines(bytes, [&](std::string_view line) { views.push_back(line); });
    lines += views.size();
  }
  return lines;
}

struct Result {
  std::string what;
  double seconds, floor, goal;
};

std::map<std::string, std::vector<std::pair<std::size_t, double>>> perString;  // for growth

void Print(const Result& r, std::size_t strings) {
  double ratio = r.seconds / r.floor;
  std::printf("  %-44s %8.3f s  floor %7.3f s  ratio %5.2f  (goal <= %.1f%s)\n", r.what.c_str(), r.seconds, r.floor,
              ratio, r.goal, ratio <= r.goal ? "" : ", MISSED");
  perString[r.what].push_back({strings, r.seconds / static_cast<double>(strings)});
}

void RunSize(const fs::path& root, std::size_t strings) {
  const std::size_t perFile = strings / 4;
  const fs::path dir = root / std::to_string(strings);
  std::size_t bytes = bench_data::WriteLanguage(dir, "English", perFile);
  bench_data::WriteLanguage(dir, "Chinese", perFile);
  bench_data::WriteLanguage(dir, "German", perFile);
  const std::string appDir = dir.string() + "/";
  std::printf("%zu strings a language (%zu a file), English %.1f MB\n", strings, perFile, bytes / 1e6);

  std::size_t lines = 0;
  const double floor = Time([&] { lines = ReadAndSplit(dir, "English"); });
  std::printf("  %-44s %8.3f s  (%zu lines)\n", "floor: read and split four files", floor, lines);

  // Where the time goes: the reader alone, one file after the other on one thread.
  const double reader = Time([&] {
    for (std::string_view file : editor::ResourceFiles) editor::ReadResourceStrings(FilePath(dir, "Chinese", file));
  });
  std::printf("  %-44s %8.3f s  (part of the imports below, on other threads)\n", "reader alone, Chinese, one thread",
              reader);

  editor::TResourceTable table;
  auto fresh = [&] {
    table.Close();
    table.CreateEmpty();
  };
  {
    std::vector<std::unique_ptr<editor::ResourceFileStrings>> read;
    for (std::string_view file : editor::ResourceFiles)
      read.push_back(editor::ReadResourceStrings(FilePath(dir, "English", file)));
    const double merge = Time(
        [&] {
          for (std::size_t f = 0; f < read.size(); ++f)
            table.MergeColumn(editor::ResourceFiles[f], read[f]->strings, "Original");
        },
        fresh);
    std::printf("  %-44s %8.3f s\n", "merge alone, English into an empty table", merge);
  }
  auto withEnglish = [&] {
    fresh();
    editor::ImportLanguage(table, appDir, "English", "Original");
  };
  auto withBoth = [&] {
    withEnglish();
    editor::ImportLanguage(table, appDir, "Chinese", "Translated");
  };
  Print({"import into an empty table",
         Time([&] { editor::ImportLanguage(table, appDir, "English", "Original"); }, fresh), floor, 3},
        strings);
  std::printf("  %-44s %8.3f s  (no earlier run freed memory for it to reuse)\n", "  the first of those runs", firstRun);
  if (table.RowCount() != static_cast<int>(strings)) std::printf("  !! %d rows\n", table.RowCount());
  // The new rows take their places in the key order when the grid first asks.
  const double settle = Time(
      [&] {
        table.MoveToFirst();
        table.RowNumber();
      },
      [&] {
        fresh();
        editor::ImportLanguage(table, appDir, "English", "Original");
      });
  std::printf("  %-44s %8.3f s  (no floor: the grid's first question after an import)\n",
              "then putting the new rows in key order", settle);
  Print({"import of a second language, merged by key",
         Time([&] { editor::ImportLanguage(table, appDir, "Chinese", "Translated"); }, withEnglish), floor, 3},
        strings);
  Print({"the same language again (re-import)",
         Time([&] { editor::ImportLanguage(table, appDir, "Chinese", "Translated"); }, withBoth), floor, 3},
        strings);
  Print({"another language, column emptied first",
         Time(
             [&] {
               editor::ImportReport report;
               editor::ImportLanguage(table, appDir, "German", "Translated", editor::ImportOptions{true}, report);
             },
             withBoth),
         floor, 3},
        strings);

  // Save: the four files of the table as it stands, against writing their bytes.
  withBoth();
  fs::create_directories(dir / "Out");
  const double save = Time([&] { editor::ExportLanguage(table, appDir, "Out", "936", false); });
  std::vector<std::string> written;
  for (std::string_view file : editor::ResourceFiles)
    written.push_back(platform::ReadWholeFile(FilePath(dir, "Out", file)));
  const double write = Time([&] {
    for (std::size_t f = 0; f < written.size(); ++f) {
      platform::ReplaceFileAtomically(FilePath(dir, "Out", editor::ResourceFiles[f]), written[f]);
    }
  });
  Print({"Save, four files (floor: writing the bytes)", save, write, 2}, strings);
  table.Close();
  std::vector<std::string>().swap(written);
  // Memory: what stays allocated with every table closed (room kept for reuse), and
  // the live heap bytes after an import into an empty table and at their peak
  // during it, room kept included.
  {
    const double mb = 1e6;
    const std::size_t atRest = bench_heap::liveBytes.load();
    std::printf("  %-44s %8.1f MB  (every table closed)\n", "memory kept at rest", (atRest - startBytes) / mb);
    bench_heap::peakBytes = atRest;
    editor::TResourceTable measured;
    measured.CreateEmpty();
    editor::ImportLanguage(measured, appDir, "English", "Original");
    std::printf("  %-44s %8.1f MB  peak %8.1f MB\n", "memory after an import into an empty table",
                (bench_heap::liveBytes.load() - startBytes) / mb, (bench_heap::peakBytes.load() - startBytes) / mb);
    measured.Close();
    std::printf("  %-44s %8.1f MB\n", "memory kept at rest after it", (bench_heap::liveBytes.load() - startBytes) / mb);
  }
  fs::remove_all(dir);
}

// Rows sharing one key (a table file may hold them): an import's lookups must not
// walk them. The table holds `rows` rows of one key; a file of `rows` strings, that
// key among them, is imported into it.
double SharedKeyImport(const fs::path& root, std::size_t rows) {
  const fs::path dir = root / ("shared" + std::to_string(rows));
  fs::create_directories(dir / "English");
  std::string bytes = "<?xml version=\"1.1\" encoding=\"utf-8\"?>\r\n<Resources CodePage=\"1252\">\r\n";
  for (std::size_t i = 0; i < rows; ++i) {
    bytes += "  <StrRes Name=\"" + (i % 2 ? "id" + std::to_string(i) : std::string("shared")) + "\" Text=\"t\"/>\r\n";
  }
  bytes += "</Resources>\r\n";
  platform::WriteWholeFile((dir / "English" / "vltrcClass.XML").string(), bytes);
  editor::TResourceTable table;
  const double seconds = Time(
      [&] { editor::LoadResourceFile(table, (dir / "English" / "vltrcClass.XML").string(), "vltrcClass", "Original"); },
      [&] {
        table.Close();
        table.CreateEmpty();
        table.SuspendViews();
        for (std::size_t i = 0; i < rows; ++i) {
          table.BeginInsert();
          table.SetFieldText("ResFile", "vltrcClass");
          table.SetFieldText("ResID", "shared");
          table.PostRow();
        }
        table.FindRow("vltrcClass", "shared");  // the lookup cursor holds them all
      });
  fs::remove_all(dir);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  startBytes = bench_heap::liveBytes.load();
  text::SetCodePage("UTF-8");
  std::vector<std::size_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoul(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {100000, 1000000};
  const fs::path root = fs::temp_directory_path() / ("import_bench_" + std::to_string(::getpid()));
  for (std::size_t strings : sizes) RunSize(root, strings);

  std::printf("growth (time a string, largest size against smallest):\n");
  for (const auto& [what, figures] : perString) {
    if (figures.size() < 2) continue;
    const double growth = figures.back().second / figures.front().second;
    std::printf("  %-44s x%.2f%s\n", what.c_str(), growth, growth > 1.5 ? "  grows faster than the input" : "");
  }
  const double small = SharedKeyImport(root, 50000), large = SharedKeyImport(root, 100000);
  std::printf("import into rows sharing one key: 50k %.4f s, 100k %.4f s, x%.2f for twice the rows%s\n", small, large,
              large / small, large / small > 3 ? "  grows faster than the input" : "");
  fs::remove_all(root);
  return 0;
}
