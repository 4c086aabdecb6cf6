// The PO reader (GNU gettext's parser and our reading of what it hands over) on
// any bytes: it reads them or refuses them with ETranslationFileError naming the
// file, and nothing else; every place it names, a message's or a failure's, is a
// line of the file.
#include <unistd.h>

#include <algorithm>
#include <cctype>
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
  // Lines as the reader counts them (LF ends one); an empty file has line 1.
  const long breaks = std::count(data, data + size, '\n');
  const long lastLine = std::max(1L, breaks + (size > 0 && data[size - 1] != '\n' ? 1 : 0));
  auto isPlace = [lastLine](long line) { return line >= 1 && line <= lastLine; };
  try {
    const editor::exchange::TranslationFile file = editor::exchange::ReadPo(path);
    // 0: no place told (the reader could not tell it), never a wrong one.
    for (const editor::exchange::ImportedString& string : file.strings) {
      FUZZ_CHECK(string.line == 0 || isPlace(string.line));
    }
    FUZZ_CHECK(file.languageLine == 0 || isPlace(file.languageLine));
  } catch (const editor::exchange::ETranslationFileError& failure) {
    // "path:line: what", or "path: what" when no line is known.
    const std::string_view message = failure.what();
    FUZZ_CHECK(message.starts_with(path));
    const std::string_view place = message.substr(path.size());
    if (place.size() > 1 && place[0] == ':' && std::isdigit(static_cast<unsigned char>(place[1]))) {
      FUZZ_CHECK(isPlace(std::strtol(place.data() + 1, nullptr, 10)));
    }
  }
  return 0;
}
