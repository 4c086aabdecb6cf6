// Figures for the translation memory, on one thread unless said otherwise:
//   search      the best 5 matches of 1,000 new originals in a memory of 100,000
//               synthetic interface strings (memory_data.h): median, 99th
//               percentile and worst per query, beside the full scan that compares
//               each with every original (the floor of exactness), whose results
//               must be the same, match for match, or the run fails
//   load        the workspace memory file of those pairs read into entries ready
//               for matching, against reading its bytes (the floor), and one read
//               of their size into room not written before (all a load must do at
//               the least); each into room the allocator used before, and into
//               fresh pages as a process's first load takes them; then the index
//               for matching built from the entries (TranslationMemory::Add);
//               printed last, as it is measured last
//   pretranslate  100,000 new originals filled (exact, adapted and fuzzy at 75 %)
//               on every core
//   translate-toolkit  its matcher (translate.search.match, as pot2po --tm uses
//               it) on the same memory, written as TMX, for the first 20 queries (100 below 50,000 pairs),
//               when /usr/bin/python3 has it
// Arguments: [memory size] [queries]; 0 queries measures the load alone. Times are
// wall-clock; the load's the medians of rounds that take turns, the index's the
// best of three.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/plain_text/xml_references.h"
#include "editor/memory/memory_file.h"
#include "editor/memory/pretranslation.h"
#include "editor/memory/tmx_file.h"
#include "editor/memory/translation_memory.h"
#include "memory_data.h"
#include "platform/files.h"

namespace {

using Clock = std::chrono::steady_clock;
using editor::memory::Suggestion;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double BestOf3(const std::function<void()>& work) {
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    const auto start = Clock::now();
    work();
    best = std::min(best, Seconds(start));
  }
  return best;
}

struct Spread {
  double median, p99, worst;
};

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

Spread SpreadOf(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times[times.size() * 99 / 100], times.back()};
}

bool SameResults(const std::vector<Suggestion>& a, const std::vector<Suggestion>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].percent != b[i].percent || a[i].original != b[i].original ||
        a[i].translation != b[i].translation) {
      return false;
    }
  }
  return true;
}

std::string SamplesDir() {
  const char* dir = std::getenv("PK_SOURCE_DIR");
  return std::string(dir ? dir : PK_SOURCE_DIR_DEFAULT) + "/samples/";
}

