/*
 * Builds what the table tests start from: a throwaway folder, rows posted through the table's own
 * edit calls, and the text of a saved table file. Files are written and read as raw bytes, so a
 * test can compare line ends exactly. ScrollLog hooks the table's scroll callback and grows as the
 * table moves, while WalkIds moves the table itself and so leaves its position changed.
 */
#include "table_test_support.h"

#include <fstream>
#include <random>
#include <sstream>

namespace editor::testing {

ScratchFolder::ScratchFolder() {
  std::random_device random;
  root_ = std::filesystem::temp_directory_path() / ("pk_table_test_" + std::to_string(random()));
  std::filesystem::create_directories(root_);
}

ScratchFolder::~ScratchFolder() {
  // The error_code overload reports failure through its argument, so a file that cannot be removed
  // does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::string ScratchFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(Path(name), std::ios::binary);
  out << bytes;
  return Path(name);
}

std::string ScratchFolder::Read(const std::string& name) const {
  std::ifstream in(Path(name), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

ScrollLog::ScrollLog(TResourceTable& table) {
  // The callback holds this log's address and the table's, so the log must stay where it is for as
  // long as the table can scroll.
  table.SetAfterScroll([this, &table] {
    ++count;
    rowNumbers.push_back(table.RowNumber());
  });
}

void InsertRow(TResourceTable& table, std::optional<std::string> file, std::optional<std::string> id,
               std::optional<std::string> original, std::optional<std::string> translated) {
  table.BeginInsert();
  // A skipped field is never assigned and stays null, which differs from passing an empty string.
  if (file) table.SetFieldText("ResFile", *file);
  if (id) table.SetFieldText("ResID", *id);
  if (original) table.SetFieldText("Original", *original);
  if (translated) table.SetFieldText("Translated", *translated);
  table.PostRow();
}

std::vector<std::string> WalkIds(TResourceTable& table) {
  std::vector<std::string> ids;
  for (table.MoveToFirst(); !table.AtEnd(); table.MoveToNext()) ids.push_back(table.FieldText("ResID"));
  return ids;
}

std::string ResourceTableFile(const std::vector<std::string>& rowLines) {
  std::string file =
      "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\r\n"
      "\txmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\r\n"
      "\txmlns:rs='urn:schemas-microsoft-com:rowset'\r\n"
      "\txmlns:z='#RowsetSchema'>\r\n"
      "<s:Schema id='RowsetSchema'>\r\n"
      "\t<s:ElementType name='row' content='eltOnly' rs:updatable='true'>\r\n";
  const char* names[] = {"ResFile", "ResID", "Original", "Translated"};
  const char* widths[] = {"40", "40", "250", "250"};
  for (int i = 0; i < 4; ++i) {
    // Field numbers start at 1 while the arrays start at 0, so ResFile gets rs:number 1 and
    // Translated gets 4.
    file += std::string("\t\t<s:AttributeType name='") + names[i] + "' rs:number='" + std::to_string(i + 1) +
            "' rs:nullable='true' rs:write='true'>\r\n\t\t\t<s:datatype dt:type='string' rs:dbtype='str' "
            "dt:maxLength='" +
            widths[i] + "' rs:precision='0'/>\r\n\t\t</s:AttributeType>\r\n";
  }
  file += "\t\t<s:extends type='rs:rowbase'/>\r\n\t</s:ElementType>\r\n</s:Schema>\r\n<rs:data>\r\n";
  // With no rows the rs:insert element is left out altogether, giving an empty rs:data.
  if (!rowLines.empty()) {
    file += "\t<rs:insert>\r\n";
    for (const std::string& line : rowLines) file += "\t\t" + line + "\r\n";
    file += "\t</rs:insert>\r\n";
  }
  file += "</rs:data>\r\n</xml>";
  return file;
}

}  // namespace editor::testing
