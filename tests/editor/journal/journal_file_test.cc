// The journal file: what reading makes of whole, cut, damaged and foreign files.
#include "editor/journal/journal_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "../table/table_test_support.h"
#include "platform/failures.h"

namespace editor::journal {
namespace {

using testing::ScratchFolder;

// Puts whole, cut, altered and foreign journals into a scratch folder and checks how ScanJournal
// says each one ended. The bytes come from EncodeHeader and EncodeRecord or from a JournalWriter.
// A scan shows the header to its first callback, then passes whole records in file order to the
// second until the file ends or something is wrong. The endAt it reports is the end of the last
// good record, which is also the offset JournalWriter::Continue takes to go on from.
const JournalHeader kHeader{{true, 1234, 0xABCDEF01u}, "UTF-8"};

struct Read {
  ScanResult result;
  std::vector<std::string> payloads;
};

// Accepts the header and each record, so the reported end depends on the bytes alone. Payloads are
// copied into strings because the callback gets only a view.
Read ScanAll(const std::string& path) {
  Read read;
  read.result = ScanJournal(
      path, [](const JournalHeader&) { return true; },
      [&](RecordType, std::string_view payload) {
        read.payloads.emplace_back(payload);
        return true;
      });
  return read;
}

// A journal of a header and three records; `ends` gets the end of each part.
std::string ThreeRecords(std::vector<std::size_t>& ends) {
  std::string bytes = EncodeHeader(kHeader);
  // ends[0] is the end of the header and ends[i] the end of record i, so the second record starts
  // at ends[1] and the whole journal is ends[3] bytes long.
  ends = {bytes.size()};
  for (const char* payload : {"first", "second record", "third"}) {
    bytes += EncodeRecord(RecordType::Step, payload);
    ends.push_back(bytes.size());
  }
  return bytes;
}

TEST(JournalFileTest, WrittenRecordsReadBackWithTheHeader) {
  ScratchFolder folder;
  const std::string path = folder.Path("Parlivo.XML.journal");
  {
    // The inner block destroys the writer before the file is created again and scanned.
    JournalWriter writer = JournalWriter::Create(path, kHeader);
    writer.Append(RecordType::Step, "one");
    writer.Append(RecordType::Undo, "");
  }
  EXPECT_THROW(JournalWriter::Create(path, kHeader), platform::EFCreateError);  // never over one that is there
  JournalHeader seen;
  std::vector<RecordType> types;
  const ScanResult result = ScanJournal(
      path,
      [&](const JournalHeader& header) {
        seen = header;
        return true;
      },
      [&](RecordType type, std::string_view) {
        types.push_back(type);
        return true;
      });
  EXPECT_EQ(result.end, ScanResult::End::Complete);
  EXPECT_EQ(seen.table, kHeader.table);
  EXPECT_EQ(seen.codePage, "UTF-8");
  EXPECT_EQ(types, (std::vector<RecordType>{RecordType::Step, RecordType::Undo}));
  EXPECT_EQ(result.endAt, result.fileSize);
}

TEST(JournalFileTest, AJournalCutAtEveryByteOfItsLastRecordGivesTheRecordsBefore) {
  ScratchFolder folder;
  std::vector<std::size_t> ends;
  const std::string whole = ThreeRecords(ends);
  // The first length, ends[2], holds nothing of the third record and so reads as a complete
  // journal of two. From one byte more up to one byte short of ends[3] it is a cut, and endAt
  // stays at ends[2].
  for (std::size_t length = ends[2]; length < ends[3]; ++length) {
    const std::string path = folder.Write("cut", whole.substr(0, length));
    const Read read = ScanAll(path);
    EXPECT_EQ(read.payloads, (std::vector<std::string>{"first", "second record"})) << length;
    EXPECT_EQ(read.result.end, length == ends[2] ? ScanResult::End::Complete : ScanResult::End::Cut) << length;
    EXPECT_EQ(read.result.endAt, ends[2]) << length;
  }
}

TEST(JournalFileTest, ZerosAfterTheLastRecordAreACutNotDamage) {
  ScratchFolder folder;
  std::vector<std::size_t> ends;
  // After a crash, a file that grew before its data reached the disk can end in zeros, so such a
  // tail has to read as an unfinished write.
  const Read read = ScanAll(folder.Write("zeros", ThreeRecords(ends) + std::string(4096, '\0')));
  EXPECT_EQ(read.payloads.size(), 3u);
  EXPECT_EQ(read.result.end, ScanResult::End::Cut);
}

TEST(JournalFileTest, ADamagedRecordEndsTheReadingWhereItStarts) {
  ScratchFolder folder;
  std::vector<std::size_t> ends;
  const std::string whole = ThreeRecords(ends);
  // A flipped bit in the body, in the checksum, and a length that runs past the
  // next record's start: each makes the second record damaged or cut.
  struct Case {
    std::size_t at;
    ScanResult::End end;
  };
  // Offsets count from the start of the second record: 10 lies in its body, 5 in its checksum, 2
  // in its length. The changed length asks for more bytes than the file holds, which looks the
  // same as a cut. The third record is intact but is not delivered in any of the cases.
  for (const Case& c : {Case{ends[1] + 10, ScanResult::End::Damaged}, Case{ends[1] + 5, ScanResult::End::Damaged},
                        Case{ends[1] + 2, ScanResult::End::Cut}}) {
    std::string bytes = whole;
    bytes[c.at] = static_cast<char>(bytes[c.at] ^ 0x40);
    const Read read = ScanAll(folder.Write("damaged", bytes));
    EXPECT_EQ(read.payloads, std::vector<std::string>{"first"}) << c.at;
    EXPECT_EQ(read.result.end, c.end) << c.at;
    EXPECT_EQ(read.result.endAt, ends[1]) << c.at;
  }
  // A record whose checksum holds but whose payload its reader refuses.
  const ScanResult refused = ScanJournal(
      folder.Write("refused", whole), [](const JournalHeader&) { return true; },
      [](RecordType, std::string_view payload) { return payload != "second record"; });
  EXPECT_EQ(refused.end, ScanResult::End::Damaged);
  // Only accepted records count: "first" is in, the refused one is not, and the scan stops before
  // "third", which the callback would have taken.
  EXPECT_EQ(refused.records, 1u);
}

TEST(JournalFileTest, HeadersThatAreCutForeignOrRefused) {
  ScratchFolder folder;
  const std::string header = EncodeHeader(kHeader);
  for (std::size_t length = 0; length < header.size(); ++length) {
    // A header cut short, even to no bytes at all, means that no record can follow it, so this is
    // Empty and not a foreign file.
    EXPECT_EQ(ScanAll(folder.Write("head", header.substr(0, length))).result.end, ScanResult::End::Empty) << length;
  }
  std::string flipped = header;
  // The length is still right here, so one changed bit must be enough to reject the header.
  flipped[17] ^= 1;
  EXPECT_EQ(ScanAll(folder.Write("flipped", flipped)).result.end, ScanResult::End::NotAJournal);
  EXPECT_EQ(ScanAll(folder.Write("other", "Original=English\r\n")).result.end, ScanResult::End::NotAJournal);
  const ScanResult refused = ScanJournal(
      folder.Write("refuse", header + EncodeRecord(RecordType::Step, "x")),
      [](const JournalHeader&) { return false; }, [](RecordType, std::string_view) { return true; });
  EXPECT_EQ(refused.end, ScanResult::End::Refused);
  // The record after the header is whole, yet refusing the header ends the scan before it.
  EXPECT_EQ(refused.records, 0u);
}

TEST(JournalFileTest, ThingsThatAreNoPlainFileAreRefusedWithoutBlocking) {
  ScratchFolder folder;
  // Opening a FIFO for reading normally waits for a writer. None ever comes here, so a blocking
  // open would hang the test.
  const std::string fifo = folder.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The link leads to a valid header, so it is refused for being a link and not for what it points
  // to.
  const std::string target = folder.Write("target", EncodeHeader(kHeader));
  const std::string link = folder.Path("link");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  const std::string dir = folder.Path("dir");
  std::filesystem::create_directory(dir);
  for (const std::string& path : {fifo, link, dir}) {
    EXPECT_THROW(ScanAll(path), platform::EFOpenError) << path;
    EXPECT_THROW(JournalWriter::Create(path, kHeader), platform::EFCreateError) << path;
  }
}

TEST(JournalFileTest, ContinuingCutsAwayWhatFollowsTheLastWholeRecord) {
  ScratchFolder folder;
  std::vector<std::size_t> ends;
  const std::string path = folder.Write("journal", ThreeRecords(ends).substr(0, ends[3] - 2));
  {
    // The remains of "third" must go before the Redo record is appended; otherwise a scan would
    // stop at them and never reach it.
    JournalWriter writer = JournalWriter::Continue(path, ends[2]);
    writer.Append(RecordType::Redo, "");
  }
  const Read read = ScanAll(path);
  EXPECT_EQ(read.result.end, ScanResult::End::Complete);
  EXPECT_EQ(read.payloads, (std::vector<std::string>{"first", "second record", ""}));
}

TEST(JournalFileTest, IdentityFollowsTheContent) {
  ScratchFolder folder;
  EXPECT_FALSE(IdentityOf(folder.Path("missing")).exists);
  const TableIdentity one = IdentityOf(folder.Write("a", "rows"));
  EXPECT_TRUE(one.exists);
  EXPECT_EQ(one.size, 4u);
  EXPECT_EQ(IdentityOf(folder.Write("copy", "rows")), one);
  // Both files are four bytes long, so their size alone could not tell them apart.
  EXPECT_NE(IdentityOf(folder.Write("other", "rowz")), one);
}

}  // namespace
}  // namespace editor::journal
