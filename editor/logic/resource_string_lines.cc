#include "editor/logic/resource_string_lines.h"

#include "editor/logic/resource_file_reader.h"
#include "editor/logic/resource_line.h"
#include "platform/files.h"
#include "text/text_list.h"
#include "text/utf8.h"

namespace editor {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The file's text as UTF-8 lines, and whether its identifiers and texts are read
// from those lines as they stand. They are not in a file without a mark (raw lines),
// where a line that is no UTF-8 is read as the import reads it on its own.
struct Utf8Text {
  std::string_view lines;
  std::string storage;
  bool raw = false;
};

Utf8Text Utf8TextOf(std::string_view bytes) {
  Utf8Text text;
  // The import's choice of a wide encoding rests on the mark and the first character
  // after it (a marked text that yields no lines is read as raw lines): the first
  // eight bytes decide it as the whole file would.
  const std::string markedEncoding = ParseResourceStrings(std::string(bytes.substr(0, 8)))->markedEncoding;
  if (!markedEncoding.empty()) {
    const std::size_t markSize = markedEncoding.starts_with("UTF-32") ? 4 : 2;
    text.storage = WideToUtf8(bytes.substr(markSize), markedEncoding);
    text.lines = text.storage;
    return text;
  }
  if (bytes.starts_with(kUtf8Mark)) {
    // Read as a whole when it decodes and yields lines; else as raw lines.
    const std::string_view rest = bytes.substr(kUtf8Mark.size());
    bool wellFormed = text::IsStrictUtf8(rest);
    if (!wellFormed) text::Utf8ToText(rest, &wellFormed);
    if (wellFormed && !rest.empty() && rest[0] != '\0') {
      text.lines = rest;
      return text;
    }
  }
  text.lines = bytes;
  text.raw = true;
  return text;
}

}  // namespace

std::vector<StringLine> ReadStringLines(const std::string& path) {
  if (!platform::FileExists(path)) return {};
  return ParseStringLines(platform::ReadWholeFile(path));
}

std::vector<StringLine> ParseStringLines(std::string_view bytes) {
  const Utf8Text text = Utf8TextOf(bytes);
  std::vector<StringLine> strings;
  std::string_view resourcesLine;
  bool afterResources = false;
  int number = 0;
  text::Text id, value;
  text::ForEachLine(text.lines, [&](std::string_view line) {
    ++number;
    if (!afterResources) {
      afterResources = line.find("Resources") != std::string_view::npos;
      resourcesLine = line;
      return;
    }
    SplitResourceLine(line, id, value);
    if (id.empty()) return;
    if (!text.raw || (text::IsStrictUtf8(id) && text::IsStrictUtf8(value))) {
      strings.push_back({number, text::Utf8ToText(id), value});
      return;
    }
    // The line read alone under the file's Resources line (its code page) gives
    // what the import made of it, or nothing when the import drops it.
    const auto alone = ParseResourceStrings(std::string(resourcesLine) + "\n" + std::string(line));
    for (const auto& string : alone->strings) {
      strings.push_back({number, text::Text(string.id), text::TextToUtf8(string.value)});
    }
  });
  return strings;
}

IdLines LinesOfIds(const std::vector<StringLine>& strings, std::size_t idWidth) {
  IdLines lines;
  for (const StringLine& string : strings) {
    const std::string_view id = idWidth > 0 ? text::CutToWidth(string.id, idWidth) : std::string_view(string.id);
    if (!id.empty()) lines[text::Text(id)] = string.line;
  }
  return lines;
}

std::map<int, StringLine> StringsByLine(std::vector<StringLine> strings) {
  std::map<int, StringLine> byLine;
  for (StringLine& string : strings) byLine[string.line] = std::move(string);
  return byLine;
}

}  // namespace editor
