/*
 * Checks the unit name and the default output path that are derived from an input path. Both are
 * plain text operations, so none of the paths need to exist. The table runs under CP1252, and a
 * second test covers double-byte characters.
 */
#include "generator/unit_name.h"

#include <gtest/gtest.h>

#include "text/code_page.h"

namespace generator {
namespace {

struct PathCase {
  const char* path;
  const char* unitName;
  const char* outputPath;
};

class UnitNameTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(UnitNameTest, FollowsTheInputPath) {
  text::ScopedCodePage cp1252("CP1252");
  EXPECT_EQ(UnitNameOf(GetParam().path), GetParam().unitName);
  EXPECT_EQ(DefaultOutputPath(GetParam().path), GetParam().outputPath);
}

// Slash, backslash and a drive colon all end the folder part, and only the last dot after it
// starts the extension: "a.b.xml" gives "a.b" and "a.b.Pas". A path ending in a slash has an empty
// unit name.
INSTANTIATE_TEST_SUITE_P(
    Paths, UnitNameTest,
    ::testing::Values(PathCase{"vltrcClass.XML", "vltrcClass", "vltrcClass.Pas"},
                      PathCase{"/data/English/vltrcClass.XML", "vltrcClass", "/data/English/vltrcClass.Pas"},
                      PathCase{"C:\\res\\vltrcDesgn.xml", "vltrcDesgn", "C:\\res\\vltrcDesgn.Pas"},
                      PathCase{"C:vltrcInsp.xml", "vltrcInsp", "C:vltrcInsp.Pas"},
                      PathCase{"C:/x/y.xml", "y", "C:/x/y.Pas"},
                      PathCase{"res", "res", "res.Pas"},
                      PathCase{"/data/v1.2/res", "res", "/data/v1.2/res.Pas"},
                      PathCase{"C:\\v1.2\\res", "res", "C:\\v1.2\\res.Pas"},
                      PathCase{"a.b.xml", "a.b", "a.b.Pas"},
                      PathCase{"unit.pas", "unit", "unit.Pas"},
                      PathCase{"trailing.", "trailing", "trailing.Pas"},
                      PathCase{"/data/folder/", "", "/data/folder/.Pas"}));

TEST(UnitName, DoubleByteSecondBytesAreNotSeparatorsOrDots) {
  text::ScopedCodePage cp932("CP932");
  // 0x95 0x5C is one character whose second byte is a backslash.
  EXPECT_EQ(UnitNameOf("C:\\\x95\x5C.xml"), "\x95\x5C");
  EXPECT_EQ(DefaultOutputPath("\x95\x5C"), "\x95\x5C.Pas");
  // This takes over from CP932 until the scope ends.
  text::ScopedCodePage cp1252("CP1252");
  // Now 0x5C is a real backslash, so nothing is left between it and the extension.
  EXPECT_EQ(UnitNameOf("C:\\\x95\x5C.xml"), "");
}

}  // namespace
}  // namespace generator
