// The translation memory's pretranslation in the real Parlivo on a virtual X screen
// with real X input: "&0.预翻译" › "&1." fills the untranslated strings from the
// memory (a near repeat adapted, the same original elsewhere), Ctrl+S writes them to
// the resource files, and Ctrl+Z takes the whole fill back, which the next Ctrl+S
// writes too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "parlivo_fixture.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;
using e2e::ReadAll;
using e2e::XSession;
using std::chrono::milliseconds;

constexpr int kTranslatedX = 576, kFirstRowY = 85;
constexpr const char* kHelpBlank = "Name=\"dsgMenuHelp\" Text=\"\"";
constexpr const char* kHelpFilled = "Name=\"dsgMenuHelp\" Text=\"&amp;Ayuda\"";
constexpr const char* kYesBlank = "Name=\"insBoolYes\" Text=\"\"";
constexpr const char* kYesFilled = "Name=\"insBoolYes\" Text=\"S\u00ED\"";

void Replace(const fs::path& path, const std::string& from, const std::string& to) {
  std::string bytes = ReadAll(path);
  const std::size_t at = bytes.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  std::ofstream(path, std::ios::binary) << bytes.replace(at, from.size(), to);
}

class MemoryE2E : public e2e::ParlivoFixture {
 protected:
  void SetUp() override {
    if (!MakeCase("parlivo_memory_e2e")) return;
    CopySample("English", Program());
    CopySample("Spanish", Program(), "Chinese");
    Replace(Program() / "Chinese/vltrcDesgn.XML", "Name=\"dsgMenuHelp\" Text=\"A&amp;yuda\"", kHelpBlank);
    Replace(Program() / "Chinese/vltrcInsp.XML", "Name=\"insBoolYes\" Text=\"S\u00ED\"", kYesBlank);
  }

  bool Holds(const char* file, const char* text) const {
    return ReadAll(Program() / "Chinese" / file).find(text) != std::string::npos;
  }
  std::size_t MenusShown() const { return x_->ShownWindowsOfClass("^Parlivo$").size(); }
};

TEST_F(MemoryE2E, PretranslateWritesItsFillsAndCtrlZTakesThemBackWhole) {
  Start();

  // The grid's menu, then its submenu, each once it is up.
  bool shown = false;
  for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
    x_->Click(window_, kTranslatedX, kFirstRowY, 3);
    shown = XSession::PollUntil([&] { return MenusShown() > 1; }, milliseconds(3000));
  }
  ASSERT_TRUE(shown) << "the context menu did not open";
  x_->Key("0");
  ASSERT_TRUE(XSession::PollUntil([&] { return MenusShown() > 2; }, milliseconds(10000))) << "no submenu";
  x_->Key("1");
  ASSERT_TRUE(XSession::PollUntil([&] { return MenusShown() == 1; }, milliseconds(30000))) << "the menus stayed";

  x_->Key("ctrl+s");
  ASSERT_TRUE(XSession::PollUntil([&] { return Holds("vltrcDesgn.XML", kHelpFilled); }, milliseconds(30000)))
      << ReadAll(Program() / "Chinese/vltrcDesgn.XML");
  EXPECT_TRUE(Holds("vltrcInsp.XML", kYesFilled));

  x_->Key("ctrl+z");
  x_->Key("ctrl+s");
  ASSERT_TRUE(XSession::PollUntil([&] { return Holds("vltrcDesgn.XML", kHelpBlank); }, milliseconds(30000)))
      << ReadAll(Program() / "Chinese/vltrcDesgn.XML");
  EXPECT_TRUE(Holds("vltrcInsp.XML", kYesBlank));

  Close();
}

}  // namespace
