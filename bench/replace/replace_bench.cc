// Replace-all over every Translated text of a 1M-row table (or the count given as
// the first argument): the preview of every change (plain forms, matching, the
// checks before and after, the stored form) and its application through the
// table's edit path as one step of the undo history and the change journal.
// The floor, measured in the same run on the same table: a walk over the view that
// makes the same replacements in the stored texts (find and replace in the bytes)
// and posts each through the same edit path, with no history. Wall-clock seconds,
// the best of three rounds, each on a table built afresh.
//
// Data: the German sample strings against English, each made distinct per row and
// ending in " #<row>", so that replacing " #" by " Nr. " changes every text.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/journal/journal_session.h"
#include "editor/logic/resource_import.h"
#include "editor/logic/suspended_views.h"
#include "editor/replace/replace_apply.h"
#include "editor/replace/replace_preview.h"
#include "editor/table/resource_table.h"
#include "text/code_page.h"

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Pair {
  std::string id, original, translated;
};

std::vector<Pair> Rows(const std::string& samples, std::size_t count) {
  editor::TResourceTable table;
  table.CreateEmpty();
  editor::ImportLanguage(table, samples, "English", "Original");
  editor::ImportLanguage(table, samples, "German", "Translated");
  std::vector<Pair> pairs;
  for (table.MoveToFirst(); !table.AtEnd(); table.MoveToNext()) {
    if (!table.FieldText("Translated").empty()) pairs.push_back({"", table.FieldText("Original"), table.FieldText("Translated")});
  }
  std::vector<Pair> rows;
  rows.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const Pair& sample = pairs[i % pairs.size()];
    const std::string number = std::to_string(i);
    rows.push_back({"id" + number, sample.original + " #" + number, sample.translated + " #" + number});
  }
  return rows;
}

void Build(editor::TResourceTable& table, const std::vector<Pair>& rows) {
  table.Close();
  table.CreateEmpty();
  for (const char* column : {"Original", "Translated"}) {
    std::vector<editor::TResourceTable::MergedString> strings;
    strings.reserve(rows.size());
    for (const Pair& row : rows) {
      strings.push_back({row.id, column[0] == 'O' ? row.original : row.translated, true});
    }
    table.MergeColumn("vltrcClass", strings, column);
  }
  table.MoveToFirst();
}

double Best(const std::vector<Pair>& rows, editor::TResourceTable& table, const std::function<void()>& work) {
  double best = 1e9;
  for (int round = 0; round < 3; ++round) {
    Build(table, rows);
    const double start = Now();
    work();
    best = std::min(best, Now() - start);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  text::SetCodePage("UTF-8");
  const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  const char* source = std::getenv("PK_SOURCE_DIR");
  const std::string samples = (std::filesystem::path(source ? source : PK_SOURCE_DIR_DEFAULT) / "samples").string() + "/";
  const std::vector<Pair> rows = Rows(samples, count);
  editor::TResourceTable table;
  std::size_t changed = 0;

  const double floor = Best(rows, table, [&] {
    editor::SuspendedViews suspended(table);
    changed = 0;
    for (table.MoveToFirst(); !table.AtEnd(); table.MoveToNext()) {
      std::string text = table.FieldText("Translated");
      bool any = false;
      for (std::size_t at = text.find(" #"); at != std::string::npos; at = text.find(" #", at + 5)) {
        text.replace(at, 2, " Nr. ");
        any = true;
      }
      if (!any) continue;
      table.BeginEdit();
      table.SetFieldText("Translated", text);
      table.PostRow();
      ++changed;
    }
  });
  std::printf("%zu rows, %zu changed; floor (a walk replacing in the stored texts) %.3f s\n", count, changed, floor);

  auto report = [&](const char* what, double seconds, bool goal = true) {
    std::printf("%-52s %7.3f s  %5.2fx the floor%s\n", what, seconds, seconds / floor,
                !goal                  ? "  (with the history's own recording: no goal)"
                : seconds <= 2 * floor ? "  (goal 2x: met)"
                                       : "  (goal 2x: MISSED)");
  };
  for (const bool regex : {false, true}) {
    const editor::replace::TextSearch search({regex ? " #(\\d+)" : " #", regex, true});
    const std::string replacement = regex ? " Nr. $1" : " Nr. ";
    double previewSeconds = 0;
    std::size_t applied = 0;
    const double all = Best(rows, table, [&] {
      const double start = Now();
      const auto preview = editor::replace::PreviewReplace(table, search, replacement, editor::replace::Scope::RowsInView);
      previewSeconds = Now() - start;
      applied = editor::replace::ApplyReplacements(table, preview.changes).applied;
    });
    std::printf("  %s: %zu applied; preview %.3f s\n", regex ? "regular expression" : "text", applied, previewSeconds);
    report(regex ? "replace-all, regular expression, no history" : "replace-all, text, no history", all);
  }
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pk_replace_bench";
  const editor::replace::TextSearch search({" #", false, true});
  const double journalled = Best(rows, table, [&] {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    editor::journal::JournalSession session(table, (folder / "Parlivo.XML").string());
    const auto preview = editor::replace::PreviewReplace(table, search, " Nr. ", editor::replace::Scope::RowsInView);
    editor::replace::ApplyReplacements(table, preview.changes, &session);
  });
  report("replace-all, text, one undoable journalled step", journalled, false);
  std::filesystem::remove_all(folder);
}
