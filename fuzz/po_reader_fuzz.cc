// The PO reader (GNU gettext's parser and our reading of what it hands over) on
// any bytes: it reads them or refuses them with ETranslationFileError naming the
// file, and nothing else; every message's place lies inside the file.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "editor/exchange/exchange_failures.h"
#include "editor/exchange/po_reader.h"
#include "fuzz_check.h"

namespace {

// libgettextpo reads a named file only: one file of this process, rewritten each time.
const std::string& InputPath() {
  static const std::string path = [] {
    std::string pattern = "/tmp/po_reader_fuzz_XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    FUZZ_CHECK(fd >= 0);
    ::close(fd);
    return pattern;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = InputPath();
  FILE* out = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(out != nullptr);
  FUZZ_CHECK(std::fwrite(data, 1, size, out) == size);
  std::fclose(out);
  const long lines = 1 + std::count(data, data + size, '\n');
  try {
    const editor::exchange::TranslationFile file = editor::exchange::ReadPo(path);
    for (const editor::exchange::ImportedString& string : file.strings) FUZZ_CHECK(string.line <= lines);
  } catch (const editor::exchange::ETranslationFileError& failure) {
    FUZZ_CHECK(std::string_view(failure.what()).starts_with(path));
  }
  return 0;
}
