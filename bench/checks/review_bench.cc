// The translation review's recount after a bulk change, at 1M rows (or the strings
// per file given as the first argument, four files a language): two imports into an
// empty table (English as Original, Chinese as Translated) alone, against the same
// two imports each followed by the review's progress of the view, as the window asks
// for it. Prints both and their ratio, medians of five rounds of wall time (the
// recount may use several threads), and the recount's own share.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "editor/checks/translation_review.h"
#include "editor/logic/resource_import.h"
#include "resource_data.h"
#include "text/code_page.h"

namespace {

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> figures) {
  std::sort(figures.begin(), figures.end());
  return figures[figures.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  text::SetCodePage("UTF-8");
  const std::size_t strings = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 250000;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pk_review_bench_" + std::to_string(getpid()));
  bench_data::WriteLanguage(dir, "English", strings);
  bench_data::WriteLanguage(dir, "Chinese", strings);
  const std::string app = dir.string() + "/";

  std::vector<double> alone, reviewed, recount, within, firstCount, secondCount;
  editor::checks::Progress progress;
  for (int round = 0; round < 5; ++round) {
    {
      editor::TResourceTable table;
      table.CreateEmpty();
      const double start = Seconds();
      editor::ImportLanguage(table, app, "English", "Original");
      editor::ImportLanguage(table, app, "Chinese", "Translated");
      alone.push_back(Seconds() - start);
    }
    {
      editor::TResourceTable table;
      table.CreateEmpty();
      editor::checks::TranslationReview review(table);
      const double start = Seconds();
      editor::ImportLanguage(table, app, "English", "Original");
      const double first = Seconds();
      review.ViewProgress();
      const double firstDone = Seconds();
      editor::ImportLanguage(table, app, "Chinese", "Translated");
      const double second = Seconds();
      progress = review.ViewProgress();
      const double end = Seconds();
      reviewed.push_back(end - start);
      recount.push_back((firstDone - first) + (end - second));
      firstCount.push_back(firstDone - first);
      secondCount.push_back(end - second);
      within.push_back((first - start) + (second - firstDone));
    }
  }
  std::filesystem::remove_all(dir);
  const double a = Median(alone), r = Median(reviewed);
  std::printf("%zu rows\n", strings * 4);
  std::printf("two imports alone                      %8.3f s\n", a);
  std::printf("two imports, each followed by a review %8.3f s  %5.2fx the imports alone\n", r, r / a);
  std::printf("  of which the two imports              %8.3f s\n", Median(within));
  std::printf("  of which the two recounts             %8.3f s\n", Median(recount));
  std::printf("    after the first import, after the second %.3f s, %.3f s\n", Median(firstCount), Median(secondCount));
  std::printf("%s\n", editor::checks::ProgressText(progress).c_str());
  return 0;
}
