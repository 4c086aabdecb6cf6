/*
 * Reads, creates and extends the journal file. ScanJournal checks the header, offers it to the
 * caller, then hands on record after record and leaves in endAt the offset where the good part
 * ends. JournalWriter::Continue takes such an offset, cuts the file there and appends from it,
 * while Create starts a new file with only a header. The writer's size_ is both the file's good
 * length and the place of the next record, so it moves only after a record has gone out whole.
 * System failures become platform exceptions carrying the path and the error's text.
 */
#include "editor/journal/journal_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "editor/journal/crc32c.h"
#include "platform/failures.h"
#include "platform/files.h"

namespace editor::journal {
namespace {

constexpr char kMagic[8] = {'P', 'A', 'R', 'L', 'I', 'V', 'O', 'J'};
constexpr std::uint32_t kVersion = 1;
// Magic, version, flags, table size, table checksum and code page length, 32 bytes in all.
// ScanJournal reads them back at the fixed offsets 8, 12, 16, 24 and 28, so a change here must be
// made there and in EncodeHeader too.
constexpr std::size_t kFixedHeader = 8 + 4 + 4 + 8 + 4 + 4;  // up to the code page's bytes
constexpr std::size_t kMaxCodePage = 64;
constexpr std::size_t kRecordHead = 8;

// Lowest byte first, whatever the machine's own order: 0x0102 in four bytes goes out as 02 01 00
// 00. Bits above n bytes are dropped.
void PutLe(std::string& out, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint64_t GetLe(const char* p, int n) {
  std::uint64_t v = 0;
  // The cast to unsigned char keeps a byte such as 0xFF from being sign-extended over the higher
  // bytes.
  for (int i = 0; i < n; ++i) v |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
  return v;
}

std::string CannotOpen(const std::string& path, int errnum) {
  return "Cannot open file \"" + platform::AbsolutePath(path) + "\". " + platform::SystemErrorText(errnum);
}

std::string CannotWrite(const std::string& path, int errnum) {
  return "Cannot write the change journal \"" + platform::AbsolutePath(path) + "\". " +
         platform::SystemErrorText(errnum);
}

// "a.journal" gives ".", "/a.journal" gives "/" and "/x/a.journal" gives "/x".
std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Writes `first` and then `second`, in one call while the system takes it all.
bool WriteBoth(int fd, std::string_view first, std::string_view second) {
  iovec parts[2] = {{const_cast<char*>(first.data()), first.size()}, {const_cast<char*>(second.data()), second.size()}};
  ssize_t written;
  do {
    written = ::writev(fd, parts, 2);
  } while (written < 0 && errno == EINTR);
  if (written < 0) return false;
  const std::size_t done = static_cast<std::size_t>(written);
  // The system may take less than both parts. With 9 bytes in `first`, a return of 5 leaves its
  // last 4 and all of `second` to write; a return of 20 leaves `second` from its byte 11.
  if (done < first.size()) return platform::WriteAll(fd, first.substr(done)) && platform::WriteAll(fd, second);
  return platform::WriteAll(fd, second.substr(done - first.size()));
}

// Reads up to `count` bytes at `offset`; fewer only at the end of the file.
std::size_t ReadAt(int fd, std::uint64_t offset, char* into, std::size_t count, const std::string& path) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t got = ::pread(fd, into + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw platform::EReadError("Cannot read file \"" + platform::AbsolutePath(path) + "\". " +
                                 platform::SystemErrorText(errno));
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Passes ownership on: the destructor then finds -1 and closes nothing. Until this call, an
  // exception closes the descriptor.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Opens a journal that must be a plain file of its own: no link is followed and a
// FIFO never blocks the open.
int OpenPlain(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  // O_NOFOLLOW makes open fail with ELOOP when the path itself is a link; the message then uses
  // the text of EMLINK.
  if (fd < 0) throw platform::EFOpenError(CannotOpen(path, errno == ELOOP ? EMLINK : errno));
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int errnum = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    throw platform::EFOpenError("Cannot open file \"" + platform::AbsolutePath(path) + "\". " +
                                (errnum == EISDIR ? platform::SystemErrorText(EISDIR) : "It is not a plain file"));
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool AllZero(int fd, std::uint64_t from, std::uint64_t to, const std::string& path) {
  std::vector<char> block(1 << 16);
  while (from < to) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), to - from));
    std::size_t got = ReadAt(fd, from, block.data(), want, path);
    // The file ended before `to`, and nothing but zeros was seen up to there.
    if (got == 0) return true;
    for (std::size_t i = 0; i < got; ++i) {
      if (block[i] != 0) return false;
    }
    from += got;
  }
  return true;
}

}  // namespace

