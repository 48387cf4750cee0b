/*
 * Checks how the performance window's place is read from ZIRMgr.ini and written back to it on a
 * 1920×1080 screen, how a click in either group graph maps to a column, and how the alpha maps to
 * an opacity.
 */
#include "performance/graph_rules.h"

#include <gtest/gtest.h>

#include "platform/memory_filesystem.h"

namespace zir {
namespace {

struct PlaceCase {
  const char* name;
  const char* ini;
  int left, top, width, alpha;
  bool mini;
};

// Traced from the cases: with nothing stored the place is 960, 540. A left of 5000 is pulled back
// to 1520, where a 400-wide window ends at the screen's edge, and a top of -300 becomes 0. A width
// of 99999 becomes the screen's 1920 at left 0.
TEST(WindowPlaceTest, ReadsThePlaceAndBringsItBackOntoTheScreen) {
  const PlaceCase cases[] = {
      {"none stored: half the screen", "", 960, 540, 400, 51, false},
      {"as stored", "[main]\r\nF5Left=10\r\nF5Top=20\r\nF5Width=500\r\nF5Alfa=0\r\nF5MiniMode=1\r\n", 10, 20, 500, 0, true},
      {"off the screen", "[main]\r\nF5Left=5000\r\nF5Top=-300\r\n", 1520, 0, 400, 51, false},
      {"absurd width and alpha", "[main]\r\nF5Width=99999\r\nF5Alfa=700\r\n", 0, 540, 1920, 255, false},
      {"garbage", "[main]\r\nF5Width=abc\r\nF5Alfa=-4\r\n", 960, 540, 300, 0, false},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.AddFile("C:\\s\\ZIRMgr.ini", c.ini);
    IniFile ini(fs, "C:\\s\\ZIRMgr.ini");
    const WindowPlace p = ReadWindowPlace(ini, 1920, 1080, 400, 300);
    EXPECT_EQ(p.left, c.left) << c.name;
    EXPECT_EQ(p.top, c.top) << c.name;
    EXPECT_EQ(p.width, c.width) << c.name;
    EXPECT_EQ(p.alpha, c.alpha) << c.name;
    EXPECT_EQ(p.mini, c.mini) << c.name;
  }
}

TEST(WindowPlaceTest, WrittenPlaceReadsBack) {
  MemoryFileSystem fs;
  fs.AddDir("C:\\s");
  IniFile ini(fs, "C:\\s\\ZIRMgr.ini");
  WriteWindowPlace(ini, {100, 200, 640, 30, true});
  const WindowPlace p = ReadWindowPlace(ini, 1920, 1080, 400, 300);
  EXPECT_EQ(p.left, 100);
  EXPECT_EQ(p.top, 200);
  EXPECT_EQ(p.width, 640);
  EXPECT_EQ(p.alpha, 30);
  EXPECT_TRUE(p.mini);
}

// Columns count back from a graph's right edge, so pixels 99 and 204 are both column 0.
TEST(GraphClickTest, AClickInAnyGroupGraphIsThePlaceInTheFirst) {
  // Two graphs of 100 pixels with a 5-pixel gap: 0..99 and 105..204.
  EXPECT_EQ(ClickedColumn(99, 205, 2), 0);
  EXPECT_EQ(ClickedColumn(204, 205, 2), 0);
  EXPECT_EQ(ClickedColumn(0, 205, 2), 99);
  EXPECT_EQ(ClickedColumn(105, 205, 2), 99);
  EXPECT_EQ(ClickedColumn(102, 205, 2), 0);  // in the gap: the first graph's edge
  EXPECT_EQ(ClickedColumn(-20, 205, 2), 99);
  EXPECT_EQ(ClickedColumn(50, 100, 0), 49);
  EXPECT_EQ(OpacityOfAlpha(0), 255);
  EXPECT_EQ(OpacityOfAlpha(51), 204);
  EXPECT_EQ(OpacityOfAlpha(255), 96);
}

}  // namespace
}  // namespace zir
