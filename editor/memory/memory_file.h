// The workspace's translation memory: the pairs imported from TMX files, kept in
// one file beside the language folders (Parlivo.TM) so that every later command
// and the editor find them.
//
// The file is UTF-8 text, one pair a line, sorted and without repeats, so that the
// same imports always give the same bytes and a version control diff shows pairs:
//
//   Parlivo translation memory 1
//   en<TAB>de<TAB>glossary.tmx<TAB>&amp;Open<TAB>&amp;Öffnen
//
// The fields are the source and target language codes as the TMX file named them,
// the origin (the TMX file's name), then the original and the translation in the
// form the resource files store them ("&amp;" an ampersand). A backslash, tab,
// line feed or carriage return inside a field is written as \\ \t \n \r.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class InputFile;
}

namespace editor::memory {

inline constexpr std::string_view kMemoryFileName = "Parlivo.TM";

struct MemoryEntry {
  std::string sourceLanguage;
  std::string targetLanguage;
  std::string origin;
  std::string original;
  std::string translation;
};

// A loaded memory file: its entries as views into the bytes it keeps. A large
// file is read on several threads.
class MemoryFile {
 public:
  struct Entry {
    std::string_view SourceLanguage() const { return Field(0); }
    std::string_view TargetLanguage() const { return Field(1); }
    std::string_view Origin() const { return Field(2); }
    std::string_view Original() const { return Field(3); }
    std::string_view Translation() const { return Field(4); }
    std::string_view Field(int k) const { return std::string_view(begins[k], sizes[k]); }

    // Plain members, so that the room for a file's entries is taken without
    // being written first.
    const char* begins[5];
    std::uint32_t sizes[5];
  };

  // Loads `path`; a file that is not there is an empty memory. A file that is no
  // memory file (another first line, a line without its five fields, a bad
  // escape) fails with EMemoryFileError "path:line: ..."; one that cannot be read
  // as platform::ReadWholeFile fails.
  explicit MemoryFile(const std::string& path);
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  std::span<const Entry> Entries() const { return {entries_.get(), count_}; }

 private:
  // Reads `size` bytes of `file` into bytes_ (none when `file` is null: they are
  // there) and its lines into entries_; false when the file was found longer or
  // shorter than `size`.
  bool Load(const std::string& path, const platform::InputFile* file, std::size_t size);

  std::unique_ptr<char[]> bytes_;  // the file's bytes, room left unwritten before they are read
  std::unique_ptr<Entry[]> entries_;
  std::size_t count_ = 0;
};

// The bytes of a memory file holding `entries` and the entries of `kept`, sorted,
// repeats once.
std::string FormatMemoryFile(const MemoryFile& kept, const std::vector<MemoryEntry>& entries);

}  // namespace editor::memory
