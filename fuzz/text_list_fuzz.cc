// Line splitting and joining.
//
// Checked: no line holds CR, LF or NUL; ForEachLine gives the same lines as
// SplitLines, as views into the bytes, in order and without overlap, all before the
// first NUL; joining and splitting again gives the lines back; a name-value lookup
// gives the tail of a line after its first "=".
#include <string>

#include "fuzz_check.h"
#include "text/code_page.h"
#include "text/text_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);
  const text::TextList lines = text::SplitLines(bytes);
  const std::size_t nul = bytes.find('\0');
  const std::size_t textEnd = nul == std::string_view::npos ? bytes.size() : nul;

  for (const text::Text& line : lines) FUZZ_CHECK(line.find_first_of(std::string_view("\r\n\0", 3)) == text::Text::npos);
  if (textEnd == 0) FUZZ_CHECK(lines.empty());

  std::size_t index = 0;
  const char* previousEnd = bytes.data();
  text::ForEachLine(bytes, [&](std::string_view line) {
    FUZZ_CHECK(index < lines.size());
    FUZZ_CHECK(line == lines[index]);
    FUZZ_CHECK(line.data() >= previousEnd);
    FUZZ_CHECK(line.data() + line.size() <= bytes.data() + textEnd);
    previousEnd = line.data() + line.size();
    ++index;
  });
  FUZZ_CHECK(index == lines.size());

  const text::Text joined = text::JoinLines(lines);
  FUZZ_CHECK(text::SplitLines(joined) == lines);
  if (!lines.empty()) FUZZ_CHECK(joined.ends_with("\r\n"));

  // The first line's part before "=" asked for by name.
  if (!lines.empty()) {
    const std::string_view first = lines.front();
    const std::string_view name = first.substr(0, first.find('='));
    const text::Text value = text::ValueOfName(lines, name);
    if (first.find('=') != std::string_view::npos) {
      FUZZ_CHECK(value == first.substr(name.size() + 1));
    } else if (!value.empty()) {
      bool isTail = false;
      for (const text::Text& line : lines) isTail = isTail || (line.find('=') != text::Text::npos && line.ends_with(value));
      FUZZ_CHECK(isTail);
    }
  }
  return 0;
}
