// Figures for the translation checks at 1M rows (or the count given as the first
// argument): the checker over every row, the progress count over a working table
// with its findings cache cold (every row checked) and warm (every row hashed
// only), and the walk to the next row to review. Each is printed as seconds and
// as a ratio to a floor measured in the same run: hashing both texts of every row,
// the least any pass that looks at every text can cost. Times are the thread's
// processor time, the best of five rounds.
//
// Data: the sample languages' strings, English against each translation, made
// distinct per row; one row in eight untranslated, one in sixteen with a mistake.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/checks/table_checks.h"
#include "editor/checks/translation_checker.h"
#include "editor/logic/resource_import.h"
#include "text/code_page.h"

namespace {

// The thread's processor time: the machine is shared, and waiting for a core
// says nothing about the checks.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The best of five rounds.
double Seconds(const std::function<void()>& work) {
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    const double start = ThreadSeconds();
    work();
    best = std::min(best, ThreadSeconds() - start);
  }
  return best;
}

struct Pair {
  std::string original;
  std::optional<std::string> translated;
};

std::vector<Pair> SamplePairs(const std::string& samples) {
  std::vector<Pair> pairs;
  for (const char* language : {"German", "French", "Russian", "Japanese", "Chinese"}) {
    editor::TResourceTable table;
    table.CreateEmpty();
    editor::ImportLanguage(table, samples, "English", "Original");
    editor::ImportLanguage(table, samples, language, "Translated");
    const std::size_t original = table.FieldIndex("Original"), translated = table.FieldIndex("Translated");
    for (std::size_t i = 0; i < static_cast<std::size_t>(table.RowCount()); ++i) {
      pairs.push_back({std::string(*table.ViewFieldValue(i, original)), std::string(*table.ViewFieldValue(i, translated))});
    }
  }
  return pairs;
}

std::vector<Pair> Rows(const std::vector<Pair>& samples, std::size_t count) {
  const char* mistakes[] = {" %s", "&", " <", "  ", "."};
  std::vector<Pair> rows;
  rows.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    Pair row = samples[i % samples.size()];
    row.original += " " + std::to_string(i);
    if (i % 8 == 3) row.translated.reset();
    else if (i % 16 == 5) *row.translated += mistakes[(i / 16) % 5];
    else *row.translated += " " + std::to_string(i);
    rows.push_back(std::move(row));
  }
  return rows;
}

void Report(const char* what, double seconds, double floor, const char* goal = nullptr) {
  std::printf("%-44s %8.3f s  %6.1fx the floor%s%s\n", what, seconds, seconds / floor, goal ? "  " : "", goal ? goal : "");
}

}  // namespace

int main(int argc, char** argv) {
  text::SetCodePage("UTF-8");
  const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  const char* source = std::getenv("PK_SOURCE_DIR");
  const std::string samples = (std::filesystem::path(source ? source : PK_SOURCE_DIR_DEFAULT) / "samples").string() + "/";
  const std::vector<Pair> rows = Rows(SamplePairs(samples), count);

  std::size_t sink = 0;
  const double floor = Seconds([&] {
    const std::hash<std::string_view> hash;
    for (const Pair& row : rows) sink += hash(row.original) + (row.translated ? hash(*row.translated) : 0);
  });
  std::printf("%zu rows; floor (hashing both texts of every row) %.3f s\n", count, floor);

  editor::checks::TranslationChecker checker;
  editor::checks::Findings findings;
  std::size_t found = 0;
  const double check = Seconds([&] {
    found = 0;
    for (const Pair& row : rows) {
      checker.Check(row.original, row.translated ? editor::checks::StoredText(*row.translated) : std::nullopt, findings);
      found += !findings.empty();
    }
  });
  Report("checker, every row", check, floor, check < 0.2 ? "(goal 0.2 s: met)" : "(goal 0.2 s: MISSED)");

  editor::TResourceTable table;
  table.CreateEmpty();
  table.SuspendViews();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    table.BeginInsert();
    table.SetFieldText("ResFile", "vltrcClass");
    table.SetFieldText("ResID", "id" + std::to_string(i));
    table.SetFieldText("Original", rows[i].original);
    if (rows[i].translated) table.SetFieldText("Translated", *rows[i].translated);
    table.PostRow();
  }
  table.ResumeViews();
  table.MoveToFirst();

  editor::checks::Progress progress;
  Report("progress of the view, cache cold", Seconds([&] {
           editor::checks::FindingsCache cold;
           cold.SetFields(editor::checks::FieldsOf(table));
           progress = editor::checks::CountView(table, cold);
         }),
         floor);
  editor::checks::FindingsCache cache;
  cache.SetFields(editor::checks::FieldsOf(table));
  editor::checks::CountView(table, cache);
  Report("progress of the view, cache warm", Seconds([&] { progress = editor::checks::CountView(table, cache); }), floor);
  Report("progress of the whole table, cache warm", Seconds([&] { editor::checks::CountTable(table, cache); }), floor);
  // The walk from the first row to the last row to review, over a view where only
  // the last row needs it: the worst case of a jump.
  table.SetRowCondition([](const editor::RowReader&, editor::RowId) { return true; });
  Report("jump over the whole view to the last row", Seconds([&] {
           table.FindInView(0, true, [&](editor::RowId row) {
             const bool review = cache.Summary(table.Rows(), row).NeedsReview();  // every row looked at
             return review && row + 1 == rows.size();
           });
         }),
         floor);
  std::printf("%s (%zu rows with findings)\n", editor::checks::ProgressText(progress).c_str(), found);
  return sink == 42 ? 1 : 0;
}
