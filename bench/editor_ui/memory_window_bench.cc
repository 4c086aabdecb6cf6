// The translation memory in the window at a million rows: what starting a build
// costs the window's thread (the rows' texts copied for the worker) against a walk
// reading the same texts, the worker's build, the suggestions for the current row
// through the window against the memory's own search and a search comparing with
// every original, and posting one edit in the window (the memory, the findings and
// "inconsistent" following it) against the same post on the table alone. Medians.
//   memory_window_bench [strings per file = 250000]
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/logic/resource_import.h"
#include "editor/memory/memory_file.h"
#include "editor/memory/table_memory.h"
#include "editor/ui/ParlivoMainForm.h"
#include "editor/ui/suggestion_list.h"
#include "editor/ui/suggestions_wiring.h"
#include "platform/recording_message_boxes.h"
#include "resource_data.h"
#include "text/code_page.h"

namespace fs = std::filesystem;

namespace {

// Runs the work once and gives the wall time in seconds from a steady clock, which a change of the
// system's time does not disturb. Whatever the work leaves for the event loop counts only if the
// work itself processes events.
double Seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes its own copy to sort, so the caller's samples keep their order. Needs at least one sample.
// Of an even count it gives the upper of the two middle ones: of six samples, the fourth smallest.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Line(const char* what, double seconds, const char* against, double floor) {
  std::printf("%-40s %9.3f ms   %-34s %9.3f ms   ratio %6.2f\n", what, seconds * 1e3, against, floor * 1e3,
              seconds / floor);
}

// Bytes resident now.
double ResidentMb() {
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    // The first two numbers of statm are the total and the resident size, both in pages. If either
    // can't be read the result is 0.
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  // Pages to millions of bytes: 25600 pages of 4096 bytes give 104.9.
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t strings = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 250000;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  text::SetCodePage("UTF-8");
  // Qt picks its platform plugin as the application is constructed, so the variable is set before
  // this. The 0 passed to setenv leaves a platform chosen by the caller in force.
  QApplication application(argc, argv);
  // The process id in the name keeps runs at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("memory_window_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  bench_data::WriteLanguage(dir, "English", strings);
  bench_data::WriteLanguage(dir, "Chinese", strings);
  const std::string appDir = dir.string() + "/";
  const std::string memoryFile = appDir + std::string(editor::memory::kMemoryFileName);
  std::printf("%zu strings per file, %zu rows\n", strings, strings * 4);

  // The table alone: the build's part on this thread, and the worker's.
  editor::TResourceTable table;
  table.CreateEmpty();
  editor::ImportLanguage(table, appDir, "English", "Original");
  editor::ImportLanguage(table, appDir, "Chinese", "Translated");
  const std::size_t originalField = table.FieldIndex("Original"), translatedField = table.FieldIndex("Translated");
  std::vector<double> starts, builds, walks, room;
  for (int run = 0; run < 3; ++run) {
    const double before = ResidentMb();
    // A new memory for each run, so that each start has the whole copy to make again.
    editor::memory::TableMemory memory(table);
    starts.push_back(Seconds([&] { memory.IfBuilt("English", "Chinese", memoryFile); }));
    builds.push_back(Seconds([&] { memory.For("English", "Chinese", memoryFile); }));
    // Read while the memory is still alive; it goes at the end of this run.
    room.push_back(ResidentMb() - before);
    walks.push_back(Seconds([&] {
      std::size_t bytes = 0;
      const editor::RowReader& rows = table.Rows();
      for (editor::RowId row = 0; row < rows.SlotCount(); ++row) {
        for (std::size_t field : {originalField, translatedField}) {
          const editor::FieldValue value = rows.Get(row, field);
          // A field without a value counts as no bytes.
          bytes += value ? value->size() : 0;
        }
      }
      // Using the sum keeps the compiler from dropping the walk.
      if (bytes == 0) std::puts("");
    }));
  }
  Line("a build's start on the window's thread", Median(starts), "(one walk reading the two texts)", Median(walks));
  std::printf("%-40s %9.3f ms   (on a worker thread)\n", "the build", Median(builds) * 1e3);
  std::printf("%-40s %9.1f MB   (the table's texts: %.1f MB)\n", "the memory's room", Median(room),
              static_cast<double>(table.Rows().TextBytes()) / 1e6);

  // Posting one edit on the table alone: the floor of the window's post.
  const auto rowCount = static_cast<std::size_t>(table.RowCount());
  auto postAt = [&](editor::TResourceTable& on, std::size_t step) {
    // Steps of a large prime spread the edits over the table: with 1000000 rows, step 1 is at 7919
    // and step 20 at 158380. The row count is that of the table alone, so a table passed in needs
    // at least as many rows in view.
    on.MoveToPosition(step * 7919 % rowCount);
    on.BeginEdit();
    on.SetFieldText("Translated", "新的翻译 " + std::to_string(step));
    on.PostRow();
  };
  std::vector<double> tablePosts;
  for (std::size_t step = 0; step < 21; ++step) tablePosts.push_back(Seconds([&] { postAt(table, step); }));

  platform::RecordingMessageBoxes boxes;
  auto form = std::make_unique<editor::TMainForm>(appDir + "Parlivo", boxes);
  form->show();
  editor::SuggestionsWiring& suggestions = form->Suggestions();
  const double built = Seconds([&] {
    // The events have to run here, as this thread is also the window's. The wait ends by the
    // wording shown in the list: if that text changes, this must change with it.
    while (suggestions.RefreshPending() || suggestions.List().toPlainText().contains(QStringLiteral("being built"))) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
      ::usleep(2000);
    }
  });
  std::printf("%-40s %9.3f ms   (the window usable meanwhile)\n", "the window's memory built after start", built * 1e3);

  editor::TResourceTable& shown = form->Table();
  const auto viewRows = static_cast<std::size_t>(shown.RowCount());
  std::vector<double> windowSearches, ownSearches, fullScans;
  for (std::size_t step = 0; step < 51; ++step) {
    shown.MoveToPosition(step * 104729 % viewRows);
    windowSearches.push_back(Seconds([&] { suggestions.Current(); }));
    const std::string original(shown.FieldText("Original"));
    editor::memory::SuggestionQuery query;
    query.original = original;
    const editor::memory::TranslationMemory& memory = suggestions.Memory();
    ownSearches.push_back(Seconds([&] { memory.Suggestions(query); }));
    // Only steps 0, 10, 20, 30, 40 and 50 scan in full, which makes six samples.
    if (step % 10 == 0) fullScans.push_back(Seconds([&] { memory.FullScanSuggestions(query); }));
  }
  Line("suggestions for the current row", Median(windowSearches), "(the memory's own search)", Median(ownSearches));
  Line("", Median(windowSearches), "(comparing with every original)", Median(fullScans));

  std::vector<double> windowPosts;
  for (std::size_t step = 0; step < 21; ++step) {
    windowPosts.push_back(Seconds([&] {
      postAt(shown, step);
      // Inside the timing, so that the work the post has queued for the event loop counts too.
      QApplication::processEvents();
    }));
  }
  Line("posting one edit (goal <= 20 ms)", Median(windowPosts), "(the same post on the table alone)",
       Median(tablePosts));
  // A missed goal is only printed; the exit code stays 0.
  std::printf("%-40s %s\n", "", Median(windowPosts) <= 0.020 ? "goal met" : "goal MISSED");
  // The window goes before the folder it works in is removed.
  form->ShutDown();
  form.reset();
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in units of 1024 bytes. It is the peak of the whole process, the table
  // alone included.
  std::printf("peak memory %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024);
  fs::remove_all(dir);
  return 0;
}
