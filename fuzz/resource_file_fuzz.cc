// The import's reader of whole resource files against the plain rules: the text
// converted as a whole after a UTF-8 mark, else the raw lines with each value
// converted (in the Resources tag's code page when it is not UTF-8); lines split as
// the Text list splits them; scanning after the first line holding "Resources"; the
// identifier and text between the first four quotes of a line.
//
// Checked: the reader gives exactly the strings of the plain rules, in order. The
// first byte picks the code page; files with a UTF-16 or UTF-32 mark are only read
// (the plain rules know no such files) unless they yield no lines and are read raw.
#include <charconv>
#include <string>
#include <vector>

#include "editor/logic/UTF8Unicode.h"
#include "editor/logic/resource_file_reader.h"
#include "editor/logic/resource_line.h"
#include "fuzz_check.h"
#include "text/text_list.h"
#include "text/utf8.h"

namespace {

std::vector<std::pair<std::string, std::string>> PlainStrings(const std::string& bytes) {
  std::vector<std::pair<std::string, std::string>> strings;
  text::TextList lines;
  if (bytes.starts_with("\xEF\xBB\xBF")) lines = text::SplitLines(text::Utf8ToText(std::string_view(bytes).substr(3)));
  const bool convert = lines.empty();
  if (convert) lines = text::SplitLines(bytes);
  std::size_t start = 0;
  while (start < lines.size() && lines[start].find("Resources") == std::string::npos) ++start;
  if (start == lines.size()) return strings;
  std::size_t at = lines[start].find("CodePage");
  std::size_t position = at + 1;
  const std::string number = at == std::string::npos ? "" : editor::NextQuotedValue(lines[start], position);
  int page = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), page);
  const bool knownCodePage = error == std::errc() && end == number.data() + number.size() && page > 0 &&
                             page != 65001 && text::KnowsCodePage("CP" + std::to_string(page));
  auto decode = [&](const std::string& raw, bool& dropped) {
    bool ok = false;
    std::string value = text::Utf8ToText(raw, &ok);
    if (ok) return value;
    if (!knownCodePage) {
      dropped = true;
      return std::string();
    }
    return text::FromUtf16(text::ToUtf16(raw, "CP" + std::to_string(page)));
  };
  for (std::size_t i = start + 1; i < lines.size(); ++i) {
    std::string id, value;
    editor::SplitResourceLine(lines[i], id, value);
    if (id.empty()) continue;
    if (convert) {
      bool dropped = false;
      id = decode(id, dropped);
      if (dropped || id.empty()) continue;
      value = decode(value, dropped);
    }
    strings.emplace_back(id, value);
  }
  return strings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  text::ScopedCodePage codePage(fuzz::CodePageOf(data[0]));
  const std::string bytes(fuzz::Bytes(data + 1, size - 1));
  std::unique_ptr<editor::ResourceFileStrings> read = editor::ParseResourceStrings(bytes);
  if (!read->markedEncoding.empty()) return 0;
  const auto plain = PlainStrings(bytes);
  FUZZ_CHECK(read->strings.size() == plain.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    FUZZ_CHECK(read->strings[i].id == plain[i].first);
    FUZZ_CHECK(read->strings[i].value == plain[i].second);
  }
  return 0;
}
