// The resource line scanner, against a plain reference: the identifier lies between
// the line's first and second double quotes, the text between its third and fourth.
//
// Checked: SplitResourceLine agrees with the reference; NextQuotedValue, from any
// position, gives a value without quotes and never moves the position backwards or
// beyond the end of the line plus one.
#include <string>
#include <vector>

#include "editor/logic/resource_line.h"
#include "fuzz_check.h"

namespace {

std::string Between(std::string_view line, const std::vector<std::size_t>& quotes, std::size_t first) {
  if (quotes.size() < first + 2) return {};
  return std::string(line.substr(quotes[first] + 1, quotes[first + 1] - quotes[first] - 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view line = fuzz::Bytes(data + 1, size - 1);

  std::vector<std::size_t> quotes;
  for (std::size_t at = line.find('"'); at != std::string_view::npos && quotes.size() < 4; at = line.find('"', at + 1)) {
    quotes.push_back(at);
  }
  text::Text id = "stale", value = "stale";
  editor::SplitResourceLine(line, id, value);
  FUZZ_CHECK(id == Between(line, quotes, 0));
  FUZZ_CHECK(value == Between(line, quotes, 2));

  std::size_t position = data[0] % (line.size() + 3);
  const std::size_t before = position;
  const text::Text next = editor::NextQuotedValue(line, position);
  FUZZ_CHECK(next.find('"') == text::Text::npos);
  FUZZ_CHECK(position >= before);
  FUZZ_CHECK(position == before || position <= line.size() + 1);
  return 0;
}
