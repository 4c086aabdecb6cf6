// Whole files as UTF-8: the resource files' reader and writer.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "text/code_page.h"

namespace editor {

// The file's text converted from UTF-8 to Text. Empty when the file does not exist
// (a folder counts as missing), when `bomRequired` and the file does not start with
// EF BB BF (the mark itself is then not part of the text), or when the bytes are not
// well-formed UTF-8. Other read failures raise as platform::ReadWholeFile does.
text::Text ReadUtf8File(const std::string& path, bool bomRequired);

// Writes `text` as UTF-8, after EF BB BF when `withBom`. An empty text writes nothing,
// not even an empty file. The file is replaced atomically, so a failed write leaves
// the previous file whole; fails with EFCreateError or EWriteError.
void WriteUtf8File(const std::string& path, const text::Text& text, bool withBom);

// The same for bytes that are UTF-8 already: written as they are, after EF BB BF when
// `withBom`, without a conversion or a copy.
void WriteUtf8Bytes(const std::string& path, std::string_view utf8, bool withBom);

// The same for bytes given in pieces, which are written one after the other as if
// joined, without joining them.
void WriteUtf8Pieces(const std::string& path, std::span<const std::string> pieces, bool withBom);

}  // namespace editor
