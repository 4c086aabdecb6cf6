// Kestrix's command-line splitter, under UTF-8, CP936 and CP1252.
//
// Checked: no argument is empty or holds a NUL; splitting stops at the first NUL;
// arguments that hold no quote and no blank, each put between quotes and joined by
// blanks, split back into themselves (under CP936 only when the argument is valid
// Text, since a lead byte takes the next byte with it, quote or not).
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "generator/command_line.h"
#include "text/code_page.h"

namespace {

bool IsBlankOrQuote(char c) { return c == '"' || static_cast<unsigned char>(c) <= 32; }

// True when stepping through `argument` character by character never runs past its end
// with a character that would need the byte after it.
bool StepsWhole(std::string_view argument) {
  std::string probe(argument);
  probe.push_back('"');
  std::size_t pos = 0;
  while (pos < argument.size()) pos += text::CharLengthAt(probe, pos);
  return pos == argument.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  text::ScopedCodePage codePage(fuzz::CodePageOf(data[0]));
  const std::string_view line = fuzz::Bytes(data + 1, size - 1);

  const std::vector<std::string> arguments = generator::SplitCommandLine(line);
  std::size_t bytes = 0;
  for (const std::string& argument : arguments) {
    FUZZ_CHECK(!argument.empty());
    FUZZ_CHECK(argument.find('\0') == std::string::npos);
    bytes += argument.size();
  }
  FUZZ_CHECK(bytes <= line.size());
  FUZZ_CHECK(generator::SplitCommandLine(line.substr(0, line.find('\0'))) == arguments);

  // Rebuild a command line from the pieces between blanks and quotes.
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : line.substr(0, line.find('\0'))) {
    if (IsBlankOrQuote(c)) {
      if (!piece.empty()) pieces.push_back(std::move(piece));
      piece.clear();
    } else {
      piece.push_back(c);
    }
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  std::string rebuilt;
  bool whole = true;
  for (const std::string& p : pieces) {
    whole = whole && StepsWhole(p);
    rebuilt += "\"" + p + "\" ";
  }
  if (whole) FUZZ_CHECK(generator::SplitCommandLine(rebuilt) == pieces);
  return 0;
}
