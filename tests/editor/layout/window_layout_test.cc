// The window's layout between runs: what is written reads back; a damaged or
// hostile file gives the defaults for what it spoils and one clear message.
#include "editor/layout/window_layout.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../table/table_test_support.h"

namespace editor::layout {
namespace {

using editor::testing::ScratchFolder;

// Every layout goes to the same path, the fullest one first, so a setting that a write left behind
// from the layout before it would turn up in the next comparison.
TEST(WindowLayout, WhatIsWrittenReadsBack) {
  ScratchFolder folder;
  const std::string path = folder.Path("Parlivo.LAYOUT");
  const WindowLayout layouts[] = {
      {Rect{120, -40, 1100, 720}, true, {90, 120, 380, 380}, 160, false},
      {std::nullopt, false, {}, std::nullopt, true},
      {std::nullopt, false, {}, std::nullopt, false},
      {std::nullopt, false, {}, std::nullopt, true, false},
  };
  for (const WindowLayout& layout : layouts) {
    WriteLayout(path, layout);
    const LayoutRead read = ReadLayout(path);
    EXPECT_EQ(read.trouble, "");
    EXPECT_EQ(read.layout, layout) << folder.Read("Parlivo.LAYOUT");
  }
  // A file that does not exist gives the defaults and no message, whereas the fifo, the oversized
  // file and the folder further down each bring one.
  const LayoutRead none = ReadLayout(folder.Path("missing.LAYOUT"));
  EXPECT_EQ(none.layout, WindowLayout{});
  EXPECT_EQ(none.trouble, "");
}

TEST(WindowLayout, ADamagedFileGivesDefaultsForWhatItSpoilsAndSaysWhere) {
  ScratchFolder folder;
  const struct {
    const char* bytes;
    WindowLayout expected;
    int troubleLine;  // 0: no trouble
  } cases[] = {
      {"window=1,2,300,200\r\ncolumns=10,20\r\n", {Rect{1, 2, 300, 200}, false, {10, 20}, std::nullopt, true}, 0},
      {"future=whatever\nmaximized=1\n", {std::nullopt, true, {}, std::nullopt, true}, 0},   // a later key: skipped
      {"window=1,2,300\nmaximized=1\n", {std::nullopt, true, {}, std::nullopt, true}, 1},
      {"window=1,2,0,200\n", {}, 1},                                                           // no size
      {"maximized=1\ncolumns=10,x,30\n", {std::nullopt, true, {}, std::nullopt, true}, 2},
      {"columns=99999999999999999999\n", {}, 1},
      {"pane-shown=2\n", {}, 1},
      {"pane-height=-5\npane-shown=0\n", {std::nullopt, false, {}, std::nullopt, false}, 1},
      {"suggestions-shown=0\n", {std::nullopt, false, {}, std::nullopt, true, false}, 0},
      {"suggestions-shown=no\n", {}, 1},
      {"just some text\n", {}, 1},
      {"maximized=\xFF\n", {}, 1},
      {"\x01\x02", {}, 1},
  };
  // A bad line costs only its own setting: after "pane-height=-5" the line "pane-shown=0" is still
  // read and hides the pane.
  for (const auto& c : cases) {
    folder.Write("Parlivo.LAYOUT", c.bytes);
    const LayoutRead read = ReadLayout(folder.Path("Parlivo.LAYOUT"));
    EXPECT_EQ(read.layout, c.expected) << c.bytes;
    if (c.troubleLine == 0) {
      EXPECT_EQ(read.trouble, "") << c.bytes;
    } else {
      EXPECT_EQ(read.trouble, folder.Path("Parlivo.LAYOUT") + ":" + std::to_string(c.troubleLine) +
                                  ": this line is no layout setting; its default is used")
          << c.bytes;
    }
  }
}

TEST(WindowLayout, HostileFilesAreRefusedWithoutWaiting) {
  ScratchFolder folder;
  // Opening a fifo for reading normally blocks until a writer turns up, and none does here, so a
  // plain blocking open in ReadLayout would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo(folder.Path("fifo").c_str(), 0600), 0);
  LayoutRead read = ReadLayout(folder.Path("fifo"));
  EXPECT_EQ(read.layout, WindowLayout{});
  EXPECT_NE(read.trouble.find("the default layout is used"), std::string::npos) << read.trouble;

  // The first line is a valid setting, yet the defaults are expected: size refuses the file as a
  // whole, and nothing read from its start may be kept.
  folder.Write("padded", "maximized=1\n" + std::string(1 << 20, ' '));
  read = ReadLayout(folder.Path("padded"));
  EXPECT_EQ(read.layout, WindowLayout{});
  EXPECT_EQ(read.trouble, "The layout file \"" + folder.Path("padded") +
                              "\" is too large to be a layout; the default layout is used");

  ::mkdir(folder.Path("folder").c_str(), 0700);
  EXPECT_NE(ReadLayout(folder.Path("folder")).trouble, "");
}

TEST(WindowLayout, ASavedPlaceOffEveryScreenComesBackOnTheFirst) {
  const std::vector<Rect> screens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  // A rectangle is x, y, width, height. The lost window keeps its size and is centred on the first
  // screen: (1920 - 800) / 2 = 560 and (1080 - 600) / 2 = 240. The oversized one still overlaps
  // that screen, but is cut to it.
  const struct {
    Rect saved, placed;
  } cases[] = {
      {{100, 100, 800, 600}, {100, 100, 800, 600}},
      {{2000, 50, 800, 600}, {2000, 50, 800, 600}},      // on the second screen
      {{1700, 100, 800, 600}, {1700, 100, 800, 600}},    // across both
      {{5000, 5000, 800, 600}, {560, 240, 800, 600}},    // the screen it was on is gone
      {{-3000, 0, 4000, 3000}, {0, 0, 1920, 1080}},      // larger than the screen
  };
  for (const auto& c : cases) EXPECT_EQ(PlaceOnScreen(c.saved, screens), c.placed);
  // Without any screen there is nothing to place against, so the rectangle comes back unchanged.
  EXPECT_EQ(PlaceOnScreen({5000, 5000, 10, 10}, {}), (Rect{5000, 5000, 10, 10}));
}

TEST(WindowLayout, TheStretchingColumnsTakeTheRoom) {
  // The columns at indexes 2 and 3 share what the fixed ones leave. For 100, 100, 100, 300 in 800
  // that is 600, split 1 to 3 into 150 and 450. Two zero widths have no proportion and share
  // equally.
  const struct {
    std::vector<int> widths;
    int available;
    std::vector<int> stretched;
  } cases[] = {
      {{100, 100, 200, 200}, 800, {100, 100, 300, 300}},
      {{100, 100, 100, 300}, 800, {100, 100, 150, 450}},  // in proportion
      {{100, 100, 300, 300}, 600, {100, 100, 200, 200}},  // a smaller window
      {{100, 100, 50, 50}, 100, {100, 100, 40, 40}},      // never below the minimum
      {{100, 100, 0, 0}, 400, {100, 100, 100, 100}},
  };
  for (const auto& c : cases) EXPECT_EQ(StretchColumns(c.widths, c.available, {2, 3}), c.stretched);
  // Index 7 names no column of the two, so the widths stay as they are although 70 is spare.
  EXPECT_EQ(StretchColumns({10, 20}, 100, {7}), (std::vector<int>{10, 20}));
}

}  // namespace
}  // namespace editor::layout
