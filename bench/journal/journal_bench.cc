// Figures for the change journal on a table of 1M rows (or the count given first),
// in a folder on the disk under test (the second argument, the current folder by
// default); a third argument picks sections (edit,replay,blanks,import,history):
//   - the cost of one posted edit with the journal (its record appended and
//     fdatasync'd), median, 99th percentile and worst, as a ratio to the floor: the
//     same edit without a journal plus one bare write and fdatasync of as many
//     bytes to a file in the same folder;
//   - the first change, which also takes the table file's checksum;
//   - a replay of 100,000 changes at start-up against the floor of making the same
//     edits straight on the table;
//   - "copy originals into blanks" over every row, one step of the whole table,
//     with its undo and redo, medians of three rounds against the same walk
//     without a journal, and that walk plus a bare write and fdatasync of the
//     step's record;
//   - an import of four resource files of rows/4 strings each into a table of those
//     rows, with its journal record (the files' bytes) against the bare import;
//   - the undo history at a million steps: bytes held per step, and the time to
//     push and take back every one.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/journal/journal_file.h"
#include "editor/journal/journal_session.h"
#include "editor/journal/undo_history.h"
#include "editor/logic/resource_import.h"
#include "editor/table/resource_table.h"
#include "text/code_page.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using editor::TResourceTable;
namespace journal = editor::journal;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::string Id(std::size_t i) { return "strIdentifier" + std::to_string(i); }
const char* File(std::size_t i) {
  static const char* const kFiles[] = {"vltrcClass", "vltrcDesgn", "vltrcExports", "vltrcInsp"};
  return kFiles[i % 4];
}

// Rows of four files; without translations every Translated stays null.
void Fill(TResourceTable& table, std::size_t rows, bool translated = true) {
  table.CreateEmpty();
  table.SuspendViews();
  for (std::size_t i = 0; i < rows; ++i) {
    table.BeginInsert();
    table.SetFieldText("ResFile", File(i));
    table.SetFieldText("ResID", Id(i));
    table.SetFieldText("Original", "The English text of string number " + std::to_string(i));
    if (translated) table.SetFieldText("Translated", "Der deutsche Text der Zeichenkette " + std::to_string(i));
    table.PostRow();
  }
  table.ResumeViews();
}

void Edit(TResourceTable& table, std::size_t i, const std::string& text) {
  table.FindRow(File(i), Id(i));
  table.BeginEdit();
  table.SetFieldText("Translated", text);
  table.PostRow();
}

struct Spread {
  double median, p99, worst;
};

Spread SpreadOf(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times[times.size() * 99 / 100], times.back()};
}

double BareSync(const std::string& path, std::size_t bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const std::string block(bytes, 'x');
  Clock::time_point start = Clock::now();
  if (::write(fd, block.data(), block.size()) < 0 || ::fdatasync(fd) != 0) std::perror("bare write");
  double took = Seconds(start);
  ::close(fd);
  return took;
}

}  // namespace

