/*
 * Tests for the settings files' lookup cascade, the defaults and range rules of the settings
 * readers, the effective display scale and the version texts, all on an in-memory file system.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include "app/version.h"
#include "platform/memory_filesystem.h"

namespace zir {
namespace {

TEST(Settings, CascadeFallsThroughOnValuesEqualToTheDefault) {
  MemoryFileSystem fs;
  fs.AddFile("C:\\r\\Settings\\settings.ini", "[main]\r\nOSDLeft=10\r\nOSDTop=5\r\n");
  fs.AddFile("C:\\r\\Settings\\ZIRMgr.ini", "[main]\r\nOSDLeft=40\r\nOSDTop=7\r\ndeltaFPS=10\r\n");
  fs.AddFile("C:\\r\\Settings\\default.ini", "[main]\r\ndeltaFPS=0.5\r\nExWaitSec=12\r\n");
  SettingsFiles f(fs);
  f.Open("C:\\r\\Settings\\settings.ini", "C:\\r\\Settings", "ZIRMgr");
  // settings.ini's 10 equals the passed default, so ZIRMgr.ini is consulted and gives 40.
  EXPECT_EQ(f.Cascade("OSDLeft", "10"), "40");   // explicit default in settings.ini falls through
  EXPECT_EQ(f.Cascade("OSDTop", "0"), "5");      // settings.ini wins when it differs
  // settings.ini lacks deltaFPS and ZIRMgr.ini's 10 equals the default, so default.ini's 0.5 wins.
  EXPECT_EQ(f.Cascade("deltaFPS", "10"), "0.5"); // ZIRMgr.ini's value equals the default too
  EXPECT_EQ(f.Cascade("absent", "d"), "d");
  GlobalSettings g;
  ReadCascadedSettings(f, g);
  EXPECT_EQ(g.osdLeft, 40);
  // ExWaitSec is kept in seconds: the 12 from default.ini becomes 12000 ms.
  EXPECT_EQ(g.exWaitMs, 12000);
}

TEST(Settings, TableDefaultsAndRanges) {
  MemoryFileSystem fs;
  fs.AddFile("C:\\r\\Settings\\ZIRMgr.ini", "[main]\r\nMonNum=3\r\nZIRIndexWarningValue=abc\r\nCBMode=300\r\n");
  SettingsFiles f(fs);
  // With settings.ini missing, reads fall to ZIRMgr.ini, default.ini or the readers' own defaults.
  f.Open("C:\\missing\\settings.ini", "C:\\r\\Settings", "ZIRMgr");
  GlobalSettings g;
  ReadEarlySettings(f, g);
  ReadManagerSettings(f, g);
  ReadCascadedSettings(f, g);
  EXPECT_EQ(g.lngFile, "Russian");
  EXPECT_EQ(g.monNum, 0);                      // outside 0..2
  EXPECT_EQ(g.zirIndexWarningValue, 0);        // unparsable text gives 0
  // Only the low byte is kept: 300 & 0xFF is 44.
  EXPECT_EQ(g.cbMode, 300 & 0xFF);             // one byte
  EXPECT_TRUE(g.mgrOnTop);
  EXPECT_EQ(g.stopSmoothIfFramerateMoreThan, 85);
  EXPECT_EQ(g.exWaitMs, 30000);
}

TEST(Settings, EffectiveScale) {
  // 96 at 150 gives 144 and 96 at 125 gives 120; a factor of 10 or 501 leaves the pixels per inch
  // unchanged, and 600 at 100 gives 96.
  EXPECT_EQ(EffectiveScale(96, 150), 144);
  EXPECT_EQ(EffectiveScale(96, 10), 96);
  EXPECT_EQ(EffectiveScale(600, 100), 96);
  EXPECT_EQ(EffectiveScale(120, 501), 120);
  EXPECT_EQ(EffectiveScale(96, 125), 120);
}

TEST(Version, TrailingZeroGroupsAreDropped) {
  EXPECT_EQ(MakeVersionTexts({3, 0, 0, 5}).manager, "3");
  EXPECT_EQ(MakeVersionTexts({3, 1, 0, 5}).manager, "3.1");
  EXPECT_EQ(MakeVersionTexts({3, 1, 7, 71}).manager, "3.1.7");
  // Only a whole ".0" group is dropped, so "3.10" keeps its zero.
  EXPECT_EQ(MakeVersionTexts({3, 10, 0, 0}).manager, "3.10");
  EXPECT_EQ(MakeVersionTexts({3, 1, 7, 71}).build, "71");
  // The root name uses only major and minor, not the manager text "3.1.7".
  EXPECT_EQ(SettingsRootName(MakeVersionTexts({3, 1, 7, 71})), "ZIR 3.1");
}

}  // namespace
}  // namespace zir
