// A generated unit goes through a real Pascal compiler (Free Pascal, Delphi mode) with
// a stand-in vltRes unit whose AnsiToUTF8 returns its argument and whose registry
// writes what it is given to a file: the constant must hold exactly the converted,
// non-blank input lines, joined.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "generator/resource_unit.h"
#include "run_program.h"
#include "text/code_page.h"
#include "text/text_list.h"
#include "text/utf8.h"

namespace {

namespace fs = std::filesystem;

// Record size 1 in Rewrite makes BlockWrite count bytes, and the length test avoids touching
// XML[1] of an empty string. The object is created in the initialization part, so it exists before
// a unit listed later in the program can register anything.
const char* const kStubUnit = R"(unit vltRes;
{$mode delphi}{$H+}
interface
type
  TvltResources = class
    procedure AddXML(const XML: AnsiString);
  end;
var
  vltResources: TvltResources;
function AnsiToUTF8(const S: AnsiString): AnsiString;
implementation
function AnsiToUTF8(const S: AnsiString): AnsiString;
begin
  Result := S;
end;
procedure TvltResources.AddXML(const XML: AnsiString);
var
  F: File;
begin
  Assign(F, 'captured.bin');
  Rewrite(F, 1);
  if Length(XML) > 0 then BlockWrite(F, XML[1], Length(XML));
  Close(F);
end;
initialization
  vltResources := TvltResources.Create;
end.
)";

// The body is empty because the generated unit registers its text while it initializes. vltRes has
// to be found first, so it leads the uses list.
const char* const kProgram = R"(program probe;
{$mode delphi}{$H+}
uses vltRes, vltrcClass;
begin
end.
)";

// RunProgram does not search PATH, so the compiler's full path is worked out here. With "/a:/b"
// the first colon is at 2, /a is tried, three characters are dropped and /b is tried. An unset
// PATH or no match gives an empty string.
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "";
  while (!dirs.empty()) {
    std::size_t colon = dirs.find(':');
    fs::path candidate = fs::path(std::string(dirs.substr(0, colon))) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return "";
}

TEST(PascalCompiler, CompiledUnitHoldsTheConvertedLines) {
  std::string fpc = FindOnPath("fpc");
  if (fpc.empty()) GTEST_SKIP() << "fpc is not installed (scripts/setup installs fp-compiler)";
  text::ScopedCodePage utf8("UTF-8");

  fs::path dir = fs::path(::testing::TempDir()) / ("fpc_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);

  // Forty pieces of 23 bytes make a single line of 920 bytes, far beyond the 255 of a Pascal short
  // string, with 80 apostrophes that would end a literal if left as they are.
  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "Zeile \xC3\xA4 'zitiert' \xE4\xB8\xAD ";
  // The literal is broken before "b" and "c" because both are hexadecimal digits and would be read
  // as part of the escape in front of them.
  const std::string input = std::string("\xEF\xBB\xBF<?xml version=\"1.1\" encoding=\"utf-8\"?>\r\n") +
                            "<Resources CodePage=\"1252\">\r\n"
                            "  <StrRes Name=\"prOwner\" Text=\"Owner's name &amp; title\"/>\r\n"
                            "   \r\n"
                            "  <StrRes Name=\"prLong\" Text=\"" + longText + "\"/>\r\n"
                            "  <StrRes Name=\"prEmoji\" Text=\"\xF0\x9F\x98\x80\"/>\r\n"
                            // lenient forms of LF and CR, which no literal may hold
                            "  <StrRes Name=\"prBreak\" Text=\"a\xC0\x8A" "b\x80\x8D" "c\"/>\r\n"
                            "</Resources>\r\n";
  // The expected text is built without the generator: lines of only blanks and tabs are dropped
  // and the rest are joined with no break between them.
  std::string expected;
  text::ForEachLine(input, [&](std::string_view line) {
    if (line.find_first_not_of(" \t") != std::string_view::npos) expected += text::Utf8ToText(line);
  });

  // The file carries the unit's name so that the compiler can find it from the uses clause.
  std::ofstream(dir / "vltrcClass.pas", std::ios::binary) << generator::BuildResourceUnit(input, "vltrcClass");
  std::ofstream(dir / "vltRes.pas", std::ios::binary) << kStubUnit;
  std::ofstream(dir / "probe.pas", std::ios::binary) << kProgram;

  auto compile = testing_support::RunProgram({fpc, "-Mdelphi", "-vew", "probe.pas"}, dir.string());
  ASSERT_EQ(compile.exitCode, 0) << compile.standardOutput << compile.standardError;
  // The stub writes captured.bin to the current folder, so the probe must run in dir.
  auto run = testing_support::RunProgram({(dir / "probe").string()}, dir.string());
  ASSERT_EQ(run.exitCode, 0) << run.standardError;

  std::ifstream captured(dir / "captured.bin", std::ios::binary);
  std::string constant((std::istreambuf_iterator<char>(captured)), {});
  EXPECT_EQ(constant, expected);
  // A failed ASSERT returns before this line, so the generated sources then stay on disk.
  fs::remove_all(dir);
}

}  // namespace
