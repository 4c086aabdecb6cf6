// Writes the seed corpus of table_file_fuzz with the table's own writer:
//   build/fuzz/fuzz/table_file_seeds fuzz/corpus/table_file_fuzz
// Small files that between them reach every part of the reader: an empty table,
// plain rows, null and empty fields, every escaped character, wrapped lines,
// non-ASCII texts, a run of rows long enough to be parsed apart, and fields whose
// names are not plain XML names.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "editor/table/field_set.h"
#include "editor/table/resource_table.h"
#include "editor/table/store/row_store.h"
#include "editor/table/table_file_writer.h"

namespace {

using Row = std::vector<std::optional<std::string>>;

void Save(const std::string& path, const std::vector<Row>& rows) {
  editor::TResourceTable table;
  table.CreateEmpty();
  const char* names[] = {"ResFile", "ResID", "Original", "Translated"};
  for (const Row& row : rows) {
    table.BeginInsert();
    for (std::size_t f = 0; f < row.size() && f < 4; ++f) {
      if (row[f]) table.SetFieldText(names[f], *row[f]);
    }
    table.PostRow();
  }
  table.SaveToXml(path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: table_file_seeds <folder>\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  try {
    Save(dir + "empty.XML", {});
    Save(dir + "two_rows.XML", {{"vltrcClass", "clsPageHeader", "Page header", "Page header"},
                                {"vltrcDesgn", "dsgnOk", "OK", "OK"}});
    Save(dir + "nulls.XML", {{"vltrcClass", "a", std::nullopt, ""}, {"vltrcInsp", "b", "", std::nullopt}});
    Save(dir + "escapes.XML", {{"vltrcClass", "esc", "a&b<c>d'e\"f\tg\rh\ni", "&amp;&#x26;"}});
    Save(dir + "wrapped.XML", {{"vltrcExports", std::string(40, 'i'), std::string(200, 'o'), std::string(120, 't')}});
    Save(dir + "non_ascii.XML", {{"vltrcClass", "zh", "Page header", "\xE9\xA1\xB5\xE7\x9C\x89"},
                                 {"vltrcClass", "ru", "\xD0\x9F\xD1\x80\xD0\xB8", "\xC3\x84pfel \xF0\x9F\x98\x80"}});
    std::vector<Row> run;
    for (int i = 0; i < 70; ++i) run.push_back({"vltrcClass", "id" + std::to_string(i), "t" + std::to_string(i), std::nullopt});
    Save(dir + "run_of_rows.XML", run);

    // Fields of other names and widths, as another program's table file may hold.
    editor::FieldSet fields({{"ResFile", 40}, {"1st field", 10}, {"xmlnsX", editor::kUnlimited}, {"ResFile", 5}});
    editor::RowStore rows(fields.Count());
    std::vector<editor::FieldValue> values = {"f", "1234567890abc", std::nullopt, "dup"};
    rows.Add(values);
    std::vector<editor::RowId> order = {0};
    editor::WriteTableFile(dir + "odd_fields.XML", fields, rows, order);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "table_file_seeds: %s\n", failure.what());
    return 1;
  }
  return 0;
}
