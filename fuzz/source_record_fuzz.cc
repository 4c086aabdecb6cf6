// The record of sources' file on any bytes: it is read, or refused with
// ESourceRecordError whose place lies inside the file, and nothing else; a record
// read is written back to bytes that read as the same record and write the same
// bytes again (deterministic), every key once and in Save's order.
#include <algorithm>
#include <string>

#include "editor/source_record/source_record_file.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::MemoryFile input("source_record_fuzz");
  const std::string_view bytes = fuzz::Bytes(data, size);
  input.Rewrite(bytes);
  const long lines = 1 + std::count(bytes.begin(), bytes.end(), '\n');
  try {
    const editor::sources::SourceRecord record = editor::sources::LoadSourceRecord(input.Path());
    const auto entries = record.Entries();
    for (std::size_t i = 1; i < entries.size(); ++i) FUZZ_CHECK(editor::sources::KeyLess(entries[i - 1], entries[i]));
    const std::string written = editor::sources::FormatSourceRecord(record);
    input.Rewrite(written);
    const editor::sources::SourceRecord again = editor::sources::LoadSourceRecord(input.Path());
    FUZZ_CHECK(again.Size() == record.Size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      FUZZ_CHECK(again.Entries()[i].file == entries[i].file && again.Entries()[i].id == entries[i].id &&
                 again.Entries()[i].source == entries[i].source);
    }
    FUZZ_CHECK(editor::sources::FormatSourceRecord(again) == written);
  } catch (const editor::sources::ESourceRecordError& refused) {
    const std::string message = refused.what();
    const std::size_t colon = message.find(':', input.Path().size());
    FUZZ_CHECK(message.rfind(input.Path() + ":", 0) == 0 && colon != std::string::npos);
    const long line = std::stol(message.substr(input.Path().size() + 1));
    FUZZ_CHECK(line >= 1 && line <= lines);
  }
  return 0;
}
