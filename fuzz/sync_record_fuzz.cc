// The record of the language files (Parlivo.XML.sync), on any bytes: once as they
// come, and once as the body of a record with the right start and checksum, so that
// the fuzzer reaches past the checksum.
//
// Checked: decoding never crashes or takes memory the bytes do not promise; a record
// that decodes encodes to bytes that decode to a record encoding the same again.
#include <cstdint>
#include <string>

#include "editor/disk_sync/sync_record.h"
#include "editor/journal/crc32c.h"
#include "fuzz_check.h"

namespace {

void Check(std::string_view bytes) {
  const std::optional<editor::disk_sync::SyncRecord> record = editor::disk_sync::DecodeSyncRecord(bytes);
  if (!record) return;
  const std::string encoded = editor::disk_sync::EncodeSyncRecord(*record);
  const std::optional<editor::disk_sync::SyncRecord> again = editor::disk_sync::DecodeSyncRecord(encoded);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(editor::disk_sync::EncodeSyncRecord(*again) == encoded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);
  Check(bytes);
  std::string framed = "Parlivo sync 1\n" + std::string(bytes);
  const std::uint32_t crc = editor::journal::Crc32c(framed);
  for (int i = 0; i < 4; ++i) framed.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
  Check(framed);
  return 0;
}
