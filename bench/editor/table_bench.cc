// Figures for the working table at 10k, 100k and 1M rows (or the counts given as
// arguments): the editor's import pattern, order changes, filters, a full walk, save
// and open, each as a ratio to bare pugixml parsing or writing the same table file,
// and the peak of live heap bytes during each against the bytes of text held.
//
// Data: four resource files, synthetic and deterministic, identifiers and English
// texts of realistic lengths, a quarter of the translations in Chinese.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "editor/table/resource_table.h"
#include "platform/files.h"
#include "live_heap.h"
#include "resource_data.h"
#include "text/code_page.h"

namespace {

// pugixml's allocation hook reports failure by a null return, so an exception from the allocator
// is caught here instead of passing through the library's code. Going through bench_heap lets the
// parse floor's peak be read from the same counters as the table's own operations.
void* PugiAllocate(std::size_t size) {
  try {
    return bench_heap::Allocate(size);
  } catch (...) {
    return nullptr;
  }
}

// ---- Synthetic resource strings -------------------------------------------------------

using bench_data::kFiles;
using bench_data::kGerman;
using bench_data::kHan;
using bench_data::kWords;
using bench_data::Rng;

struct Entry {
  std::string file, id, original, translated;
};

// The seed is fixed, so a given count yields the same rows in each run. Each draw advances the one
// generator, so adding, removing or reordering a draw changes all the data after it.
std::vector<Entry> MakeEntries(std::size_t count) {
  Rng rng{42};
  std::vector<Entry> entries;
  entries.reserve(count);
  const std::size_t shares[] = {35, 30, 15, 20};  // per cent of the rows in each file
  for (std::size_t f = 0, made = 0; f < 4; ++f) {
    // The last file takes what the others left, so rounding loses no row: a count of 10 gives 3, 3
    // and 1 by integer division, and the fourth file gets 10 - 7 = 3.
    std::size_t inFile = f == 3 ? count - made : count * shares[f] / 100;
    for (std::size_t i = 0; i < inFile; ++i) {
      Entry e;
      e.file = kFiles[f];
      e.id = (rng.Below(3) == 0 ? "rs" : "pr");
      for (std::size_t w = 0, words = 1 + rng.Below(3); w < words; ++w) {
        std::string word = kWords[rng.Below(40)];
        // Upper-cases an ASCII letter by its offset from 'a' ("page" becomes "Page"), so the word
        // has to begin with a lower-case letter.
        word[0] = static_cast<char>(word[0] - 'a' + 'A');
        e.id += word;
      }
      // The number runs on across files: with 100 rows the second file starts at 35. Import relies
      // on distinct keys, since a repeated one would be edited instead of inserted.
      e.id += std::to_string(made + i);  // unique within the file
      for (std::size_t w = 0, words = 2 + rng.Below(9); w < words; ++w) {
        e.original += (w ? " " : "") + std::string(kWords[rng.Below(40)]);
      }
      // An ampersand must be escaped in XML, and so must an apostrophe in a value quoted with
      // apostrophes. The two draws are independent, so about one text in a hundred gets both.
      if (rng.Below(10) == 0) e.original += " & more";
      if (rng.Below(10) == 0) e.original = "'" + e.original + "'";
      if (rng.Below(4) == 0) {
        for (std::size_t c = 0, chars = 3 + rng.Below(20); c < chars; ++c) e.translated += kHan[rng.Below(20)];
      } else {
        for (std::size_t w = 0, words = 2 + rng.Below(9); w < words; ++w) {
          e.translated += (w ? " " : "") + std::string(kGerman[rng.Below(16)]);
        }
      }
      entries.push_back(std::move(e));
    }
    made += inFile;
  }
  // Resource files list their strings in no particular order.
  for (std::size_t i = entries.size(); i > 1; --i) std::swap(entries[i - 1], entries[rng.Below(i)]);
  return entries;
}

// ---- Measuring ------------------------------------------------------------------------

struct Figure {
  double seconds = 1e300;
  std::size_t peak = 0;
};

// Runs `work` `times` times; keeps the best time and the highest peak of live bytes.
Figure Measure(int times, const std::function<void()>& work, const std::function<void()>& prepare = {}) {
  // The preparation runs before the clock starts and before the peak is reset, so neither figure
  // includes it. The peak restarts from the bytes live at that moment, not from zero: data already
  // held counts, while an earlier operation's higher peak does not.
  Figure figure;
  for (int i = 0; i < times; ++i) {
    if (prepare) prepare();
    bench_heap::peakBytes = bench_heap::liveBytes.load();
    auto start = std::chrono::steady_clock::now();
    work();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figure.seconds = std::min(figure.seconds, seconds);
    figure.peak = std::max(figure.peak, bench_heap::peakBytes.load());
  }
  return figure;
}

// Run calls this twice on one table. The first pass finds no key and inserts rows with the
// original only; the second finds each row and adds its translation. BeginEdit takes no row, so it
// depends on FindRow having just made the match current.
void Import(editor::TResourceTable& table, const std::vector<Entry>& entries, bool originals) {
  table.SuspendViews();
  table.SetFilter("");
  table.SetFiltered(false);
  for (const Entry& e : entries) {
    if (table.FindRow(e.file, e.id)) {
      table.BeginEdit();
    } else {
      table.BeginInsert();
      table.SetFieldText("ResFile", e.file);
      table.SetFieldText("ResID", e.id);
    }
    table.SetFieldText(originals ? "Original" : "Translated", originals ? e.original : e.translated);
    table.PostRow();
  }
  table.ResumeViews();
}

void Run(std::size_t count, const std::string& folder) {
  std::vector<Entry> entries = MakeEntries(count);
  // Serves as the divisor of the memory ratios and as the total the walk must read back.
  std::size_t textBytes = 0;
  for (const Entry& e : entries) textBytes += e.file.size() + e.id.size() + e.original.size() + e.translated.size();
  const std::string path = folder + "/table_" + std::to_string(count) + ".xml";
  const std::string copy = folder + "/table_" + std::to_string(count) + "_pugixml.xml";

  // The status bar reads the position at every move, as the editor's handler does.
  long long statusSum = 0;
  auto status = [&statusSum](editor::TResourceTable& table) {
    table.SetAfterScroll([&statusSum, &table] { statusSum += table.RowNumber() + table.RowCount(); });
  };

  // Small files take milliseconds: their best time needs more runs to show.
  const int repeats = static_cast<int>(std::clamp<std::size_t>(1000000 / count, 3, 30));

  // Memory is counted above what the generated strings themselves take.
  const std::size_t baseline = bench_heap::liveBytes;
  // Figures wait here under their names because the floors they are divided by are measured last.
  std::vector<std::pair<std::string, Figure>> rows;
  std::size_t held = 0;
  {
    // The block destroys this table before "open" is measured, so that peak covers the newly
    // opened table alone.
    editor::TResourceTable table;
    status(table);
    Figure importEmpty = Measure(1, [&] {
      table.CreateEmpty();
      Import(table, entries, true);
    });
    // Runs once, since a repeat would overwrite translations already set instead of filling empty
    // ones.
    Figure importFull = Measure(1, [&] { Import(table, entries, false); });
    // Taken after both imports and before any sort or filter, so it is the size of the filled
    // table at rest.
    held = bench_heap::liveBytes - baseline;
    rows.push_back({"import into empty", importEmpty});
    rows.push_back({"import into full", importFull});
    Figure translationOrder = Measure(1, [&] { table.SetIndexFieldNames("Translated;ResFile;ResId"); });
    Figure keyOrder = Measure(1, [&] { table.SetIndexFieldNames("ResFile;ResId"); });
    rows.push_back({"order: by translation", translationOrder});
    rows.push_back({"order: back to key", keyOrder});
    // Switching the filter off before each round makes every round apply it anew. It is left on
    // afterwards, which the next measurement needs.
    rows.push_back({"file filter", Measure(
                                       3,
                                       [&] {
                                         table.SetFilter("ResFile='vltrcDesgn'");
                                         table.SetFiltered(true);
                                       },
                                       [&] { table.SetFiltered(false); })});
    // Filtering is still on, so setting the text is what gets timed; the preparation puts the file
    // filter back so that each round changes the expression.
    rows.push_back({"Like '%x%' filter", Measure(
                                             3, [&] { table.SetFilter(" [Original] Like '%ing%'"); },
                                             [&] { table.SetFilter("ResFile='vltrcDesgn'"); })});
    // The walk has to visit all rows, or its byte count would fall short of textBytes.
    table.SetFiltered(false);
    rows.push_back({"walk reading every field", Measure(3, [&] {
                      std::size_t bytes = 0;
                      table.SuspendViews();
                      for (table.MoveToFirst(); !table.AtEnd(); table.MoveToNext()) {
                        bytes += table.FieldText("ResFile").size() + table.FieldText("ResID").size() +
                                 table.FieldText("Original").size() + table.FieldText("Translated").size();
                      }
                      table.ResumeViews();
                      if (bytes != textBytes) std::printf("walk read %zu bytes, expected %zu\n", bytes, textBytes);
                    })});
    // Besides being timed, this writes the file that the atomic write, the open and both floors
    // read.
    rows.push_back({"save", Measure(repeats, [&] { table.SaveToXml(path); })});
  }
  {
    // The part of a save that is the platform's temporary file, flush and rename.
    std::string bytes = platform::ReadWholeFile(path);
    // The contents are loaded beforehand, so reading them is not timed, though they do count in
    // the peak.
    rows.push_back({"  of which atomic write", Measure(repeats, [&] { platform::ReplaceFileAtomically(copy, bytes); })});
  }
  // The table is local to the work, so the time includes destroying it, as the parse floor
  // includes destroying its document.
  rows.push_back({"open", Measure(repeats, [&] {
                    editor::TResourceTable table;
                    table.OpenFromFile(path);
                  })});

  Figure floorParse = Measure(repeats, [&] {
    pugi::xml_document document;
    document.load_file(path.c_str(), pugi::parse_escapes, pugi::encoding_utf8);
  });
  // Parsed again outside the timing, because the write floor needs a tree that outlives the
  // measured parse.
  pugi::xml_document document;
  document.load_file(path.c_str(), pugi::parse_escapes, pugi::encoding_utf8);
  Figure floorWrite =
      Measure(repeats, [&] { document.save_file(copy.c_str(), "\t", pugi::format_default | pugi::format_no_declaration); });
  document.reset();

  std::printf("\n%zu rows: %.1f MB of text, table file %.1f MB, table holds %.1f MB (%.2fx the text)\n", count,
              textBytes / 1e6, std::filesystem::file_size(path) / 1e6, held / 1e6,
              static_cast<double>(held) / textBytes);
  // Peaks are absolute, so the baseline comes off first: with 10 MB of text, a baseline of 15 MB
  // and a peak of 35 MB print as 2.00x. The entries stay alive throughout, which keeps the
  // unsigned difference from wrapping.
  auto ratio = [&](std::size_t peak) { return static_cast<double>(peak - baseline) / textBytes; };
  std::printf("  floor: pugixml parse %.1f ms (peak %.2fx text), pugixml write %.1f ms\n", 1000 * floorParse.seconds,
              ratio(floorParse.peak), 1000 * floorWrite.seconds);
  std::printf("  %-26s %9s %12s %11s\n", "operation", "ms", "vs floor", "peak/text");
  for (const auto& [name, figure] : rows) {
    // Matched by the exact label, leading spaces included; a renamed row would silently be
    // compared with the parse floor.
    bool writes = name == "save" || name == "  of which atomic write";
    double floor = writes ? floorWrite.seconds : floorParse.seconds;
    std::printf("  %-26s %9.1f %8.2fx %-3s %8.2fx\n", name.c_str(), 1000 * figure.seconds, figure.seconds / floor,
                writes ? "(w)" : "(p)", ratio(figure.peak));
  }
  std::filesystem::remove(path);
  std::filesystem::remove(copy);
  if (statusSum == 42) std::printf(" ");  // keeps the status reads from being optimised away
}

}  // namespace

int main(int argc, char** argv) {
  text::SetCodePage("UTF-8");
  // Has to precede the first pugixml allocation, otherwise Release could be handed a block that
  // the default allocator made.
  pugi::set_memory_management_functions(PugiAllocate, bench_heap::Release);
  std::vector<std::size_t> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::strtoull(argv[i], nullptr, 10));
  if (counts.empty()) counts = {10000, 100000, 1000000};
  // The process id keeps simultaneous runs out of each other's files.
  std::string folder =
      (std::filesystem::temp_directory_path() / ("pk_table_bench_" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(folder);
  std::printf("Times are the best of three runs (open, save and the floors: of up to 30 for small tables);\n"
              "(p) against the pugixml parse, (w) the pugixml write.\n");
  std::printf("Peak: the most live heap bytes during the operation, the table included, over the text's bytes.\n");
  for (std::size_t count : counts) Run(count, folder);
  std::filesystem::remove_all(folder);
  return 0;
}
