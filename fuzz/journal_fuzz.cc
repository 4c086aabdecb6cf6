// The change journal's reading and replay, on any bytes after a valid header.
//
// Checked: a step or import that decodes encodes back to the same bytes; reading
// never reports more than the file holds; a replay of whatever the records say
// never crashes, hangs or leaves the table inconsistent (every row still readable,
// and the table saves).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "editor/journal/change_record.h"
#include "editor/journal/journal_file.h"
#include "editor/journal/journal_session.h"
#include "editor/table/resource_table.h"
#include "fuzz_check.h"
#include "text/code_page.h"

namespace {

namespace fs = std::filesystem;
namespace journal = editor::journal;

const fs::path& Folder() {
  static const fs::path folder = [] {
    // Memory-backed where there is such a folder: the journal syncs every write.
    const fs::path root = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path path = root / ("journal_fuzz_" + std::to_string(::getpid()));
    fs::create_directories(path);
    editor::TResourceTable table;
    table.CreateEmpty();
    for (const char* id : {"a", "b", "c"}) {
      table.BeginInsert();
      table.SetFieldText("ResFile", "vltrcClass");
      table.SetFieldText("ResID", id);
      table.SetFieldText("Original", std::string("original ") + id);
      table.PostRow();
    }
    table.SaveToXml((path / "Parlivo.XML").string());
    static const std::string removed = path.string();
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(removed, ignored);
    });
    return path;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  text::SetCodePage("UTF-8");
  const std::string_view bytes = fuzz::Bytes(data, size);
  if (auto step = journal::DecodeStep(bytes)) FUZZ_CHECK(journal::EncodeStep(*step) == bytes);
  if (auto import = journal::DecodeImport(bytes)) FUZZ_CHECK(journal::EncodeImport(*import) == bytes);

  const std::string tablePath = (Folder() / "Parlivo.XML").string();
  const std::string journalPath = journal::JournalPathFor(tablePath);
  {
    std::ofstream out(journalPath, std::ios::binary | std::ios::trunc);
    out << journal::EncodeHeader({journal::IdentityOf(tablePath), "UTF-8"}) << bytes;
  }
  std::size_t handed = 0;
  const journal::ScanResult scan = journal::ScanJournal(
      journalPath, [](const journal::JournalHeader&) { return true; },
      [&](journal::RecordType, std::string_view) {
        ++handed;
        return true;
      });
  FUZZ_CHECK(scan.endAt <= scan.fileSize);
  FUZZ_CHECK(scan.records == handed);

  {
    editor::TResourceTable table;
    table.OpenFromFile(tablePath);
    journal::JournalSession session(table, tablePath);
    session.Recover();
    table.SetFiltered(false);
    for (table.MoveToFirst(); !table.AtEnd(); table.MoveToNext()) {
      for (std::size_t f = 0; f < table.FieldCount(); ++f) table.FieldText(table.FieldName(f));
    }
    table.SaveToXml((Folder() / "saved.XML").string());
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(Folder())) {
    if (entry.path().filename() != "Parlivo.XML") fs::remove_all(entry.path());
  }
  return 0;
}
