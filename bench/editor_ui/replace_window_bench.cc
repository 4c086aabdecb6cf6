// Replace-all through the window at 1M rows (250000 strings in each of the four
// files, or the count given): the dialog's preview and "全部替换&A" as the
// translator runs them, through the window's history (one undoable step, recorded
// in the change journal and on the disk before the dialog says it is done) and with
// the list and the grid shown after. The floor, measured in the same run on the same
// data: a walk over a table of its own, without the window, that makes the same
// replacements in the stored texts (each text read in its plain form, the regular
// expression's replacement made in it, the result encoded back to the stored form)
// and posts each through the table's edit path; beside it the same step on a table
// of its own with the history and the journal but no window. The replacement
// appends "。" to every Translated text (the regular expression "$"), so every text
// changes (again in each round) and each change is checked. The floor and the window
// take turns, three rounds each (or the count given); the best of each is compared,
// as other builds on the machine slow single rounds down.
//   replace_window_bench [strings per file = 250000] [rounds = 3]
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "editor/journal/journal_session.h"
#include "editor/logic/resource_import.h"
#include "editor/logic/suspended_views.h"
#include "editor/plain_text/plain_text.h"
#include "editor/replace/replace_apply.h"
#include "editor/replace/text_search.h"
#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/replace_dialog.h"
#include "editor/ui/replace_wiring.h"
#include "platform/recording_message_boxes.h"
#include "resource_data.h"
#include "text/code_page.h"

namespace fs = std::filesystem;

namespace {

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t strings = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 250000;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  text::SetCodePage("UTF-8");
  QApplication application(argc, argv);
  const fs::path dir = fs::temp_directory_path() / ("replace_window_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  bench_data::WriteLanguage(dir, "English", strings);
  bench_data::WriteLanguage(dir, "Chinese", strings);
  const std::string appDir = dir.string() + "/";

  editor::TResourceTable table;
  table.CreateEmpty();
  editor::ImportLanguage(table, appDir, "English", "Original");
  editor::ImportLanguage(table, appDir, "Chinese", "Translated");
  std::size_t walked = 0;
  const editor::replace::TextSearch floorSearch({"$", true, true});
  auto walk = [&] {
    walked = 0;
    editor::plain_text::PlainText plain;
    std::string replaced;
    editor::SuspendedViews suspended(table);
    for (table.MoveToFirst(); !table.AtEnd(); table.MoveToNext()) {
      const std::string stored = table.FieldText("Translated");
      if (floorSearch.ReplaceAll(editor::plain_text::PlainView(stored, plain), "\xE3\x80\x82", replaced) == 0) continue;
      // The Original is read only where it decides the form of a line break.
      const editor::plain_text::LineBreak breaks =
          replaced.find('\n') == std::string::npos
              ? editor::plain_text::LineBreak::CrLf
              : editor::plain_text::LineBreakFor(table.FieldText("Original"), stored);
      const std::string after = editor::plain_text::ToStored(replaced, stored, breaks);
      if (after == stored) continue;
      table.BeginEdit();
      table.SetFieldText("Translated", after);
      table.PostRow();
      ++walked;
    }
  };

  // The same replace-all on a table of its own with the history and the journal but
  // no window: what the step costs before the window takes part.
  double bare = 0;
  {
    editor::TResourceTable fresh;
    fresh.CreateEmpty();
    editor::ImportLanguage(fresh, appDir, "English", "Original");
    editor::ImportLanguage(fresh, appDir, "Chinese", "Translated");
    fs::create_directories(dir / "bare");
    editor::journal::JournalSession session(fresh, (dir / "bare/Parlivo.XML").string());
    const editor::replace::TextSearch search({"$", true, true});
    bare = Seconds([&] {
      const auto preview = editor::replace::PreviewReplace(fresh, search, "\xE3\x80\x82", editor::replace::Scope::RowsInView,
                                                        editor::replace::Findings::WhenShown);
      const editor::replace::ApplyOutcome outcome = editor::replace::ApplyReplacements(fresh, preview.changes, &session);
      if (outcome.settle) outcome.settle();  // on the disk, as the window waits for it
    });
  }

  platform::RecordingMessageBoxes boxes;
  auto form = std::make_unique<editor::TMainForm>(appDir + "Parlivo", boxes);
  form->show();
  QApplication::processEvents();
  form->Replace().OpenDialog();
  editor::ReplaceDialog& dialog = *form->Replace().Dialog();
  dialog.findEdit->setText(QStringLiteral("$"));
  dialog.replaceEdit->setText(QString::fromUtf8("。"));
  dialog.regexBox->setChecked(true);
  QApplication::processEvents();

  double bestFloor = 1e9, bestAll = 1e9;
  for (int round = 1; round <= rounds; ++round) {
    const double floor = Seconds(walk);
    const double preview = Seconds([&] {
      dialog.Preview();
      QApplication::processEvents();
    });
    const std::size_t changes = dialog.Session().ChangeCount();
    const double apply = Seconds([&] {
      dialog.ReplaceAll();
      QApplication::processEvents();
    });
    const double all = preview + apply;
    std::printf("round %d: floor (%zu of %zu rows changed) %.3f s; window: %zu changes, preview %.3f s, replace all "
                "%.3f s (%s): %.2fx\n",
                round, walked, static_cast<std::size_t>(table.RowCount()), floor, changes, preview, apply,
                dialog.Session().Note().c_str(), all / floor);
    bestFloor = std::min(bestFloor, floor);
    bestAll = std::min(bestAll, all);
  }
  std::printf("%-60s %7.3f s\n", "floor (a walk replacing in the plain texts, stored encoded)", bestFloor);
  std::printf("%-60s %7.3f s  %5.2fx the floor\n", "the same step without the window (history and journal)", bare,
              bare / bestFloor);
  std::printf("%-60s %7.3f s  %5.2fx the floor  (goal 2x: %s)\n",
              "replace-all through the window, one journalled undoable step", bestAll, bestAll / bestFloor,
              bestAll <= 2 * bestFloor ? "met" : "MISSED");
  form.reset();  // no close: the table file of a million rows is not the figure
  fs::remove_all(dir);
}
