// Figures for table files a crash or another program left behind, and for wide
// schemas:
//  - padded: a file of NUL bytes only, and a saved table, whole, cut inside a
//    value or in UTF-16, followed by as many NULs (what a crash can leave); each is opened (and refused) in a process of its
//    own, whose time and peak resident memory are printed against reading the
//    same file once from start to end in the same run;
//  - wide: a schema of n fields whose rows give their attributes in reverse field
//    order, for n doubling; the time per field shows the growth (flat is linear).
//
//   table_file_hostile_bench [MiB of padding ...]    default: 256
// Padding sizes of 2048 need 4 GiB of free space in the temporary folder.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/table/field_set.h"
#include "editor/table/resource_table.h"
#include "editor/table/table_file_reader.h"
#include "editor/table/table_file_writer.h"
#include "platform/failures.h"
#include "platform/files.h"
#include "text/code_page.h"

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Outcome {
  double seconds = 0;
  double peakMiB = 0;
  std::string said;  // the first words of a refusal, or "opened"
};

// Runs `work` in a child process: its wall time and peak resident set.
template <typename Work>
Outcome InChild(Work work) {
  int channel[2];
  if (pipe(channel) != 0) std::abort();
  double start = Now();
  pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    std::string said = work();
    said.resize(std::min<std::size_t>(said.size(), 200));
    if (write(channel[1], said.data(), said.size()) < 0) _exit(2);
    _exit(0);
  }
  close(channel[1]);
  std::string said;
  char buffer[256];
  for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) said.append(buffer, got);
  close(channel[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  return {Now() - start, usage.ru_maxrss / 1024.0, said};
}

// Opening the table file as the editor does.
std::string Open(const std::string& path) {
  try {
    editor::TableFileContent content = editor::ReadTableFile(path);
    return "opened, " + std::to_string(content.rows.LiveCount()) + " rows";
  } catch (const platform::Exception& failure) {
    std::string message = failure.Message();
    std::size_t at = message.find("record set: ");
    return at == std::string::npos ? message : message.substr(at + 12);
  }
}

// Reading the file once in blocks: the floor.
std::string ReadOnce(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  std::vector<char> block(1 << 20);
  std::size_t total = 0;
  for (ssize_t got; (got = ::read(fd, block.data(), block.size())) > 0;) total += static_cast<std::size_t>(got);
  ::close(fd);
  return std::to_string(total) + " bytes read";
}

std::string SavedTable(std::size_t rows) {
  editor::FieldSet fields = editor::FieldSet::ResourceFields();
  editor::RowStore store(fields.Count());
  std::vector<editor::RowId> order;
  for (std::size_t i = 0; i < rows; ++i) {
    std::string id = "prString" + std::to_string(i), text = "Some text of row " + std::to_string(i);
    std::vector<editor::FieldValue> values = {"vltrcClass", id, text, text};
    order.push_back(store.Add(values));
  }
  return editor::FormatTableFile(fields, store, order);
}

void WriteFile(const std::string& path, const std::string& head, std::size_t nulBytes) {
  platform::WriteWholeFile(path, head);
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
  std::string zeros(1 << 20, '\0');
  for (std::size_t done = 0; done < nulBytes; done += zeros.size()) {
    if (::write(fd, zeros.data(), std::min(zeros.size(), nulBytes - done)) < 0) std::abort();
  }
  ::close(fd);
}

void Padded(const std::string& folder, std::size_t mib) {
  const std::string table = SavedTable(10000);
  struct Case {
    const char* name;
    std::string head;
  };
  // A crash part-way through a write leaves the file cut anywhere, a value too.
  const std::string cut = table.substr(0, table.find("Some text of row 5000") + 9);
  // A table saved as UTF-16 (through a stream) is converted in memory before it is read.
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : text::ToUtf16(table, "UTF-8")) {
    utf16.push_back(static_cast<char>(c & 0xFF));
    utf16.push_back(static_cast<char>(c >> 8));
  }
  for (const Case& c : {Case{"NULs only", ""}, Case{"saved table + NULs", table}, Case{"cut in a value + NULs", cut},
                        Case{"UTF-16 table + NULs", utf16}}) {
    const std::string path = folder + "/padded.xml";
    WriteFile(path, c.head, mib << 20);
    const double fileMiB = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    Outcome floor = InChild([&] { return ReadOnce(path); });
    Outcome open = InChild([&] { return Open(path); });
    // The memory a process of this program holds before it opens anything.
    Outcome idle = InChild([] { return std::string(); });
    std::printf("  %-21s %6.0f MiB  open %7.3f s (%5.2fx one read of %.3f s)  peak %6.1f MiB, %.3fx the file"
                " above the idle %.1f MiB\n  %-21s   says: %s\n",
                c.name, fileMiB, open.seconds, open.seconds / floor.seconds, floor.seconds, open.peakMiB,
                (open.peakMiB - idle.peakMiB) / fileMiB, idle.peakMiB, "", open.said.c_str());
    std::filesystem::remove(path);
  }
}

// A schema of `count` fields and a few rows that give them in reverse order.
std::string WideFile(std::size_t count) {
  std::string file =
      "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'"
      " xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>\r\n<s:Schema id='RowsetSchema'>\r\n"
      "<s:ElementType name='row' content='eltOnly'>\r\n";
  for (std::size_t f = 0; f < count; ++f) {
    file += "<s:AttributeType name='F" + std::to_string(f) + "' rs:number='" + std::to_string(f + 1) +
            "'><s:datatype dt:type='string' rs:dbtype='str' dt:maxLength='20'/></s:AttributeType>\r\n";
  }
  file += "</s:ElementType></s:Schema>\r\n<rs:data>\r\n";
  for (int row = 0; row < 3; ++row) {
    file += "<z:row";
    for (std::size_t f = count; f-- > 0;) file += " F" + std::to_string(f) + "='v'";
    file += "/>\r\n";
  }
  return file + "</rs:data>\r\n</xml>";
}

void Wide(const std::string& folder) {
  std::printf("\nWide schemas, rows giving the fields in reverse order (flat time per field: linear)\n");
  double previous = 0;
  for (std::size_t count : {12500, 25000, 50000, 100000}) {
    const std::string path = folder + "/wide.xml";
    platform::WriteWholeFile(path, WideFile(count));
    double best = 1e9, bestSave = 1e9;
    for (int run = 0; run < 3; ++run) {
      editor::TResourceTable table;
      double start = Now();
      table.OpenFromFile(path);
      best = std::min(best, Now() - start);
      start = Now();
      table.SaveToXml(folder + "/wide_saved.xml");
      bestSave = std::min(bestSave, Now() - start);
    }
    std::printf("  %6zu fields, file %5.1f MB: open %7.1f ms, %5.2f us per field%s; save %6.1f ms\n", count,
                std::filesystem::file_size(path) / 1e6, 1000 * best, 1e6 * best / count,
                previous > 0 ? ("  (" + std::to_string(best / previous).substr(0, 4) + "x the half size)").c_str()
                             : "",
                1000 * bestSave);
    previous = best;
    std::filesystem::remove(path);
  }
}

}  // namespace

int main(int argc, char** argv) {
  text::SetCodePage("UTF-8");
  std::vector<std::size_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoull(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {256};
  const std::string folder =
      (std::filesystem::temp_directory_path() / ("pk_hostile_bench_" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(folder);
  std::printf("Padded and zero-filled table files, each opened in a process of its own\n");
  for (std::size_t mib : sizes) Padded(folder, mib);
  Wide(folder);
  std::filesystem::remove_all(folder);
  return 0;
}
