/*
 * Turns the record of the last sync into bytes and back, and takes the stamps of files on the
 * disk. Writing joins the magic and both columns and seals them with a checksum; reading checks
 * magic and checksum before a Reader walks the body in the same order. PutColumn and GetColumn
 * must therefore change together. Damaged bytes yield no record at all instead of part of one, and
 * ReadSyncRecord gives the reason in its second argument.
 */
#include "editor/disk_sync/sync_record.h"

#include <sys/stat.h>

#include <cstring>
#include <exception>
#include <vector>

#include "editor/journal/crc32c.h"
#include "platform/files.h"
#include "platform/program_path.h"

namespace editor::disk_sync {
namespace {

// Compared whole on reading. A new layout needs a new text here, or records in the old layout
// would pass the checksum and be misread.
constexpr std::string_view kMagic = "Parlivo sync 1\n";

void PutU8(std::string& out, std::uint8_t value) { out.push_back(static_cast<char>(value)); }

// Writes the low byte first on every machine: the 32-bit value 0x01020304 becomes 04 03 02 01. A
// negative number keeps its two's complement bits.
template <typename Number>
void PutNumber(std::string& out, Number value) {
  auto bits = static_cast<std::uint64_t>(value);
  for (std::size_t i = 0; i < sizeof(Number); ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

void PutText(std::string& out, std::string_view text) {
  PutNumber<std::uint32_t>(out, static_cast<std::uint32_t>(text.size()));
  out.append(text);
}

// Reads the record's parts in order; any read past the end marks it broken.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool Broken() const { return broken_; }
  bool AtEnd() const { return at_ == bytes_.size(); }
  std::size_t Remaining() const { return bytes_.size() - at_; }
  // Gives 0 once the bytes run out, so a caller may read on and ask Broken() at the end.
  template <typename Number>
  Number Get() {
    if (!Has(sizeof(Number))) return 0;
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < sizeof(Number); ++i) {
      bits |= std::uint64_t{static_cast<unsigned char>(bytes_[at_ + i])} << (8 * i);
    }
    at_ += sizeof(Number);
    return static_cast<Number>(bits);
  }
  std::string_view Text() {
    const auto length = Get<std::uint32_t>();
    if (!Has(length)) return {};
    std::string_view text = bytes_.substr(at_, length);
    at_ += length;
    return text;
  }

 private:
  // Once broken, every later read fails, even one of zero bytes. The count is compared with what
  // remains, not added to at_, so a huge length cannot wrap round.
  bool Has(std::size_t count) {
    if (broken_ || bytes_.size() - at_ < count) broken_ = true;
    return !broken_;
  }
  std::string_view bytes_;
  std::size_t at_ = 0;
  bool broken_ = false;
};

void PutColumn(std::string& out, const std::optional<ColumnSync>& column) {
  PutU8(out, column ? 1 : 0);
  if (!column) return;
  PutText(out, column->language);
  PutNumber<std::uint32_t>(out, static_cast<std::uint32_t>(column->files.size()));
  for (const auto& [name, file] : column->files) {
    PutText(out, name);
    PutU8(out, file.stamp.exists ? 1 : 0);
    PutNumber<std::uint64_t>(out, file.stamp.size);
    PutNumber<std::int64_t>(out, file.stamp.mtimeNanoseconds);
    PutNumber<std::uint32_t>(out, file.stamp.checksum);
    const std::vector<std::uint64_t> hashes = file.strings.Sorted();
    PutNumber<std::uint32_t>(out, static_cast<std::uint32_t>(hashes.size()));
    for (std::uint64_t hash : hashes) PutNumber<std::uint64_t>(out, hash);
  }
}

std::optional<ColumnSync> GetColumn(Reader& in) {
  if (in.Get<std::uint8_t>() != 1) return std::nullopt;
  ColumnSync column;
  column.language = in.Text();
  const auto files = in.Get<std::uint32_t>();
  for (std::uint32_t f = 0; f < files && !in.Broken(); ++f) {
    FileSync& file = column.files[std::string(in.Text())];
    file.stamp.exists = in.Get<std::uint8_t>() == 1;
    file.stamp.size = in.Get<std::uint64_t>();
    file.stamp.mtimeNanoseconds = in.Get<std::int64_t>();
    file.stamp.checksum = in.Get<std::uint32_t>();
    const auto count = in.Get<std::uint32_t>();
    // A count the bytes cannot hold is a damaged record, not a reason to reserve.
    file.strings.Reserve(std::min<std::size_t>(count, in.Remaining() / 8));
    // With a count of 1000 and 80 bytes left, ten hashes are read and the eleventh read ends the
    // loop. The 0 it inserts goes when DecodeSyncRecord drops the broken record.
    for (std::uint32_t i = 0; i < count && !in.Broken(); ++i) file.strings.Insert(in.Get<std::uint64_t>());
  }
  return column;
}

}  // namespace

FileStamp StampOf(const std::string& path, bool withChecksum) {
  FileStamp stamp;
  struct stat status {};
  // stat follows links, so a link to a regular file counts as one. The stamp returned here is all
  // zero, which makes two missing files equal in SameMetadata.
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return stamp;
  stamp.exists = true;
  stamp.size = static_cast<std::uint64_t>(status.st_size);
  stamp.mtimeNanoseconds = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  if (!withChecksum) return stamp;
  try {
    platform::InputFile file(path);
    std::vector<char> block(1 << 20);
    std::uint32_t crc = 0;
    for (std::size_t got; (got = file.Read(block.data(), block.size())) > 0;) {
      crc = journal::Crc32c(std::string_view(block.data(), got), crc);
    }
    // Set only after the last block, so a failure halfway does not leave the checksum of a part.
    stamp.checksum = crc;
  } catch (const std::exception&) {
    // A file that cannot be read is told when it is imported; its checksum stays 0.
  }
  return stamp;
}

std::string SyncRecordPath(std::string_view tableFilePath) { return std::string(tableFilePath) + ".sync"; }

std::string EncodeSyncColumn(const std::optional<ColumnSync>& column) {
  std::string out;
  PutColumn(out, column);
  return out;
}

// The parts must come from EncodeSyncColumn, Original first: nothing marks the border between
// them, and a reader finds it by decoding the first. A column not recorded is the single byte 0,
// so the smallest record has 15 + 1 + 1 + 4 = 21 bytes.
std::string AssembleSyncRecord(std::string_view original, std::string_view translated) {
  std::string out(kMagic);
  out.append(original);
  out.append(translated);
  PutNumber<std::uint32_t>(out, journal::Crc32c(out));
  return out;
}

std::string EncodeSyncRecord(const SyncRecord& record) {
  return AssembleSyncRecord(EncodeSyncColumn(record.original), EncodeSyncColumn(record.translated));
}

std::optional<SyncRecord> DecodeSyncRecord(std::string_view bytes) {
  if (bytes.size() < kMagic.size() + 4 || bytes.substr(0, kMagic.size()) != kMagic) return std::nullopt;
  const std::string_view body = bytes.substr(0, bytes.size() - 4);
  Reader tail(bytes.substr(body.size()));
  if (tail.Get<std::uint32_t>() != journal::Crc32c(body)) return std::nullopt;
  Reader in(body.substr(kMagic.size()));
  SyncRecord record;
  record.original = GetColumn(in);
  record.translated = GetColumn(in);
  // Bytes left over are refused as well as bytes lacking, since either means that the body does
  // not fit the layout.
  if (in.Broken() || !in.AtEnd()) return std::nullopt;
  return record;
}

std::optional<SyncRecord> ReadSyncRecord(const std::string& path, std::string& trouble) {
  trouble.clear();
  struct stat status {};
  // A failing stat is taken as no record yet and leaves the trouble text empty.
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  std::string bytes;
  try {
    bytes = platform::ReadWholeFile(path);
  } catch (const std::exception& failure) {
    trouble = std::string(failure.what()) + ": the language files are taken afresh";
    return std::nullopt;
  }
  std::optional<SyncRecord> record = DecodeSyncRecord(bytes);
  if (!record) trouble = platform::FileNameOf(path) + " is no record of the language files: they are taken afresh";
  return record;
}

void WriteSyncRecord(const std::string& path, const SyncRecord& record) {
  WriteSyncRecord(path, EncodeSyncRecord(record));
}

void WriteSyncRecord(const std::string& path, std::string_view bytes) { platform::ReplaceFileAtomically(path, bytes); }

}  // namespace editor::disk_sync
