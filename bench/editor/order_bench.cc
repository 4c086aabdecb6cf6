// The sort by translation ("Translated;ResFile;ResId") at 100k and 1M rows (or the
// counts given as arguments), for the spreads of values a table meets: every
// translation distinct, half of them empty, a few distinct texts, and all empty (a
// new language). Each time is the median of five sorts, printed against a floor
// measured in the same run: std::sort of as many 64-bit keys, the least a
// comparison sort of that many rows costs. Ties must cost no more than distinct
// values, so the slowest spread is printed against the fastest as well.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "editor/table/row_order.h"
#include "editor/table/store/row_store.h"

namespace {

struct Rng {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
};

const char* kFiles[] = {"vltrcClass", "vltrcDesgn", "vltrcExports", "vltrcInsp"};
const char* kWords[] = {"Seite", "Anzahl", "Besitzer", "Name",    "Titel",  "Bericht", "Feld", "Wert",
                        "Drucken", "Vorschau", "Spalte", "Zeile", "Kopf", "Fu\xC3\x9F", "Gr\xC3\xB6\xC3\x9F" "e",
                        "\xC3\x9C" "ber"};

enum class Spread { Distinct, HalfEmpty, FewDistinct, AllEmpty };
const char* NameOf(Spread spread) {
  switch (spread) {
    case Spread::Distinct: return "all distinct";
    case Spread::HalfEmpty: return "half empty";
    case Spread::FewDistinct: return "8 distinct texts";
    case Spread::AllEmpty: return "all empty";
  }
  return "";
}

// ResFile, ResID, Original, Translated; identifiers unique within a file, texts of
// German words, which share long prefixes.
void Fill(editor::RowStore& rows, std::size_t count, Spread spread) {
  Rng rng{7};
  std::vector<std::string> few;
  for (int i = 0; i < 8; ++i) few.push_back(std::string(kWords[i]) + " " + kWords[15 - i]);
  for (std::size_t i = 0; i < count; ++i) {
    std::string id = (rng.Below(3) == 0 ? "rs" : "pr") + std::string(kWords[rng.Below(16)]) + std::to_string(i);
    std::string translated;
    bool null = false;
    bool empty = spread == Spread::AllEmpty || (spread == Spread::HalfEmpty && rng.Below(2) == 0);
    if (empty) {
      null = rng.Below(2) == 0;  // never assigned, or assigned an empty text
    } else if (spread == Spread::FewDistinct) {
      translated = few[rng.Below(few.size())];
    } else {
      for (std::size_t w = 0, words = 2 + rng.Below(6); w < words; ++w) translated += (w ? " " : "") + std::string(kWords[rng.Below(16)]);
      translated += " " + std::to_string(i);  // distinct, and only at the end
    }
    editor::FieldValue values[4] = {std::string_view(kFiles[rng.Below(4)]), std::string_view(id), std::nullopt,
                                    null ? editor::FieldValue() : editor::FieldValue(translated)};
    rows.Add(values);
  }
}

double Seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void Run(std::size_t count) {
  constexpr int kRuns = 5;
  std::vector<double> floors;
  for (int i = 0; i < kRuns; ++i) {
    Rng rng{1};
    std::vector<std::uint64_t> keys(count);
    for (std::uint64_t& key : keys) key = rng.Next();
    floors.push_back(Seconds([&] { std::sort(keys.begin(), keys.end()); }));
  }
  const double floor = Median(floors);
  std::printf("\n%zu rows; floor: std::sort of %zu 64-bit keys %.1f ms\n", count, count, 1000 * floor);
  std::printf("  %-18s %10s %10s\n", "translations", "ms", "vs floor");
  double fastest = 1e300, slowest = 0;
  const char* only = std::getenv("ORDER_BENCH_SPREAD");
  for (Spread spread : {Spread::Distinct, Spread::HalfEmpty, Spread::FewDistinct, Spread::AllEmpty}) {
    if (only && std::string(only) != NameOf(spread)) continue;
    editor::RowStore rows(4);
    Fill(rows, count, spread);
    // The sort starts from the key order, as switching the sort on does.
    std::vector<editor::RowId> keyOrder(count);
    for (std::size_t i = 0; i < count; ++i) keyOrder[i] = static_cast<editor::RowId>(i);
    editor::RowOrder(rows, {0, 1}).Sort(keyOrder);
    const editor::RowOrder byTranslation(rows, {3, 0, 1});
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
      std::vector<editor::RowId> view = keyOrder;
      times.push_back(Seconds([&] { byTranslation.Sort(view); }));
    }
    const double time = Median(times);
    fastest = std::min(fastest, time);
    slowest = std::max(slowest, time);
    std::printf("  %-18s %10.1f %9.1fx\n", NameOf(spread), 1000 * time, time / floor);
  }
  std::printf("  slowest spread / fastest: %.2fx; goal at 1M rows: every spread at most 300 ms\n", slowest / fastest);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::size_t> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::strtoull(argv[i], nullptr, 10));
  if (counts.empty()) counts = {100000, 1000000};
  std::printf("Sort by translation: medians of 5 sorts.\n");
  for (std::size_t count : counts) Run(count);
  return 0;
}
