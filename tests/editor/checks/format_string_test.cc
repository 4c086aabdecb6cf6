// Delphi's Format specifiers: which arguments a text takes, and of which kind.
#include "editor/checks/format_string.h"

#include <gtest/gtest.h>

namespace editor::checks {
namespace {

std::string Uses(std::u32string_view text) {
  const FormatSpecifiers parsed = ParseFormatSpecifiers(text);
  std::string list;
  for (const FormatUse& use : parsed.uses) {
    const char kind = "ifps"[static_cast<int>(use.kind)];
    list += (list.empty() ? "" : " ") + std::to_string(use.argument) + kind;
  }
  if (parsed.malformed) list += " bad:" + *parsed.malformed;
  if (parsed.dynamicIndex) list += " dynamic";
  return list;
}

TEST(FormatSpecifiers, ArgumentsAndKinds) {
  const struct {
    std::u32string text;
    std::string uses;
  } cases[] = {
      {U"plain", ""},
      {U"%d %s %f %p", "0i 1s 2f 3p"},
      {U"%D %S %E %G %N %M %U %X", "0i 1s 2f 3f 4f 5f 6i 7i"},
      {U"%1:s %0:d", "1s 0i"},
      {U"%1:s %s", "1s 2s"},                // an index moves the next argument on
      {U"%:s", "0s"},
      {U"%-10s|%5.2f|%.3d", "0s 1f 2i"},
      {U"%*d", "0i 1i"},                    // the width from an argument
      {U"%-*.*f", "0i 1i 2f"},
      {U"%*:s", "0i 1s dynamic"},
      {U"100%% sure %d", "0i"},
      {U"100%", " bad:%"},
      {U"%q and %d", "0i bad:%q"},  // Format fails at %q; what follows still counts
      {U"%5", " bad:%5"},
      {U"%1:", " bad:%1:"},
      {U"%%%d", "0i"},
  };
  for (const auto& c : cases) EXPECT_EQ(Uses(c.text), c.uses) << std::string(c.text.begin(), c.text.end());
}

}  // namespace
}  // namespace editor::checks
