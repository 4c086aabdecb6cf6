// The editor's window against the working table alone, on the same data in the same
// run: the first start's import of two languages of four files with many strings
// each, the file filter, sorting by translation, copying into blank translations and
// scrolling the grid from top to bottom, and a later start on folders that did not
// change. Prints seconds and the ratio to the table's own cost.
//   window_bench [strings per file = 250000]
#include <sys/resource.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "editor/logic/catalogues.h"
#include "editor/logic/resource_import.h"
#include "editor/logic/suspended_views.h"
#include "editor/source_record/source_record_file.h"
#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/resource_grid.h"
#include "editor/ui/review_ui.h"
#include "platform/files.h"
#include "platform/recording_message_boxes.h"
#include "resource_data.h"
#include "text/code_page.h"

namespace fs = std::filesystem;

namespace {

// Runs the work exactly once, since most steps change the state they start from. The steady clock
// is not affected by changes to the system time.
double Seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A ratio of 1.00 means the window took no longer than the bare table.
void Row(const char* what, double table, double window) {
  std::printf("%-34s table %8.3f s   window %8.3f s   ratio %5.2f\n", what, table, window, window / table);
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t strings = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 250000;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  text::SetCodePage("UTF-8");
  QApplication application(argc, argv);

  fs::path dir = fs::temp_directory_path() / ("window_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  bench_data::WriteLanguage(dir, "English", strings);
  bench_data::WriteLanguage(dir, "Chinese", strings);
  bench_data::WriteLanguage(dir, "German", strings);
  const std::string appDir = dir.string() + "/";
  std::printf("%zu strings per file, %zu rows\n", strings, strings * 4);

  editor::TResourceTable table;
  double tableImport = Seconds([&] {
    table.CreateEmpty();
    editor::ImportLanguage(table, appDir, "English", "Original");
    editor::ImportLanguage(table, appDir, "Chinese", "Translated");
  });
  double tableFilter = Seconds([&] {
    table.SetFilter("ResFile='vltrcInsp'");
    table.SetFiltered(true);
  });
  table.SetFilter("");
  table.SetFiltered(false);
  double tableSort = Seconds([&] { table.SetIndexFieldNames("Translated;ResFile;ResId"); });
  double tableCopy = Seconds([&] {
    table.SetIndexFieldNames("ResFile;ResId");
    editor::SuspendedViews suspended(table);
    for (table.MoveToFirst(); !table.AtEnd(); table.MoveToNext()) {
      if (table.FieldText("Translated").empty()) {
        table.BeginEdit();
        table.SetFieldText("Translated", table.FieldText("Original"));
        table.PostRow();
      }
    }
    table.MoveToFirst();
  });
  double tableWalk = Seconds([&] {
    std::size_t bytes = 0;
    for (table.MoveToFirst(); !table.AtEnd(); table.MoveToNext()) bytes += table.FieldText("Translated").size();
    if (bytes == 0) std::puts("");
  });

  platform::RecordingMessageBoxes boxes;
  std::unique_ptr<editor::TMainForm> form;
  double windowStart = Seconds([&] { form = std::make_unique<editor::TMainForm>(appDir + "Parlivo", boxes); });
  form->show();
  QApplication::processEvents();
  double windowFilter = Seconds([&] {
    int index = form->cmbFile->findText("vltrcInsp");
    form->cmbFile->setCurrentIndex(index);
    emit form->cmbFile->activated(index);
    QApplication::processEvents();
  });
  form->cmbFile->setCurrentIndex(0);
  emit form->cmbFile->activated(0);
  double windowSort = Seconds([&] {
    form->miSortTranslated->trigger();
    QApplication::processEvents();
  });
  double windowCopy = Seconds([&] {
    form->miCopyOriginal->trigger();
    QApplication::processEvents();
  });
  // Scrolling: a thousand page steps across the whole grid, each one painted.
  QScrollBar* bar = form->DBGrid->verticalScrollBar();
  double windowScroll = Seconds([&] {
    for (int step = 0; step <= 1000; ++step) {
      bar->setValue(static_cast<int>(static_cast<long long>(bar->maximum()) * step / 1000));
      form->DBGrid->viewport()->repaint();
    }
  });

  // The translation checks as the translator meets them: an edit posted (the panel
  // and the marks follow), a jump over the whole view to its last row, and the
  // rows to review shown and taken away again.
  if (form->miSortTranslated->isChecked()) form->miSortTranslated->trigger();  // key order
  const int lastRow = form->DBGrid->model()->rowCount() - 1;
  auto& table2 = form->Table();
  double reviewPost = Seconds([&] {
    table2.MoveToFirst();
    table2.BeginEdit();
    table2.SetFieldText("Translated", "%d");
    table2.PostRow();
    QApplication::processEvents();
  });
  double reviewJump = Seconds([&] {
    table2.MoveToPosition(static_cast<std::size_t>(lastRow));  // blank every 50th row: make the last
    table2.BeginEdit();                                         // one the only row to review ahead
    table2.SetFieldText("Translated", "");
    table2.PostRow();
    table2.MoveToFirst();
    form->Review().JumpToReview(true, editor::checks::ReviewStop::Untranslated);
    QApplication::processEvents();
  });
  double reviewFilter = Seconds([&] {
    form->Review().miRowsToReview->trigger();
    QApplication::processEvents();
    form->Review().miRowsToReview->trigger();
    QApplication::processEvents();
  });
  // The language combo boxes and Save, as the user meets them, medians of three.
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  auto choose = [&](QComboBox* combo, const char* language) {
    int index = combo->findText(QString::fromUtf8(language));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    QApplication::processEvents();
  };
  std::vector<double> same, other, save, write;
  std::size_t recordBytes = 0;
  form->btnSave->click();  // back to the key order after the sort above
  for (int run = 0; run < 3; ++run) {
    same.push_back(Seconds([&] { choose(form->cmbTranslated, "Chinese"); }));
    other.push_back(Seconds([&] { choose(form->cmbTranslated, "German"); }));
    choose(form->cmbTranslated, "Chinese");
    save.push_back(Seconds([&] {
      form->btnSave->click();
      QApplication::processEvents();
    }));
    // The floor writes every file Save writes, the same way: the four resource
    // files and the record of sources beside them.
    std::vector<std::pair<std::string, std::string>> files;
    for (std::string_view file : editor::ResourceFiles) {
      const std::string path = editor::ResourceFilePath(appDir, "Chinese", file);
      files.emplace_back(path, platform::ReadWholeFile(path));
    }
    const std::string record = editor::sources::SourceRecordPath(appDir, "Chinese");
    if (platform::FileExists(record)) files.emplace_back(record, platform::ReadWholeFile(record));
    recordBytes = files.size() > editor::ResourceFiles.size() ? files.back().second.size() : 0;
    write.push_back(Seconds([&] {
      for (const auto& [path, bytes] : files) platform::ReplaceFileAtomically(path, bytes);
    }));
  }
  // The first start again, on a fresh folder: two imports and the first display.
  // The window above is shut down as the user closes it, or its change journal
  // would be recovered by the first of these starts.
  form->ShutDown();
  form.reset();
  fs::remove(appDir + "Parlivo.XML");
  fs::remove(appDir + "Parlivo.INI");
  std::vector<double> starts;
  for (int run = 0; run < 3; ++run) {
    double built = 0;
    starts.push_back(Seconds([&] {
      built = Seconds([&] { form = std::make_unique<editor::TMainForm>(appDir + "Parlivo", boxes); });
      form->show();
      QApplication::processEvents();
    }));
    std::printf("  (first start: %.3f s built, %.3f s shown)\n", built, starts.back() - built);
    form->ShutDown();
    form.reset();
    fs::remove(appDir + "Parlivo.XML");
    fs::remove(appDir + "Parlivo.INI");
  }
  // A later start on folders that did not change since the table took them in: the
  // table file opened, the record of the language folders read and its files'
  // stamps compared (their strings not read), the rows not yet written counted.
  // Against opening the table file alone.
  form = std::make_unique<editor::TMainForm>(appDir + "Parlivo", boxes);
  form->ShutDown();
  form.reset();
  std::vector<double> later, opens;
  for (int run = 0; run < 3; ++run) {
    opens.push_back(Seconds([&] {
      editor::TResourceTable opened;
      opened.OpenFromFile(appDir + "Parlivo.XML");
    }));
    later.push_back(Seconds([&] {
      form = std::make_unique<editor::TMainForm>(appDir + "Parlivo", boxes);
      form->show();
      QApplication::processEvents();
    }));
    form->ShutDown();
    form.reset();
  }
  auto goal = [](const char* what, double seconds, const char* against, double goal) {
    std::printf("%-34s %8.3f s   %-28s goal %s\n", what, seconds, against,
                goal >= 0 ? (seconds <= goal ? "met" : "MISSED") : "");
  };
  const double writeFloor = median(write);
  goal("first start (two imports, shown)", median(starts), "(goal <= 1 s)", 1.0);
  goal("choosing the same language again", median(same), "(goal <= 0.5 s)", 0.5);
  goal("choosing another language", median(other), "(goal <= 0.5 s)", 0.5);
  char against[64];
  std::snprintf(against, sizeof against, "(%.2fx writing, <= 2x)", median(save) / writeFloor);
  goal("Save, four files and the record", median(save), against, 2 * writeFloor);
  std::printf("  (writing: the four files and the record of sources, %.1f MB of it, as Save writes them)\n",
              static_cast<double>(recordBytes) / 1e6);

  std::printf("%-34s %8.3f s   (%.2fx opening the table file)\n", "later start, folders unchanged", median(later),
              median(later) / median(opens));
  Row("first start, two languages", tableImport, windowStart);
  Row("file filter", tableFilter, windowFilter);
  Row("sort by translation", tableSort, windowSort);
  Row("copy into blanks", tableCopy, windowCopy);
  std::printf("%-34s walk  %8.3f s   window %8.3f s   (%.2f ms a painted step)\n", "scroll 1000 pages", tableWalk,
              windowScroll, windowScroll);
  std::printf("%-34s %8.3f s   (panel, marks and findings of the row)\n", "post one edit", reviewPost);
  std::printf("%-34s %8.3f s\n", "jump to the next row to review", reviewJump);
  std::printf("%-34s %8.3f s   (shown, then all rows again)\n", "only the rows with findings", reviewFilter);
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024);
  fs::remove_all(dir);
  return 0;
}
