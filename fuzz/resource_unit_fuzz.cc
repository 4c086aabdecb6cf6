// A whole Kestrix conversion of one resource file's bytes, under UTF-8, CP936 and
// CP1252.
//
// Checked: the unit has its fixed head and tail and CR LF line ends only; between
// "const resXML =" and "'';" there is one string line per non-blank input line, in
// order, each a chain of literals of at most kMaxLiteralBytes joined by "+" (or by
// #13 and #10 for the line breaks that lenient forms decode to), whose
// undoubled text is the line converted from UTF-8 (or empty for a line that is not
// well-formed, which is then reported by its number).
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "generator/resource_unit.h"
#include "text/code_page.h"
#include "text/text_list.h"
#include "text/utf8.h"

namespace {

bool IsBlank(std::string_view line) {
  for (char c : line) {
    if (static_cast<unsigned char>(c) > 32) return false;
  }
  return true;
}

// The text of a string line, literals joined by "+" or by the control strings #13
// and #10, apostrophes undoubled; every literal within the limit.
std::string LiteralText(std::string_view line) {
  FUZZ_CHECK(line.size() >= 3 && line.ends_with("'+"));
  std::string out;
  std::size_t pos = 0;
  for (;;) {
    FUZZ_CHECK(pos < line.size() && line[pos] == '\'');
    ++pos;
    std::size_t literalBytes = 0;
    for (;;) {
      FUZZ_CHECK(pos < line.size());
      if (line[pos] == '\'') {
        if (pos + 1 < line.size() && line[pos + 1] == '\'') {
          out.push_back('\'');
          literalBytes += 2;
          pos += 2;
          continue;
        }
        ++pos;
        break;
      }
      FUZZ_CHECK(line[pos] != '\r' && line[pos] != '\n');
      out.push_back(line[pos]);
      ++literalBytes;
      ++pos;
    }
    FUZZ_CHECK(literalBytes <= generator::kMaxLiteralBytes);
    FUZZ_CHECK(pos < line.size());
    if (line.compare(pos, 3, "#13") == 0 || line.compare(pos, 3, "#10") == 0) {
      out.push_back(line[pos + 2] == '3' ? '\r' : '\n');
      pos += 3;
      continue;
    }
    FUZZ_CHECK(line[pos] == '+');
    ++pos;
    if (pos == line.size()) return out;
  }
}

// The unit's lines; every line of it ends with CR LF, and no CR or LF stands alone.
std::vector<std::string_view> UnitLines(std::string_view unit) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < unit.size()) {
    const std::size_t end = unit.find("\r\n", start);
    FUZZ_CHECK(end != std::string_view::npos);
    const std::string_view line = unit.substr(start, end - start);
    FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos);
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  text::ScopedCodePage codePage(fuzz::CodePageOf(data[0]));
  const std::string_view input = fuzz::Bytes(data + 1, size - 1);

  std::vector<std::size_t> reported;
  const std::string unit =
      generator::BuildResourceUnit(input, "fuzzed", [&](std::size_t lineNumber) { reported.push_back(lineNumber); });

  const std::vector<std::string_view> lines = UnitLines(unit);
  FUZZ_CHECK(lines.size() >= 26);
  FUZZ_CHECK(lines[11] == "unit fuzzed;");
  FUZZ_CHECK(lines[19] == "const resXML =");
  const std::vector<std::string> tail = {"'';", "", "initialization", "  vltResources.AddXML(AnsiToUTF8(resXML));", "",
                                         "end."};
  for (std::size_t k = 0; k < tail.size(); ++k) FUZZ_CHECK(lines[lines.size() - tail.size() + k] == tail[k]);

  // One string line per non-blank input line.
  std::size_t at = 20;
  std::size_t lineNumber = 0;
  std::size_t bad = 0;
  text::ForEachLine(input, [&](std::string_view line) {
    ++lineNumber;
    if (IsBlank(line)) return;
    FUZZ_CHECK(at < lines.size() - tail.size());
    bool wellFormed = false;
    const text::Text converted = text::Utf8ToText(line, &wellFormed);
    FUZZ_CHECK(LiteralText(lines[at]) == converted);
    if (!wellFormed) {
      FUZZ_CHECK(bad < reported.size() && reported[bad] == lineNumber);
      ++bad;
    }
    ++at;
  });
  FUZZ_CHECK(at == lines.size() - tail.size());
  FUZZ_CHECK(bad == reported.size());
  return 0;
}