std::string JournalPathFor(const std::string& tablePath) { return tablePath + ".journal"; }

// The checksum is carried from block to block, so the file is never held whole. An existing empty
// file gives size 0 and checksum 0, and differs from a missing one only by `exists`.
TableIdentity IdentityOf(const std::string& path) {
  TableIdentity identity;
  if (!platform::FileExists(path)) return identity;
  platform::InputFile file(path);
  identity.exists = true;
  std::vector<char> block(1 << 20);
  for (;;) {
    std::size_t got = file.Read(block.data(), block.size());
    if (got == 0) break;
    identity.size += got;
    identity.checksum = Crc32c(std::string_view(block.data(), got), identity.checksum);
  }
  return identity;
}

std::string EncodeHeader(const JournalHeader& header) {
  std::string out(kMagic, sizeof kMagic);
  PutLe(out, kVersion, 4);
  PutLe(out, header.table.exists ? 1 : 0, 4);
  PutLe(out, header.table.size, 8);
  PutLe(out, header.table.checksum, 4);
  // ScanJournal turns away a header whose code page is longer than this limit, so a longer name is
  // cut before it is written.
  const std::string codePage = header.codePage.substr(0, kMaxCodePage);
  PutLe(out, codePage.size(), 4);
  out += codePage;
  // The checksum is computed before PutLe appends to `out`, so it covers everything but itself.
  PutLe(out, Crc32c(out), 4);
  return out;
}

// Gives the same bytes as JournalWriter::Append writes. An Undo with no payload takes 9 bytes:
// length 1, the checksum and the type.
std::string EncodeRecord(RecordType type, std::string_view payload) {
  std::string body;
  body.reserve(payload.size() + 1);
  body.push_back(static_cast<char>(type));
  body.append(payload);
  std::string out;
  out.reserve(kRecordHead + body.size());
  PutLe(out, body.size(), 4);
  PutLe(out, Crc32c(body), 4);
  out += body;
  return out;
}

