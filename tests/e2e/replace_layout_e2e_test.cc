// Search and replace and the remembered layout of the real Parlivo, on a virtual X
// screen with real X input and a real window manager:
//   - a replace-all typed into the dialog that Ctrl+H opens, then "Save", writes the
//     translation's files as a plain "Save" writes them with every match replaced;
//   - a window the window manager resizes and moves is reopened at that size and
//     place, its Original and Translated columns widened by what it grew.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "child_process.h"
#include "parlivo_fixture.h"
#include "parlivo_window.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;
using e2e::ReadAll;
using e2e::ChildProcess;
using e2e::XSession;
using std::chrono::milliseconds;

using e2e::kHeadY;
using e2e::kSaveX;
const char* const kFiles[] = {"vltrcClass.XML", "vltrcDesgn.XML", "vltrcExports.XML", "vltrcInsp.XML"};

std::string ReplacedEverywhere(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class ReplaceLayoutE2E : public e2e::ParlivoFixture {
 protected:
  void SetUp() override {
    if (!MakeCase("parlivo_replace_e2e")) return;
    for (const char* language : {"English", "Chinese"}) CopySample(language, Program());
  }

  // The client area's size and the window's place, as xdotool reads them.
  struct Geometry {
    int x = -1, y = -1, width = -1, height = -1;
  };
  Geometry GeometryOf(const std::string& window) const {
    std::string output;
    Geometry geometry;
    if (!x_->Xdotool({"getwindowgeometry", "--shell", window}, &output)) return geometry;
    std::smatch found;
    for (auto [key, into] : {std::pair{"X", &geometry.x}, {"Y", &geometry.y}, {"WIDTH", &geometry.width},
                             {"HEIGHT", &geometry.height}}) {
      if (std::regex_search(output, found, std::regex(std::string("(^|\\n)") + key + "=(-?\\d+)"))) {
        *into = std::stoi(found[2]);
      }
    }
    return geometry;
  }
  std::string LayoutLine(const std::string& key) const {
    const std::string layout = ReadAll(Program() / "Parlivo.LAYOUT");
    const std::size_t at = layout.find(key + "=");
    return at == std::string::npos ? "" : layout.substr(at, layout.find('\n', at) - at);
  }

};

TEST_F(ReplaceLayoutE2E, AReplaceAllTypedIntoTheDialogReachesTheFilesThroughSave) {
  // The files a plain "Save" writes: the reference.
  Start();
  x_->Click(window_, kSaveX, kHeadY);
  Close();
  std::vector<std::string> saved;
  for (const char* file : kFiles) saved.push_back(ReadAll(Program() / "Chinese" / file));
  ASSERT_NE(saved[1].find("(&amp;C)"), std::string::npos);

  Start();
  // Texts compared in their plain form: "(&C)" is stored "(&amp;C)".
  ASSERT_NO_FATAL_FAILURE(ReplaceAll("(&C)", "(&K)"));
  x_->Click(window_, kSaveX, kHeadY);
  Close();
  for (std::size_t i = 0; i < std::size(kFiles); ++i) {
    EXPECT_TRUE(ReadAll(Program() / "Chinese" / kFiles[i]) == ReplacedEverywhere(saved[i], "(&amp;C)", "(&amp;K)"))
        << kFiles[i] << " is not the saved file with every (&C) replaced";
  }
  EXPECT_EQ(ReadAll(Program() / "Chinese" / kFiles[1]).find("(&amp;C)"), std::string::npos);
}

TEST_F(ReplaceLayoutE2E, AWindowTheWindowManagerResizedAndMovedReopensSoAndItsColumnsTookTheRoom) {
  Start();
  Close();  // the first start's layout
  EXPECT_EQ(LayoutLine("columns"), "columns=86,96,225,308");
  Start();
  x_->Xdotool({"windowsize", "--sync", window_, "1000", "600"});
  x_->Xdotool({"windowmove", "--sync", window_, "100", "80"});
  ASSERT_TRUE(XSession::PollUntil(
      [&] {
        const Geometry now = GeometryOf(window_);
        return now.width == 1000 && now.height == 600;
      },
      milliseconds(15000)));
  const Geometry moved = GeometryOf(window_);
  Close();
  EXPECT_EQ(LayoutLine("columns"), "columns=86,96,318,437") << "Original and Translated take the 222 pixels";

  Start();
  const Geometry reopened = GeometryOf(window_);
  EXPECT_EQ(reopened.width, 1000);
  EXPECT_EQ(reopened.height, 600);
  EXPECT_EQ(reopened.x, moved.x);
  EXPECT_EQ(reopened.y, moved.y);
  Close();
}

}  // namespace