int main(int argc, char** argv) {
  text::SetCodePage("UTF-8");
  const std::size_t rows = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  const fs::path base = fs::absolute(argc > 2 ? argv[2] : ".") / ("journal_bench_" + std::to_string(::getpid()));
  fs::create_directories(base);
  const std::string tablePath = (base / "Parlivo.XML").string();
  constexpr std::size_t kEdits = 2000;
  constexpr std::size_t kReplayed = 100000;
  const std::string sections = argc > 3 ? argv[3] : "edit,replay,blanks,import,history";
  auto wanted = [&](const char* section) { return ("," + sections + ",").find("," + std::string(section) + ",") != std::string::npos; };

  std::printf("change journal, %zu rows, folder %s\n", rows, base.c_str());
  if (wanted("edit") || wanted("replay") || wanted("import")) {
    TResourceTable table;
    Fill(table, rows);
    table.SaveToXml(tablePath);
  }

  // ---- One change ----------------------------------------------------------------------
  if (wanted("edit")) {
    TResourceTable table;
    table.OpenFromFile(tablePath);
    std::vector<double> floor, bare, journaled;
    table.FindRow(File(0), Id(0));  // the first lookup builds the lookup cursor
    for (std::size_t k = 0; k < kEdits; ++k) {
      Clock::time_point start = Clock::now();
      Edit(table, (k * 7919) % rows, "floor " + std::to_string(k));
      floor.push_back(Seconds(start));
    }
    journal::JournalSession session(table, tablePath);
    Clock::time_point first = Clock::now();
    Edit(table, 1, "first journaled change");
    const double firstChange = Seconds(first);
    const std::uintmax_t before = fs::file_size(session.JournalPath());
    Edit(table, 2, "journaled");
    const std::size_t recordBytes = fs::file_size(session.JournalPath()) - before;
    // Turn about, so that both see the disk as busy as it is (the machine is shared).
    for (std::size_t k = 0; k < kEdits; ++k) {
      Clock::time_point start = Clock::now();
      Edit(table, (k * 104729) % rows, "journaled " + std::to_string(k % 10));
      journaled.push_back(Seconds(start));
      bare.push_back(BareSync((base / "bare").string(), recordBytes));
    }
    const Spread f = SpreadOf(floor), b = SpreadOf(bare), j = SpreadOf(journaled);
    std::printf("  one posted edit, %zu edits, record %zu bytes\n", kEdits, recordBytes);
    std::printf("    edit without journal     median %8.1f us  p99 %8.1f us  worst %8.1f us\n", f.median * 1e6,
                f.p99 * 1e6, f.worst * 1e6);
    std::printf("    bare write + fdatasync   median %8.1f us  p99 %8.1f us  worst %8.1f us\n", b.median * 1e6,
                b.p99 * 1e6, b.worst * 1e6);
    std::printf("    edit with journal        median %8.1f us  p99 %8.1f us  worst %8.1f us\n", j.median * 1e6,
                j.p99 * 1e6, j.worst * 1e6);
    std::printf("    ratio to floor (edit + bare sync): median %.2f  worst %.2f\n",
                j.median / (f.median + b.median), j.worst / (f.worst + b.worst));
    std::printf("    first change (takes the table file's checksum): %.1f ms\n", firstChange * 1e3);
  }
  fs::remove(tablePath + ".journal");

  // ---- Replay --------------------------------------------------------------------------
  if (wanted("replay")) {
    journal::JournalHeader header{journal::IdentityOf(tablePath), text::CodePage()};
    journal::JournalWriter writer = journal::JournalWriter::Create(tablePath + ".journal", header);
    for (std::size_t k = 0; k < kReplayed; ++k) {
      const std::size_t i = (k * 7919) % rows;
      journal::RowChange change;
      change.kind = journal::RowChange::Kind::Edit;
      change.file = File(i);
      change.id = Id(i);
      change.cells.push_back({3, "Der deutsche Text der Zeichenkette " + std::to_string(i), "replayed " + std::to_string(k)});
      journal::Step step{journal::StepKind::Edit, {change}};
      writer.Append(journal::RecordType::Step, journal::EncodeStep(step), /*sync=*/false);
    }
    writer.Sync();
  }
  if (wanted("replay")) {
    TResourceTable table;
    Clock::time_point opening = Clock::now();
    table.OpenFromFile(tablePath);
    const double open = Seconds(opening);
    table.SuspendViews();  // as the replay runs
    Clock::time_point start = Clock::now();
    for (std::size_t k = 0; k < kReplayed; ++k) Edit(table, (k * 7919) % rows, "replayed " + std::to_string(k));
    const double floor = Seconds(start);
    TResourceTable again;
    again.OpenFromFile(tablePath);
    journal::JournalSession session(again, tablePath);
    start = Clock::now();
    const std::string note = session.Recover();
    const double replay = Seconds(start);
    std::printf("  replay of %zu changes at start-up (%s)\n", kReplayed, note.c_str());
    std::printf("    opening the table file      %8.1f ms\n", open * 1e3);
    std::printf("    the same edits on the table %8.1f ms\n", floor * 1e3);
    std::printf("    replay                      %8.1f ms  ratio to floor %.2f\n", replay * 1e3, replay / floor);
  }
  fs::remove(tablePath + ".journal");

  // ---- One bulk step over every row --------------------------------------------------
  if (wanted("blanks")) {
    struct Round {
      double bare = 0, journaled = 0, undo = 0, redo = 0, sync = 0, byKey = 0, nullByKey = 0;
      std::uintmax_t journalBytes = 0;
      std::size_t historyBytes = 0;
    };
    auto copyIntoBlanks = [](TResourceTable& table) {
      for (table.MoveToFirst(); !table.AtEnd(); table.MoveToNext()) {
        if (!table.FieldText("Translated").empty()) continue;
        table.BeginEdit();
        table.SetFieldText("Translated", table.FieldText("Original"));
        table.PostRow();
      }
    };
    auto round = [&] {
      Round r;
      const std::string path = (base / "blanks.XML").string();
      {
        TResourceTable table;
        Fill(table, rows, /*translated=*/false);
        Clock::time_point start = Clock::now();
        copyIntoBlanks(table);
        r.bare = Seconds(start);
      }
      {
        // What an undo and a redo cannot do without: every row found by its key,
        // its field set back to null, then to the copied text.
        TResourceTable table;
        Fill(table, rows, /*translated=*/false);
        copyIntoBlanks(table);
        Clock::time_point start = Clock::now();
        for (std::size_t i = 0; i < rows; ++i) {
          table.FindRow(File(i), Id(i));
          table.BeginEdit();
          table.SetFieldNull("Translated");
          table.PostRow();
        }
        r.nullByKey = Seconds(start);
        start = Clock::now();
        for (std::size_t i = 0; i < rows; ++i) Edit(table, i, "The English text of string number " + std::to_string(i));
        r.byKey = Seconds(start);
      }
      TResourceTable table;
      Fill(table, rows, /*translated=*/false);
      journal::JournalSession session(table, path);
      Clock::time_point start = Clock::now();
      {
        journal::JournalSession::BulkGuard bulk = session.Bulk(journal::StepKind::CopyIntoBlanks);
        copyIntoBlanks(table);
      }
      r.journaled = Seconds(start);
      r.journalBytes = fs::file_size(session.JournalPath());
      r.historyBytes = session.History().HeldBytes();
      start = Clock::now();
      session.Undo({});
      r.undo = Seconds(start);
      start = Clock::now();
      session.Redo({});
      r.redo = Seconds(start);
      if (!session.Trouble().empty()) std::printf("    journal trouble: %s\n", session.Trouble().c_str());
      fs::remove(session.JournalPath());
      const std::string bare = (base / "bare").string();
      r.sync = BareSync(bare, r.journalBytes);
      fs::remove(bare);
      return r;
    };
    std::vector<Round> rounds;
    for (int k = 0; k < 3; ++k) rounds.push_back(round());
    auto median = [&](double Round::*figure) {
      std::vector<double> values;
      for (const Round& r : rounds) values.push_back(r.*figure);
      std::sort(values.begin(), values.end());
      return values[values.size() / 2];
    };
    const double bare = median(&Round::bare), sync = median(&Round::sync), journaled = median(&Round::journaled),
                 undo = median(&Round::undo), redo = median(&Round::redo), byKey = median(&Round::byKey),
                 nullByKey = median(&Round::nullByKey);
    std::printf("  copy of originals into %zu blanks, one step, medians of %zu rounds\n", rows, rounds.size());
    std::printf("    journal %.1f MB, undo history %.1f MB\n", rounds[0].journalBytes / 1e6, rounds[0].historyBytes / 1e6);
    std::printf("    without journal          %8.1f ms\n", bare * 1e3);
    std::printf("    bare write + fdatasync   %8.1f ms  (the record's bytes)\n", sync * 1e3);
    std::printf("    with journal             %8.1f ms  ratio %.2f to the walk, %.2f to the walk + bare sync\n",
                journaled * 1e3, journaled / bare, journaled / (bare + sync));
    std::printf("    the same nulls by key    %8.1f ms\n", nullByKey * 1e3);
    std::printf("    the same copies by key   %8.1f ms\n", byKey * 1e3);
    std::printf("    its undo                 %8.1f ms  ratio %.2f to the walk, %.2f to the nulls by key\n", undo * 1e3,
                undo / bare, undo / nullByKey);
    std::printf("    its redo                 %8.1f ms  ratio %.2f to the walk, %.2f to the copies by key\n", redo * 1e3,
                redo / bare, redo / byKey);
  }

  // ---- An import -----------------------------------------------------------------------
  if (wanted("import")) {
    fs::create_directories(base / "German");
    std::size_t bytes = 0;
    for (std::size_t f = 0; f < 4; ++f) {
      std::string text = "\xEF\xBB\xBF<?xml version=\"1.1\" encoding=\"utf-8\"?>\r\n<Resources CodePage=\"1252\">\r\n";
      for (std::size_t i = f; i < rows; i += 4) {
        text += "  <StrRes Name=\"" + Id(i) + "\" Text=\"Der importierte Text " + std::to_string(i) + "\"/>\r\n";
      }
      text += "</Resources>\r\n";
      bytes += text.size();
      std::ofstream((base / "German" / (std::string(File(f)) + ".XML")).string(), std::ios::binary) << text;
    }
    const std::string appDir = base.string() + "/";
    std::uintmax_t journalBytes = 0;
    double settled = 0;
    auto import = [&](bool journaled) {
      TResourceTable table;
      table.OpenFromFile(tablePath);
      std::unique_ptr<journal::JournalSession> session;
      if (journaled) session = std::make_unique<journal::JournalSession>(table, tablePath);
      auto work = [&] { editor::ImportLanguage(table, appDir, "German", "Translated"); };
      Clock::time_point start = Clock::now();
      if (session) {
        session->Import(appDir, "German", "Translated", work);
      } else {
        work();
      }
      const double took = Seconds(start);
      if (session) {
        // The record goes to the disk on a worker while the window goes on: the
        // window waits `took`; the record is safe after `settled`.
        session->WaitForRecords();
        settled = Seconds(start);
        journalBytes = fs::file_size(session->JournalPath());
        if (!session->Trouble().empty()) std::printf("    journal trouble: %s\n", session->Trouble().c_str());
        fs::remove(session->JournalPath());
      }
      return took;
    };
    import(false);  // the files into the page cache
    const double bare = import(false), journaled = import(true);
    std::printf("  import of 4 files, %zu strings, %.1f MB\n", rows, bytes / 1e6);
    std::printf("    without journal %8.1f ms\n    with journal    %8.1f ms  ratio %.2f  (journal %.1f MB)\n",
                bare * 1e3, journaled * 1e3, journaled / bare, journalBytes / 1e6);
    std::printf("    its record on the disk after %.1f ms  ratio %.2f\n", settled * 1e3, settled / bare);
  }

  // ---- A million steps -----------------------------------------------------------------
  if (wanted("history")) {
    journal::UndoHistory history;
    journal::RowChange change;
    change.kind = journal::RowChange::Kind::Edit;
    change.file = "vltrcClass";
    change.id = "clsAuthorName";
    change.cells.push_back({3, "Name des Autors", "Nom de l'auteur"});
    const journal::Step step{journal::StepKind::Edit, {change}};
    constexpr std::size_t kSteps = 1000000;
    Clock::time_point start = Clock::now();
    for (std::size_t k = 0; k < kSteps; ++k) history.Push(step);
    const double push = Seconds(start);
    start = Clock::now();
    std::size_t undone = 0;
    while (history.Undo()) ++undone;
    const double undo = Seconds(start);
    std::printf("  undo history, %zu steps of an edit with %zu bytes of text\n", kSteps,
                change.file.size() + change.id.size() + 30);
    std::printf("    held %.1f bytes a step; push %.0f ns a step, take back %.0f ns a step (%zu)\n",
                double(history.HeldBytes()) / kSteps, push / kSteps * 1e9, undo / kSteps * 1e9, undone);
  }
  fs::remove_all(base);
  return 0;
}
