/*
 * Reads and writes whole files as UTF-8, converting between bytes and Text and handling the
 * optional byte order mark.
 */
#include "editor/logic/UTF8Unicode.h"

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
    if (!taken.starts_with(kBom)) return text::Text();
    // This only moves the view past the three mark bytes without copying, so bytes must stay alive
    // until the conversion.
    taken.remove_prefix(kBom.size());
  }
  return text::Utf8ToText(taken);
}

void WriteUtf8File(const std::string& path, const text::Text& text, bool withBom) {
  if (text.empty()) return;
  std::string bytes = withBom ? std::string(kBom) : std::string();
  bytes += text::TextToUtf8(text);
  platform::ReplaceFileAtomically(path, bytes);
}

}  // namespace editor
