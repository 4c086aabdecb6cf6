// The workspace's translation memory: the pairs imported from TMX files, kept in
// one file beside the language folders (Parlivo.TM) so that every later command
// and the editor find them.
//
// The pairs are kept sorted and without repeats, so that the same imports always
// give the same bytes. Each has five fields: the source and target language codes
// as the TMX file named them, the origin (the TMX file's name), then the original
// and the translation in the form the resource files store them ("&amp;" an
// ampersand).
//
// The file is laid out to be loaded at the speed of reading it: a table of where
// each field ends, then the fields' bytes one after the other, so that loading
// parses no text and takes no room but the file's.
//
//   "Parlivo translation memory 2\n" and three zero bytes       32 bytes
//   N, the number of pairs                                       8 bytes
//   5N+1 bounds: the first 0, then where each field ends          4 bytes each
//   the texts: field k (0..4) of pair i is the bytes from bound 5i+k to bound
//   5i+k+1, and the last bound is the size of the texts
//
// Numbers are unsigned and little-endian; the texts take less than 4 GiB.
//
// Files of the earlier text layout are read as well (and written in the new one at
// the next import): UTF-8, one pair a line, its fields separated by tabs, a
// backslash, tab, line feed or carriage return inside a field written as \\ \t \n
// \r, a carriage return before a line feed ignored:
//
//   Parlivo translation memory 1
//   en<TAB>de<TAB>glossary.tmx<TAB>&amp;Open<TAB>&amp;Öffnen
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace editor::memory {

inline constexpr std::string_view kMemoryFileName = "Parlivo.TM";

struct MemoryEntry {
  std::string sourceLanguage;
  std::string targetLanguage;
  std::string origin;
  std::string original;
  std::string translation;
};

// A loaded memory file: its entries as views into the bytes it keeps, valid while
// it lives.
class MemoryFile {
 public:
  class Entry {
   public:
    std::string_view SourceLanguage() const { return Field(0); }
    std::string_view TargetLanguage() const { return Field(1); }
    std::string_view Origin() const { return Field(2); }
    std::string_view Original() const { return Field(3); }
    std::string_view Translation() const { return Field(4); }
    std::string_view Field(int k) const { return {texts_ + bounds_[k], bounds_[k + 1] - bounds_[k]}; }

   private:
    friend class MemoryFile;
    Entry(const char* texts, const std::uint32_t* bounds) : texts_(texts), bounds_(bounds) {}
    const char* texts_;
    const std::uint32_t* bounds_;  // the entry's six: where each field starts, then where the last ends
  };

  // The entries in the file's order, made as they are visited.
  class EntryList {
   public:
    class Iterator {
     public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = Entry;
      using difference_type = std::ptrdiff_t;
      using pointer = void;
      using reference = Entry;

      Iterator() = default;
      Entry operator*() const { return Entry(texts_, bounds_); }
      Iterator& operator++() {
        bounds_ += kFields;
        return *this;
      }
      Iterator operator++(int) {
        Iterator was = *this;
        ++*this;
        return was;
      }
      bool operator==(const Iterator&) const = default;

     private:
      friend class EntryList;
      Iterator(const char* texts, const std::uint32_t* bounds) : texts_(texts), bounds_(bounds) {}
      const char* texts_ = nullptr;
      const std::uint32_t* bounds_ = nullptr;
    };

    Iterator begin() const { return {texts_, bounds_}; }
    Iterator end() const { return {texts_, bounds_ + kFields * count_}; }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    Entry operator[](std::size_t i) const { return Entry(texts_, bounds_ + kFields * i); }

   private:
    friend class MemoryFile;
    EntryList(const char* texts, const std::uint32_t* bounds, std::size_t count)
        : texts_(texts), bounds_(bounds), count_(count) {}
    const char* texts_;
    const std::uint32_t* bounds_;
    std::size_t count_;
  };

  // Loads `path` with one read of its size; a file that is not there is an empty
  // memory. A file that is no memory file fails with EMemoryFileError: in the text
  // layout "path:line: ..." (another first line, a line without its five fields, a
  // bad escape), in the table layout "path: ..." (cut short, padded, a field that
  // ends before it starts). One that cannot be read fails as platform::ReadWholeFile.
  explicit MemoryFile(const std::string& path);
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  EntryList Entries() const { return {texts_, bounds_, count_}; }

 private:
  static constexpr std::size_t kFields = 5;

  // Reads the entries of the `size` bytes in words_ (the file's).
  void LoadTable(const std::string& path, std::size_t size);
  void LoadText(const std::string& path, std::size_t size);

  // The file's bytes, in words so that the table is read in place; room left
  // unwritten before they are read.
  std::unique_ptr<std::uint32_t[]> words_;
  std::vector<std::uint32_t> textBounds_;  // a file of the text layout's bounds
  const char* texts_ = nullptr;
  const std::uint32_t* bounds_ = &kNoBounds;
  std::size_t count_ = 0;
  static constexpr std::uint32_t kNoBounds = 0;
};

// The bytes of a memory file holding `entries` and the entries of `kept`, sorted,
// repeats once. EMemoryFileError when their texts take 4 GiB or more.
std::string FormatMemoryFile(const MemoryFile& kept, const std::vector<MemoryEntry>& entries);

// How many entries the bytes FormatMemoryFile gave hold.
std::size_t FormattedEntryCount(std::string_view formatted);

}  // namespace editor::memory
