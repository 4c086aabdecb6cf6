// The XLIFF reader on any bytes: it reads them as a translation file or refuses
// them with ETranslationFileError naming the file and a line, and nothing else
// (no crash, no other failure); every string it reads has its place.
#include <string>

#include "editor/exchange/exchange_failures.h"
#include "editor/exchange/xliff_reader.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const editor::exchange::TranslationFile file = editor::exchange::ReadXliff("fuzz.xlf", fuzz::Bytes(data, size));
    for (const editor::exchange::ImportedString& string : file.strings) FUZZ_CHECK(string.line >= 1);
  } catch (const editor::exchange::ETranslationFileError& failure) {
    FUZZ_CHECK(std::string_view(failure.what()).starts_with("fuzz.xlf:"));
  }
  return 0;
}
