// A resource file read for import: the strings after its "Resources" line, each
// identifier and text as the importer stores them, read from the file once and split
// where they lie.
//
// The file's own form decides how it is read:
// - with a UTF-16 or UTF-32 byte-order mark (either byte order), as that encoding;
// - with the UTF-8 mark and well-formed after it, converted as a whole;
// - otherwise as raw lines, each identifier and text converted from UTF-8 on its
//   own. One that is not well-formed UTF-8 is read in the code page that the file's
//   Resources tag names (CodePage="1252"); without a code page that the system
//   knows, a text becomes empty and an identifier drops its line.
// A marked text that yields no lines (only the mark, or a NUL first) is read as raw
// lines too. Lines, quotes and the "Resources" line follow the Text list's and the
// resource line scanner's rules.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "editor/table/resource_table.h"
#include "editor/table/system_room.h"

namespace editor {

struct ResourceFileStrings {
  ResourceFileStrings() = default;
  ResourceFileStrings(const ResourceFileStrings&) = delete;
  ResourceFileStrings& operator=(const ResourceFileStrings&) = delete;

  // In file order, duplicates included; the views point into the storage below.
  std::vector<TResourceTable::MergedString, SystemRoomAllocator<TResourceTable::MergedString>> strings;
  // The encoding a byte-order mark named ("UTF-16LE", "UTF-32BE", ...); empty for
  // UTF-8 and for files without a mark.
  std::string markedEncoding;
  // The code page number the Resources tag names, as written; empty when none.
  std::string codePage;
  // Identifiers and texts that were not well-formed UTF-8: read in the code page,
  // or dropped (texts left empty, identifiers' lines skipped) when there was none.
  std::size_t readInCodePage = 0;
  std::size_t dropped = 0;

  // Storage: a file read from disk lies in `read`, one handed over in `bytes`.
  SystemRoomPtr read;
  std::string bytes;
  std::string decoded;
  std::deque<std::string> converted;
};

// Reads and splits the file. A file that cannot be read fails as
// platform::ReadWholeFile does (EFOpenError naming it). Nothing is kept once the
// strings are gone.
std::unique_ptr<ResourceFileStrings> ReadResourceStrings(const std::string& path);
// The same for the bytes of a file, read already.
std::unique_ptr<ResourceFileStrings> ParseResourceStrings(std::string bytes);

// Decodes UTF-16 or UTF-32 `bytes` (without their mark) of the given byte order to
// UTF-8; an unpaired surrogate, a value beyond U+10FFFF or bytes left over at the end
// become U+FFFD. `encoding` is "UTF-16LE", "UTF-16BE", "UTF-32LE" or "UTF-32BE".
std::string WideToUtf8(std::string_view bytes, std::string_view encoding);

}  // namespace editor