ScanResult ScanJournal(const std::string& path, const std::function<bool(const JournalHeader&)>& accept,
                       const std::function<bool(RecordType, std::string_view)>& record) {
  Descriptor fd(OpenPlain(path, O_RDONLY));
  struct stat st;
  ::fstat(fd.get(), &st);
  ScanResult result;
  result.fileSize = static_cast<std::uint64_t>(st.st_size);

  // The header: a prefix of one means the journal was being created.
  std::string head(kFixedHeader, '\0');
  std::size_t got = ReadAt(fd.get(), 0, head.data(), head.size(), path);
  // Only the bytes that were read are compared, so a file holding just "PAR" passes as a header
  // begun and ends as Empty, while "PAX" is NotAJournal.
  const std::size_t magicSeen = std::min(got, sizeof kMagic);
  if (std::memcmp(head.data(), kMagic, magicSeen) != 0) {
    result.end = result.fileSize == 0 ? ScanResult::End::Empty : ScanResult::End::NotAJournal;
    return result;
  }
  if (got < kFixedHeader) {
    result.end = ScanResult::End::Empty;
    return result;
  }
  // The length is checked before it sizes `rest`, as the header's checksum can be verified only
  // once the code page has been read.
  const std::uint64_t codePageLength = GetLe(head.data() + 28, 4);
  if (GetLe(head.data() + 8, 4) != kVersion || codePageLength > kMaxCodePage) {
    result.end = ScanResult::End::NotAJournal;
    return result;
  }
  std::string rest(codePageLength + 4, '\0');
  got = ReadAt(fd.get(), kFixedHeader, rest.data(), rest.size(), path);
  if (got < rest.size()) {
    result.end = ScanResult::End::Empty;
    return result;
  }
  head += rest.substr(0, codePageLength);
  if (Crc32c(head) != GetLe(rest.data() + codePageLength, 4)) {
    result.end = ScanResult::End::NotAJournal;
    return result;
  }
  JournalHeader header;
  header.table.exists = (GetLe(head.data() + 12, 4) & 1) != 0;
  header.table.size = GetLe(head.data() + 16, 8);
  header.table.checksum = static_cast<std::uint32_t>(GetLe(head.data() + 24, 4));
  header.codePage = head.substr(kFixedHeader);
  result.header = header;
  std::uint64_t at = head.size() + 4;
  // Set before `accept` is asked, so that a refused journal also reports where its header ends.
  result.endAt = at;
  if (!accept(header)) {
    result.end = ScanResult::End::Refused;
    return result;
  }

  // One buffer serves all records: the payload view given to `record` holds only during that call,
  // and a caller that keeps the payload must copy it.
  std::string body;
  while (at < result.fileSize) {
    char recordHead[kRecordHead];
    if (ReadAt(fd.get(), at, recordHead, kRecordHead, path) < kRecordHead) {
      result.end = ScanResult::End::Cut;
      return result;
    }
    const std::uint64_t length = GetLe(recordHead, 4);
    const std::uint32_t checksum = static_cast<std::uint32_t>(GetLe(recordHead + 4, 4));
    // A body has at least its type byte, so a length of 0 is never a record. Zeros from here to
    // the end of the file count as a cut record; any other byte among them, or a length above the
    // limit, makes it Damaged.
    if (length == 0 || length > kMaxRecordBytes) {
      result.end = AllZero(fd.get(), at, result.fileSize, path) ? ScanResult::End::Cut : ScanResult::End::Damaged;
      return result;
    }
    // With `at` 100 and a length of 50 the record needs the file to reach 158; at 150 bytes it is
    // cut. This also comes before the resize, so that a body larger than the file is not
    // allocated.
    if (at + kRecordHead + length > result.fileSize) {
      result.end = ScanResult::End::Cut;
      return result;
    }
    body.resize(static_cast<std::size_t>(length));
    // The size was taken when the scan began; a file that has shrunk since then ends here.
    if (ReadAt(fd.get(), at + kRecordHead, body.data(), body.size(), path) < body.size()) {
      result.end = ScanResult::End::Cut;
      return result;
    }
    const auto type = static_cast<std::uint8_t>(body[0]);
    const bool known = type >= 1 && type <= 4;
    // The order matters: `record` sees a payload only once its checksum and type have passed, so
    // it never acts on corrupted bytes.
    if (Crc32c(body) != checksum || !known ||
        !record(static_cast<RecordType>(type), std::string_view(body).substr(1))) {
      result.end = ScanResult::End::Damaged;
      return result;
    }
    // Moved on only after `record` has accepted, so endAt leaves out a refused record and
    // continuing from it cuts that record away.
    at += kRecordHead + length;
    result.endAt = at;
    ++result.records;
  }
  return result;
}