// Loading the memory file against reading its bytes. Last of the figures: the
// allocator settings its rounds need stay set (a threshold set by hand turns off
// the allocator's own, which would make every larger scratch list of a search a
// mapping of its own), and they must not fall on the search or the pretranslation.
void LoadFigures(const std::string& path) {
  // Rounds that take turns, so that the machine's other work falls on every figure
  // alike; medians. Each round measures with the allocator told to hand out room
  // used before (no large block returned to the system), then to take fresh pages
  // from the system for every large block, as a process's first load does.
  constexpr int kRounds = 11;
  std::vector<double> readUsed, readFresh, onceUsed, onceFresh, loadUsed, loadFresh;
  std::string used;
  std::size_t bytes = 0, loaded = 0;
  const auto time = [](std::vector<double>& into, const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    into.push_back(Seconds(start));
  };
  const auto readOnce = [&] {
    const platform::InputFile file(path);
    const std::unique_ptr<char[]> room(new char[file.SizeHint() + 1]);
    bytes = file.ReadAt(0, room.get(), file.SizeHint() + 1);
  };
  const auto loadOnce = [&] { loaded = editor::memory::MemoryFile(path).Entries().size(); };
  for (int round = 0; round < kRounds; ++round) {
    ::mallopt(M_MMAP_MAX, 0);  // large blocks from the heap, kept there when freed
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    loadOnce();  // the heap holds a load's room
    time(readUsed, [&] { platform::ReadWholeFile(path, used); });
    time(onceUsed, readOnce);
    time(loadUsed, loadOnce);
    ::malloc_trim(0);  // the free room given back: touched again, it is fresh pages
    ::mallopt(M_MMAP_MAX, 1 << 16);  // large blocks mapped afresh, unmapped when freed
    ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
    time(readFresh, [&] { (void)platform::ReadWholeFile(path); });
    time(onceFresh, readOnce);
    time(loadFresh, loadOnce);
  }
    std::printf("load: %zu bytes, %zu entries, medians of %d rounds; into room used before, then into fresh room:\n",
              bytes, loaded, kRounds);
  const auto figure = [&](const char* what, const std::vector<double>& usedTimes, const std::vector<double>& freshTimes) {
    const double u = Median(usedTimes), f = Median(freshTimes);
    std::printf("  %-44s %7.3f ms (%.2fx)  %7.3f ms (%.2fx)\n", what, u * 1e3, u / Median(readUsed), f * 1e3,
                f / Median(readFresh));
  };
  figure("reading the bytes (ReadWholeFile): the floor", readUsed, readFresh);
  figure("one read of their size into room not written", onceUsed, onceFresh);
  figure("loaded: entries ready for matching", loadUsed, loadFresh);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t memorySize = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
  const std::size_t queryCount = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1000;
  memory_bench::SyntheticStrings strings(SamplesDir(), 7);
  const std::vector<memory_bench::SyntheticPair> pairs = strings.Pairs(memorySize);
  std::vector<std::string> queries;
  for (std::size_t i = 0; i < queryCount; ++i) queries.push_back(strings.Next());
  std::size_t characters = 0;
  for (const auto& pair : pairs) characters += pair.original.size();
  std::printf("memory: %zu pairs, %.1f bytes an original on average; %zu queries\n", pairs.size(),
              static_cast<double>(characters) / static_cast<double>(pairs.size()), queries.size());

  // The workspace file of the pairs, loaded against reading its bytes.
  const std::string folder = std::filesystem::temp_directory_path() / ("memory_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/Parlivo.TM";
  {
    std::vector<editor::memory::MemoryEntry> entries;
    for (const auto& pair : pairs) entries.push_back({"en", "de", "bench.tmx", pair.original, pair.translation});
    platform::ReplaceFileAtomically(path, editor::memory::FormatMemoryFile(editor::memory::MemoryFile(""), entries));
  }
  const double readBytes = BestOf3([&] { (void)platform::ReadWholeFile(path); });
  editor::memory::TranslationMemory memory;
  const double index = BestOf3([&] {
    editor::memory::MemoryFile file(path);
    editor::memory::TranslationMemory built;
    for (const auto& entry : file.Entries()) built.Add(entry.Original(), entry.Translation(), {std::string(entry.Origin()), {}});
    memory = std::move(built);
  });
  std::printf("load: loaded and indexed for matching (TranslationMemory::Add) in %.1f ms, %.0fx reading the bytes\n",
              index * 1e3, index / readBytes);
  if (queries.empty()) {
    LoadFigures(path);
    std::filesystem::remove_all(folder);
    return 0;
  }

  std::vector<double> ours, full;
  std::size_t mismatches = 0, results = 0;
  for (const std::string& query : queries) {
    auto start = Clock::now();
    const std::vector<Suggestion> found = memory.Suggestions(query);
    ours.push_back(Seconds(start));
    start = Clock::now();
    const std::vector<Suggestion> scanned = memory.FullScanSuggestions({query, 5});
    full.push_back(Seconds(start));
    results += found.size();
    if (!SameResults(found, scanned)) {
      if (++mismatches <= 3) std::printf("MISMATCH for \"%s\"\n", query.c_str());
    }
  }
  const Spread fast = SpreadOf(ours), scan = SpreadOf(full);
  std::printf("search: median %.3f ms, 99th %.3f ms, worst %.3f ms a query (%.1f matches a query)\n",
              fast.median * 1e3, fast.p99 * 1e3, fast.worst * 1e3,
              static_cast<double>(results) / static_cast<double>(queries.size()));
  std::printf("full scan: median %.3f ms, worst %.3f ms a query; the search takes %.3fx of it (median)\n",
              scan.median * 1e3, scan.worst * 1e3, fast.median / scan.median);
  if (mismatches) {
    std::printf("FAILED: %zu queries found other matches than the full scan\n", mismatches);
    return 1;
  }
  std::printf("every query's matches equal the full scan's\n");

  // Pretranslation of as many new strings, on every core.
  std::vector<std::string> fresh;
  for (std::size_t i = 0; i < memorySize; ++i) fresh.push_back(strings.Next());
  auto start = Clock::now();
  const auto fills = editor::memory::Pretranslate(memory, fresh, {75, 0});
  const double pretranslate = Seconds(start);
  start = Clock::now();
  const auto exactFills = editor::memory::Pretranslate(memory, fresh, {std::nullopt, 0});
  const double exactOnly = Seconds(start);
  std::printf("pretranslate: %zu strings in %.2f s with fuzzy matches at 75 %% (%zu filled); exact and adapted "
              "only %.3f s (%zu filled)\n",
              fresh.size(), pretranslate, fills.size(), exactOnly, exactFills.size());

  // translate-toolkit's matcher on the same memory, as TMX.
  std::vector<editor::memory::TmxUnit> units;
  for (const auto& pair : pairs) {
    units.push_back({editor::plain_text::DecodeReferences(pair.original), editor::plain_text::DecodeReferences(pair.translation), {}});
  }
  platform::ReplaceFileAtomically(folder + "/memory.tmx", editor::memory::FormatTmx("en", "de", units));
  std::string queryLines;
  const std::size_t toolkitQueries = std::min<std::size_t>(memorySize >= 50000 ? 20 : 100, queries.size());
  for (std::size_t i = 0; i < toolkitQueries; ++i) queryLines += editor::plain_text::DecodeReferences(queries[i]) + "\n";
  platform::ReplaceFileAtomically(folder + "/queries.txt", queryLines);
  const std::string script =
      "import sys, time\n"
      "from translate.storage import tmx\n"
      "from translate.search import match\n"
      "# Its heap compares units when two candidates are equally alike.\n"
      "from translate.storage import base\n"
      "base.TranslationUnit.__lt__ = lambda a, b: id(a) < id(b)\n"
      "store = tmx.tmxfile.parsefile(sys.argv[1])\n"
      "m = match.matcher(store, max_candidates=5, min_similarity=50, max_length=1000)\n"
      "queries = open(sys.argv[2], encoding='utf-8').read().splitlines()\n"
      "times = []\n"
      "for q in queries:\n"
      "    start = time.perf_counter(); m.matches(q); times.append(time.perf_counter() - start)\n"
      "times.sort()\n"
      "print('%.3f %.3f' % (times[len(times) // 2] * 1e3, times[-1] * 1e3))\n";
  platform::ReplaceFileAtomically(folder + "/match.py", script);
  const std::string command = "/usr/bin/python3 " + folder + "/match.py " + folder + "/memory.tmx " + folder +
                              "/queries.txt";
  std::fflush(stdout);
  FILE* python = ::popen(command.c_str(), "r");
  char line[256] = {};
  double toolkitMedian = 0, toolkitWorst = 0;
  if (python && std::fgets(line, sizeof line, python) && std::sscanf(line, "%lf %lf", &toolkitMedian, &toolkitWorst) == 2) {
    std::printf("translate-toolkit's matcher: median %.1f ms, worst %.1f ms a query (first %zu queries); ours is "
                "%.0fx faster (median)\n",
                toolkitMedian, toolkitWorst, toolkitQueries, toolkitMedian / (fast.median * 1e3));
  } else {
    std::printf("translate-toolkit's matcher: not run (/usr/bin/python3 with translate.search.match is missing)\n");
  }
  if (python) ::pclose(python);
  LoadFigures(path);
  if (!std::getenv("MEMORY_BENCH_KEEP")) std::filesystem::remove_all(folder);
  return 0;
}
