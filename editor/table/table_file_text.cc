#include "editor/table/table_file_text.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/failures.h"

namespace editor {
namespace {

// Line and column after the text fed to it, fed in as many parts as it comes in.
class LinePosition {
 public:
  void Feed(std::string_view text) {
    for (char c : text) {
      if (c == '\n') {
        NewLine();
        pendingCr_ = false;
      } else if (c == '\r') {
        if (pendingCr_) NewLine();
        pendingCr_ = true;
      } else {
        if (pendingCr_) NewLine();
        pendingCr_ = false;
        // UTF-8 continuation bytes (10xxxxxx) add no column, so a two-byte character counts once.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++column_;
      }
    }
  }

  // `next`: the byte at the place itself, which tells whether a CR before it ends a line.
  std::string Text(std::optional<char> next) {
    if (pendingCr_ && next != '\n') NewLine();
    return " (line " + std::to_string(line_) + ", column " + std::to_string(column_) + ")";
  }

 private:
  void NewLine() {
    ++line_;
    column_ = 1;
  }

  std::size_t line_ = 1, column_ = 1;
  bool pendingCr_ = false;
};

}  // namespace

void ReadBuffer::Resize(std::size_t size) {
  if (size > capacity_) {
    // Half as much again: the window grows this far only for one long tag, and a
    // file's tag of many megabytes should not cost twice its bytes.
    std::size_t capacity = std::max(size, capacity_ + capacity_ / 2);
    std::unique_ptr<char[]> grown(new char[capacity]);
    if (size_ > 0) std::memcpy(grown.get(), bytes_.get(), size_);
    bytes_ = std::move(grown);
    capacity_ = capacity;
  }
  size_ = size;
}

void ReadBuffer::DropFront(std::size_t count) {
  count = std::min(count, size_);
  if (count > 0 && count < size_) std::memmove(bytes_.get(), bytes_.get() + count, size_ - count);
  size_ -= count;
}

std::string_view TextInMemory::Slice(std::size_t begin, std::size_t end, ReadBuffer&) const {
  return text_.substr(std::min(begin, text_.size()), end - begin);
}

std::string TextInMemory::Where(std::ptrdiff_t offset) const {
  if (offset < 0) return {};
  std::size_t end = std::min(static_cast<std::size_t>(offset), text_.size());
  LinePosition position;
  position.Feed(text_.substr(0, end));
  return position.Text(end < text_.size() ? std::optional<char>(text_[end]) : std::nullopt);
}

TextInFile::TextInFile(const std::string& path, std::size_t blockBytes) : path_(path), file_(path) {
  // A small file is read in smaller blocks: the window stays a small part of it.
  std::size_t eighth = file_.SizeHint() > 0 ? std::max<std::size_t>(file_.SizeHint() / 8, 16 << 10) : blockBytes;
  // For a 200 KiB file an eighth is 25 KiB, used unless blockBytes is smaller; the floor of 16
  // keeps a read from asking for zero bytes.
  blockBytes_ = std::max<std::size_t>(std::min(blockBytes, eighth), 16);
  More();
}

void TextInFile::ReadHead(std::size_t bytes) {
  while (window_.Size() < bytes && More()) {
  }
}

void TextInFile::CheckUtf8() {
  checking_ = true;
  utf8_.Feed(window_.View());
}

void TextInFile::SkipHead(std::size_t bytes) {
  bytes = std::min(bytes, window_.Size());
  window_.DropFront(bytes);
  start_ += bytes;
}

bool TextInFile::More() {
  // What the skim let go goes once it is a good part of the window.
  std::size_t unneeded = std::min(released_ - std::min(released_, base_), window_.Size());
  if (unneeded > 0 && unneeded >= window_.Size() / 2) {
    window_.DropFront(unneeded);
    base_ += unneeded;
  }
  std::size_t old = window_.Size();
  window_.Resize(old + blockBytes_);
  std::size_t got = file_.Read(window_.Data() + old, blockBytes_);
  window_.Resize(old + got);
  if (std::memchr(window_.Data() + old, '\0', got) != nullptr) sawNul_ = true;
  if (checking_) utf8_.Feed(std::string_view(window_.Data() + old, got));
  if (got == 0) readToEnd_ = true;
  return got > 0;
}

std::string_view TextInFile::Slice(std::size_t begin, std::size_t end, ReadBuffer& scratch) const {
  scratch.Resize(end - begin);
  if (file_.ReadAt(start_ + begin, scratch.Data(), scratch.Size()) != scratch.Size()) {
    throw platform::EReadError("Cannot read file \"" + platform::AbsolutePath(path_) +
                               "\". The file was shortened while it was read");
  }
  return scratch.View();
}

std::string TextInFile::Where(std::ptrdiff_t offset) const {
  if (offset < 0) return {};
  try {
    return PlaceInFile(static_cast<std::size_t>(offset));
  } catch (const platform::EReadError&) {
    return {};  // the fault being reported matters more than its place
  }
}

// Rereads from the start of the text, because the window has already dropped earlier bytes.
std::string TextInFile::PlaceInFile(std::size_t end) const {
  LinePosition position;
  std::string block(blockBytes_, '\0');
  std::size_t at = 0;
  while (at < end) {
    std::size_t got = file_.ReadAt(start_ + at, block.data(), std::min(block.size(), end - at));
    if (got == 0) return position.Text(std::nullopt);
    position.Feed(std::string_view(block).substr(0, got));
    at += got;
  }
  char next = 0;
  return position.Text(file_.ReadAt(start_ + end, &next, 1) == 1 ? std::optional<char>(next) : std::nullopt);
}

}  // namespace editor