bool SyncFolderOf(const std::string& path) {
  int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

JournalWriter JournalWriter::Create(const std::string& path, const JournalHeader& header) {
  // O_EXCL makes the call fail when the name is taken, so an existing journal is not overwritten.
  int raw = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (raw < 0) {
    throw platform::EFCreateError("Cannot create file \"" + platform::AbsolutePath(path) + "\". " +
                                  platform::SystemErrorText(errno));
  }
  Descriptor fd(raw);
  const std::string bytes = EncodeHeader(header);
  if (!platform::WriteAll(fd.get(), bytes) || ::fdatasync(fd.get()) != 0) {
    // errno is kept before unlink can change it. Removing the file leaves no half-written header
    // to block the next Create.
    int errnum = errno;
    ::unlink(path.c_str());
    throw platform::EWriteError(CannotWrite(path, errnum));
  }
  SyncFolderOf(path);
  return JournalWriter(path, fd.release(), bytes.size());
}

// `end` is meant to be ScanJournal's endAt. A value beyond the file's size would make ftruncate
// lengthen it with zeros. The cut is synced before any new record can follow it.
JournalWriter JournalWriter::Continue(const std::string& path, std::uint64_t end) {
  Descriptor fd(OpenPlain(path, O_WRONLY));
  if (::ftruncate(fd.get(), static_cast<off_t>(end)) != 0 || ::fdatasync(fd.get()) != 0) {
    throw platform::EWriteError(CannotWrite(path, errno));
  }
  return JournalWriter(path, fd.release(), end);
}

// The source is left with descriptor -1: its destructor closes nothing, and Append or Sync on it
// raises EWriteError with EBADF.
JournalWriter::JournalWriter(JournalWriter&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

JournalWriter& JournalWriter::operator=(JournalWriter&& other) noexcept {
  // Without this test, assigning a writer to itself would close its own descriptor.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
  }
  return *this;
}

JournalWriter::~JournalWriter() {
  if (fd_ >= 0) ::close(fd_);
}

void JournalWriter::Sync() {
  if (fd_ < 0 || ::fdatasync(fd_) != 0) throw platform::EWriteError(CannotWrite(path_, fd_ < 0 ? EBADF : errno));
}

// With `sync` false the record may still be lost in a system crash until Sync, or a later Append
// that syncs, has returned.
void JournalWriter::Append(RecordType type, std::string_view payload, bool sync) {
  if (fd_ < 0) throw platform::EWriteError(CannotWrite(path_, EBADF));
  // The length counts the type byte, so the largest payload is one byte under the limit.
  // ScanJournal applies the same limit and would stop at a larger record.
  if (payload.size() + 1 > kMaxRecordBytes) throw platform::EWriteError(CannotWrite(path_, EFBIG));
  // The record's head and type go out with the payload in one write, the payload
  // taken where it lies: a bulk step's record may be as large as the table.
  const char typeByte = static_cast<char>(type);
  std::string head;
  PutLe(head, payload.size() + 1, 4);
  // Continuing the type byte's checksum over the payload gives the body's checksum without joining
  // the two in memory.
  PutLe(head, Crc32c(payload, Crc32c(std::string_view(&typeByte, 1))), 4);
  head.push_back(typeByte);
  // Records go at the journal's end as this writer knows it, whatever else wrote.
  if (::lseek(fd_, static_cast<off_t>(size_), SEEK_SET) < 0 || !WriteBoth(fd_, head, payload) ||
      (sync && ::fdatasync(fd_) != 0)) {
    // Kept before the cutting back below, whose own calls may change errno.
    int errnum = errno;
    // What was written of the record is cut away, so that later records follow a
    // whole one; a failure here leaves a cut record, which reading stops at.
    if (::ftruncate(fd_, static_cast<off_t>(size_)) == 0) ::fdatasync(fd_);
    throw platform::EWriteError(CannotWrite(path_, errnum));
  }
  // Reached only on success: a payload of 20 bytes moves the end by 29. After a failure size_ is
  // unchanged, and the next Append writes at the same place.
  size_ += head.size() + payload.size();
}

}  // namespace editor::journal
