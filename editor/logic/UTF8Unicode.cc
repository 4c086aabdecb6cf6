/*
 * Moves whole files between disk and Text, with a leading byte-order mark checked or written on
 * request. The writers share one order: the mark first, then the bytes, then Commit. Text that is
 * already strict UTF-8 skips the conversion but still goes out through WriteUtf8Bytes.
 */
#include "editor/logic/UTF8Unicode.h"

#include <algorithm>
#include <string_view>

#include "platform/files.h"
#include "text/utf8.h"

namespace editor {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

}  // namespace

text::Text ReadUtf8File(const std::string& path, bool bomRequired) {
  if (!platform::FileExists(path)) return text::Text();
  std::string bytes = platform::ReadWholeFile(path);
  std::string_view taken(bytes);
  if (bomRequired) {
    // Without bomRequired a leading mark stays in the bytes handed to the conversion.
    if (!taken.starts_with(kBom)) return text::Text();
    taken.remove_prefix(kBom.size());
  }
  return text::Utf8ToText(taken);
}

void WriteUtf8File(const std::string& path, const text::Text& text, bool withBom) {
  if (text.empty()) return;
  if (text::CodePageIsUtf8() && text::IsStrictUtf8(text)) {
    WriteUtf8Bytes(path, text, withBom);  // converts to itself
    return;
  }
  WriteUtf8Bytes(path, text::TextToUtf8(text), withBom);
}

void WriteUtf8Bytes(const std::string& path, std::string_view utf8, bool withBom) {
  if (utf8.empty()) return;
  platform::AtomicFileWriter writer(path);
  if (withBom) writer.Write(kBom);
  writer.Write(utf8);
  writer.Commit();
}

void WriteUtf8Pieces(const std::string& path, std::span<const std::string> pieces, bool withBom) {
  // Also true for an empty span; returning before the writer exists leaves a file already at the
  // path untouched.
  if (std::all_of(pieces.begin(), pieces.end(), [](const std::string& piece) { return piece.empty(); })) return;
  platform::AtomicFileWriter writer(path);
  if (withBom) writer.Write(kBom);
  for (const std::string& piece : pieces) writer.Write(piece);
  writer.Commit();
}

}  // namespace editor
