// The text of a table file as its reader sees it: held in memory, or left in the
// file and read a piece at a time, so that opening a large table never holds the
// whole file beside the rows made from it.
//
// Offsets count from the start of the text (after any byte-order mark).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "editor/table/row_runs.h"
#include "editor/table/table_file_bytes.h"
#include "platform/files.h"

namespace editor {

// Bytes about to be overwritten by a read: unlike a string's, growing it does not
// fill it first.
class ReadBuffer {
 public:
  char* Data() { return bytes_.get(); }
  const char* Data() const { return bytes_.get(); }
  std::size_t Size() const { return size_; }
  std::string_view View() const { return std::string_view(bytes_.get(), size_); }
  // Makes it `size` bytes long, keeping the first min(size, Size()) of them.
  void Resize(std::size_t size);
  // Drops the first `count` bytes.
  void DropFront(std::size_t count);

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0, capacity_ = 0;
};

class TableText {
 public:
  virtual ~TableText() = default;
  // The text from `begin` to `end`, which `scratch` may be made to hold. Safe to
  // call from several threads, each with its own scratch.
  virtual std::string_view Slice(std::size_t begin, std::size_t end, ReadBuffer& scratch) const = 0;
  // " (line L, column C)" for the place at `offset`, columns counting characters;
  // empty for a negative offset. A line ends at LF, CR LF or a lone CR.
  virtual std::string Where(std::ptrdiff_t offset) const = 0;
};

class TextInMemory : public TableText {
 public:
  explicit TextInMemory(std::string_view text) : text_(text) {}
  std::string_view Slice(std::size_t begin, std::size_t end, ReadBuffer& scratch) const override;
  std::string Where(std::ptrdiff_t offset) const override;

 private:
  std::string_view text_;
};

// Reads the file once from start to end as a sliding window for the skim, and
// afterwards pieces of it by offset. The file is trusted to stay as it was: one
// that shrinks meanwhile fails with EReadError.
class TextInFile : public TableText, public SkimInput {
 public:
  // Reads the first block, which tells the text's form; `blockBytes` is the size
  // of the reads that follow.
  TextInFile(const std::string& path, std::size_t blockBytes);

  // The first bytes of the file, to tell its encoding by.
  std::string_view Head() const { return window_.View(); }
  // Reads on until Head() holds `bytes` bytes or the whole file.
  void ReadHead(std::size_t bytes);
  // The text starts after `bytes` bytes of the file (a byte-order mark).
  void SkipHead(std::size_t bytes);
  // From now on the text is checked for standard UTF-8 as it is read, what was read
  // already included; FinishUtf8 once it was read to its end. Utf8Fault is the first
  // invalid sequence read so far.
  void CheckUtf8();
  void FinishUtf8() { utf8_.Finish(); }
  const std::optional<ByteFault>& Utf8Fault() const { return utf8_.Fault(); }
  // The file's size when opened, as far as the system tells it.
  std::size_t SizeHint() const { return file_.SizeHint(); }
  // A NUL byte was met in what the window read; the text then goes another way.
  bool SawNul() const { return sawNul_; }
  // The window met the file's end.
  bool ReadToEnd() const { return readToEnd_; }

  std::string_view Window() const override { return window_.View(); }
  std::size_t Base() const override { return base_; }
  bool More() override;
  void Release(std::size_t offset) override { released_ = offset; }

  std::string_view Slice(std::size_t begin, std::size_t end, ReadBuffer& scratch) const override;
  std::string Where(std::ptrdiff_t offset) const override;

 private:
  std::string PlaceInFile(std::size_t offset) const;

  std::string path_;
  platform::InputFile file_;
  std::size_t blockBytes_;
  std::size_t start_ = 0;     // the file offset where the text starts
  ReadBuffer window_;         // the text from base_ on
  std::size_t base_ = 0;
  std::size_t released_ = 0;  // the skim needs nothing before this
  bool sawNul_ = false;
  bool readToEnd_ = false;
  bool checking_ = false;
  Utf8Check utf8_;
};

}  // namespace editor
