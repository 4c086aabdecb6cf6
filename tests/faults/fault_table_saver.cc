// A program that saves a large working table, for the fault tests to kill or starve
// part-way through the write:
//   fault_table_saver <table file> <rows> <text> [again]
//   fault_table_saver <program folder>/ <rows> <text> export <language>
// Fills a table created empty with <rows> rows (in four resource files, vltrc0 to
// vltrc3) whose Original and Translated end in <text>, then saves it to <table file>
// as the editor's shut-down does; with "again" it saves over and over until it is
// killed. With "export" it writes the language's resource files as "Save" does
// instead. A failure prints "<kind>: <message>" on standard error and exits with 1.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/logic/resource_export.h"
#include "editor/table/resource_table.h"
#include "platform/failures.h"

int main(int argc, char** argv) {
  const bool exporting = argc == 6 && std::string(argv[4]) == "export";
  if (argc != 4 && argc != 5 && !exporting) {
    std::fprintf(stderr, "usage: fault_table_saver <table file> <rows> <text> [again | export <language>]\n");
    return 2;
  }
  const std::string path = argv[1];
  const long rows = std::strtol(argv[2], nullptr, 10);
  const std::string tail = argv[3];
  const bool again = argc == 5 && std::string(argv[4]) == "again";
  try {
    editor::TResourceTable table;
    table.CreateEmpty();
    table.SuspendViews();
    for (long row = 0; row < rows; ++row) {
      const std::string number = std::to_string(row);
      table.BeginInsert();
      table.SetFieldText("ResFile", "vltrc" + std::to_string(row % 4));
      table.SetFieldText("ResID", "id" + number);
      table.SetFieldText("Original", "Original text of string " + number + " " + tail);
      table.SetFieldText("Translated", "Translated text of string " + number + " " + tail);
      table.PostRow();
    }
    table.ResumeViews();
    if (exporting) {
      editor::ExportLanguage(table, path, argv[5], "1252", /*withBom=*/true);
      return 0;
    }
    do {
      table.SaveToXml(path);
    } while (again);
  } catch (const platform::Exception& failure) {
    std::fprintf(stderr, "%s: %s\n", failure.KindName(), failure.what());
    return 1;
  }
  return 0;
}
