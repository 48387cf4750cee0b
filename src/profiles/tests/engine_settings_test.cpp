/*
 * Tests the engine thread count, the parameter columns sent to the engine and to the decoder, and
 * reading EngineSettings through the settings cascade. The expected columns are fixed lists of
 * id/value pairs, so the order of the pairs is checked as well as their values.
 */
#include "profiles/engine_settings.h"

#include <gtest/gtest.h>

#include "app/settings.h"
#include "platform/memory_filesystem.h"

namespace zir {
namespace {

TEST(EngineThreads, AutomaticCountDependsOnTheGpuLibrary) {
  // With ExThreads 0, the count is 1.823 threads per processor with the GPU library, rounded: 4
  // processors give 7.292, so 7. Without the library the same 4 processors give 5. A non-zero
  // ExThreads wins outright.
  EngineSettings s;
  s.zirLibflowgpu = 1;
  EXPECT_EQ(EngineThreadCount(s, 4), 7);  // round(7.292)
  s.zirLibflowgpu = 0;
  EXPECT_EQ(EngineThreadCount(s, 4), 5);
  s.ExThreads = 3;
  EXPECT_EQ(EngineThreadCount(s, 4), 3);
  s.ExThreads = 0;
  s.zirLibflowgpu = 1;
  EXPECT_EQ(EngineThreadCount(s, 2), 4);  // 3.646
  EXPECT_EQ(EngineThreadCount(s, 1), 2);  // 1.823
}

TEST(EngineParams, SetUpColumnInTableOrderWithBufferAheadFromTheThreadCount) {
  EngineSettings s;
  s.zirLibflowgpu = 1;
  s.ExBuffAheadAdd = 2;
  s.ExDemo = 3;
  s.VDelay = 40;
  // The third pair is the buffer ahead, the thread count plus ExBuffAheadAdd: 7 + 2 = 9 with the
  // GPU library, and 5 + 2 = 7 without. VDelay goes into the last pair.
  std::vector<RemoteParam> want = {{1251, 0}, {3322, 4}, {1263, 9}, {1264, 6}, {1259, 0},
                                   {124, 0},  {1255, 1}, {1256, 0}, {1257, 0}, {1258, 0},
                                   {1260, 1}, {1262, 1}, {1253, 0}, {1261, 0}, {1801, 40}};
  EXPECT_EQ(EngineSetupParams(s, 4), want);
  s.zirLibflowgpu = 0;
  EXPECT_EQ(EngineSetupParams(s, 4)[2], (RemoteParam{1263, 7}));
}

TEST(EngineParams, RefreshColumnSwitchesTheNoiseFilterByNoiseStrength) {
  EngineSettings s;
  // With the default noise strength the column ends with {503, 0} and {501, 1}. "None" drops the
  // 503 pair and sets 501 to 0. A number is sent as the 503 value.
  std::vector<RemoteParam> want = {{3322, 2}, {1263, 3}, {1264, 0}, {1255, 1}, {1256, 0}, {1801, 0}, {503, 0}, {501, 1}};
  EXPECT_EQ(EngineRefreshParams(s, 2), want);
  s.noiseStrength = "None";
  want.resize(6);
  want.push_back({501, 0});
  EXPECT_EQ(EngineRefreshParams(s, 2), want);
  s.noiseStrength = "12";
  EXPECT_EQ(EngineRefreshParams(s, 2)[6], (RemoteParam{503, 12}));
}

// The editor's refresh gives the decoder the delay in force and its filter on, in that order; nothing else
// of the engine's column.
TEST(EngineParams, TheEditorsRefreshSendsTheDelayThenTheFilterOn) {
  EngineSettings s;
  s.VDelay = 120;
  EXPECT_EQ(EditorRefreshParams(s), (std::vector<RemoteParam>{{1801, 120}, {1251, 1}}));
  s.VDelay = 0;
  EXPECT_EQ(EditorRefreshParams(s), (std::vector<RemoteParam>{{1801, 0}, {1251, 1}}));
}

TEST(EngineSettingsRead, CascadedKeysWithTheirDefaults) {
  MemoryFileSystem fs;
  fs.AddDir("C:\\r\\Settings");
  // settings.ini's empty ExThreads falls back to 0. default.ini fills the keys settings.ini lacks,
  // and "2x" reads as 2 from its leading digits.
  fs.WriteFile("C:\\r\\Settings\\settings.ini", "[main]\r\nExThreads=\r\nVDelay=40\r\n");
  fs.WriteFile("C:\\r\\Settings\\default.ini", "[main]\r\nzir_libflowgpu=1\r\nExBuffAheadAdd=2x\r\nnoiseStrength=None\r\n");
  SettingsFiles f(fs);
  f.Open("C:\\r\\Settings\\settings.ini", "C:\\r\\Settings", "ZIRMgr");
  EngineSettings s = ReadEngineSettings(f);
  EXPECT_EQ(s.ExThreads, 0);
  EXPECT_EQ(s.zirLibflowgpu, 1);
  EXPECT_EQ(s.ExBuffAheadAdd, 2);
  EXPECT_EQ(s.ExDemo, 0);
  EXPECT_EQ(s.VDelay, 40);
  EXPECT_EQ(s.noiseStrength, "None");
}

}  // namespace
}  // namespace zir
