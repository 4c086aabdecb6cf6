// The bytes a stored text takes against its field's width, in the code page the
// table cuts in.
#include "editor/plain_text/stored_width.h"

#include <gtest/gtest.h>

#include "text/code_page.h"

namespace editor::plain_text {
namespace {

TEST(StoredWidth, CountsTheBytesOfTheCodePage) {
  const struct {
    const char* codePage;
    const char* stored;
    std::size_t bytes;
  } cases[] = {
      {"UTF-8", "&amp;Copy", 9},
      {"UTF-8", "Gr\xC3\xB6\xC3\x9F" "e", 7},
      {"UTF-8", "\xF0\x9F\x98\x80", 4},
      {"CP1252", "Gr\xC3\xB6\xC3\x9F" "e", 5},
      {"CP1252", "\xE4\xB8\xAD", 1},  // no such character there: "?"
      {"CP936", "\xE4\xB8\xAD\xE6\x96\x87", 4},
  };
  for (const auto& c : cases) {
    text::ScopedCodePage codePage(c.codePage);
    EXPECT_EQ(StoredBytes(c.stored), c.bytes) << c.codePage << " " << c.stored;
    EXPECT_EQ(UseOfWidth(c.stored, c.bytes).Fits(), true);
    EXPECT_EQ(UseOfWidth(c.stored, c.bytes - 1).Fits(), false);
  }
}

TEST(StoredWidth, TheFittingStartEndsBetweenCharactersAndHoldsReferencesWhole) {
  const struct {
    const char* codePage;
    const char* stored;
    std::size_t width;
    std::size_t fitting;
  } cases[] = {
      {"UTF-8", "abc", 10, 3},
      {"UTF-8", "abc", 2, 2},
      {"UTF-8", "&amp;Copy", 4, 0},      // the reference cut in two holds nothing
      {"UTF-8", "&amp;Copy", 6, 2},
      {"UTF-8", "a&#13;&#10;b", 10, 1},  // the line break takes ten bytes
      {"UTF-8", "a&#13;&#10;b", 11, 2},
      {"UTF-8", "a&#13;&#10;b", 12, 3},
      {"UTF-8", "a&#13;b", 5, 1},        // a lone CR cut in two
      {"UTF-8", "\xC3\xA4\xC3\xB6", 3, 2},
      {"UTF-8", "\xF0\x9F\x98\x80x", 3, 0},
      {"UTF-8", "", 0, 0},
      {"CP1252", "\xC3\xA4\xC3\xB6\xC3\xBC", 2, 4},  // one byte a character there
      {"CP936", "\xE4\xB8\xAD\xE6\x96\x87", 3, 3},  // two bytes a character
      {"CP1252", "\xE4\xB8\xAD\xC3\xA4x", 2, 5},   // "?" for the one it lacks
  };
  for (const auto& c : cases) {
    text::ScopedCodePage codePage(c.codePage);
    EXPECT_EQ(FittingPlainLength(c.stored, c.width), c.fitting) << c.stored << " " << c.width;
  }
}

}  // namespace
}  // namespace editor::plain_text
