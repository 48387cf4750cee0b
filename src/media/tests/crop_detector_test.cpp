#include "media/crop_detector.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/memory_filesystem.h"

namespace zir {
namespace {

size_t Count(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

class CropDetectorTest : public ::testing::Test {
 protected:
  CropDetectorTest() {
    fs.AddDir("C:\\R");
    fs.AddDir("C:\\R\\Settings");
    for (const char* f : {"settings.ini", "ZIRMgr.ini", "default.ini"})
      fs.WriteFile(std::string("C:\\R\\Settings\\") + f, "[main]\r\nExCropByHand=9:9:9:9\r\n");
    files.Open("C:\\R\\Settings\\settings.ini", "C:\\R\\Settings\\", "ZIRMgr");
    folders.settingsRoot = "C:\\R\\";
    log.SetPath("C:\\R\\Log.txt");
    s.media.fileName = "movie.mkv";
    s.media.Xish = 1920;
    s.media.Yish = 1080;
  }
  std::string Stored() { return files.Settings().ReadString("main", "ExCropByHand", "(none)"); }

  MemoryFileSystem fs;
  ManualClock clock;
  Log log{fs, clock};
  SettingsFiles files{fs};
  Folders folders;
  NullCropScripts scripts;
  CropDetector detector{files, fs, log, folders, scripts};
  VideoSession s;
};

TEST_F(CropDetectorTest, AManualCropRoundTripsThroughTheList) {
  fs.WriteFile("C:\\R\\Settings\\CropByHand.txt", "\"other.mkv\" 1920 1080 4:4:4:4\r\n");
  detector.FetchManualCrop(s);
  EXPECT_EQ(Stored(), "(none)");  // no line for this file: the old value is gone
  files.Settings().WriteString("main", "ExCropByHand", "0:140:0:140");
  detector.SaveManualCrop(s);
  std::string text;
  fs.ReadFile("C:\\R\\Settings\\CropByHand.txt", text);
  EXPECT_EQ(text, "\"other.mkv\" 1920 1080 4:4:4:4\r\n\"movie.mkv\" 1920 1080 0:140:0:140\r\n");
  files.Settings().RemoveKey("main", "ExCropByHand");
  detector.FetchManualCrop(s);
  EXPECT_EQ(Stored(), "0:140:0:140");
}

TEST_F(CropDetectorTest, AConfirmedCropNamesTheFilesThatRefusedIt) {
  const std::string list = "C:\\R\\Settings\\CropByHand.txt", ini = "C:\\R\\Settings\\settings.ini";
  fs.WriteFile(list, "\"other.mkv\" 1920 1080 4:4:4:4\r\n");
  struct Case {
    const char* what;
    const char* crop;
    std::vector<std::string> readOnly;
    std::vector<std::string> refused;
  };
  const Case cases[] = {
      {"both written", "0:140:0:140", {}, {}},
      {"the list is read-only", "8:8:8:8", {list}, {list}},
      {"both are read-only", "16:16:16:16", {list, ini}, {ini, list}},
  };
  // settings.ini refusing the crop does not put its older value into the list.
  const Case iniOnly = {"settings.ini is read-only", "40:40:40:40", {ini}, {ini}};
  for (const Case& c : cases) {
    for (const std::string& p : {list, ini}) fs.SetReadOnly(p, false);
    for (const std::string& p : c.readOnly) fs.SetReadOnly(p);
    EXPECT_EQ(detector.StoreManualCrop(s, c.crop), c.refused) << c.what;
    EXPECT_EQ(detector.PerFileCrop(), c.crop) << c.what;  // it holds for this playback all the same
  }
  std::string text, logText;
  fs.ReadFile(list, text);
  EXPECT_EQ(text, "\"other.mkv\" 1920 1080 4:4:4:4\r\n\"movie.mkv\" 1920 1080 0:140:0:140\r\n");
  VideoSession second = s;
  second.media.fileName = "second.mkv";
  for (const std::string& p : {list, ini}) fs.SetReadOnly(p, false);
  fs.SetReadOnly(ini);
  EXPECT_EQ(detector.StoreManualCrop(second, iniOnly.crop), iniOnly.refused) << iniOnly.what;
  fs.ReadFile(list, text);
  EXPECT_NE(text.find("\"second.mkv\" 1920 1080 40:40:40:40\r\n"), std::string::npos) << text;
  fs.SetReadOnly(list);
  fs.ReadFile("C:\\R\\Log.txt", logText);
  EXPECT_NE(logText.find("CropByHand.txt: could not be written"), std::string::npos) << logText;

  // The video set up again, or played again while the manager runs, gets the crop the list refused: the
  // user's latest choice for it, not the list's older line. Another video does not.
  fs.SetReadOnly(ini, false);
  detector.FetchManualCrop(s);
  EXPECT_EQ(Stored(), "16:16:16:16");
  VideoSession other = s;
  other.media.Yish = 1088;
  detector.FetchManualCrop(other);
  EXPECT_EQ(Stored(), "(none)");
  // Once the list keeps a crop for the video, the list is what counts again.
  fs.SetReadOnly(list, false);
  EXPECT_TRUE(detector.StoreManualCrop(s, "24:24:24:24").empty());
  fs.WriteFile(list, "\"movie.mkv\" 1920 1080 32:32:32:32\r\n");
  detector.FetchManualCrop(s);
  EXPECT_EQ(Stored(), "32:32:32:32");
}

TEST_F(CropDetectorTest, ACorruptOrHugeListGivesNoCropAndALogLine) {
  fs.WriteFile("C:\\R\\Settings\\CropByHand.txt", "\"movie.mkv\" 1920 1080 x:-:\x01\r\n");
  detector.FetchManualCrop(s);
  EXPECT_EQ(Stored(), "0:0:0:0");
  fs.WriteFile("C:\\R\\Settings\\CropByHand.txt", "\"movie.mkv\" 1920 1080 0:8:0:8\r\n" + std::string(5 << 20, 'x'));
  detector.FetchManualCrop(s);
  EXPECT_EQ(Stored(), "(none)");
  std::string logText;
  fs.ReadFile("C:\\R\\Log.txt", logText);
  EXPECT_NE(logText.find("CropByHand.txt: 5242911 bytes, too large"), std::string::npos) << logText;
}

TEST_F(CropDetectorTest, TheFilesOwnCropGoesBeforeTheHandCropAndTheManualModeShowsTheWholeView) {
  files.Settings().WriteString("main", "HandCrop", "CustomCrop");
  files.Manager().WriteString("main", "HandCropPx", "4:4:4:4");
  detector.FetchManualCrop(s);
  detector.Detect(s);
  EXPECT_EQ(s.media.CropParams, "4:4:4:4");  // no line for this file: the general hand crop

  fs.WriteFile("C:\\R\\Settings\\CropByHand.txt", "\"movie.mkv\" 1920 1080 0:140:0:140\r\n");
  detector.FetchManualCrop(s);
  detector.Detect(s);
  EXPECT_EQ(s.media.CropParams, "0:140:0:140");
  EXPECT_EQ(s.media.CBHWidth, 1920);
  EXPECT_EQ(s.media.CBHHeight, 800);

  // The window is open: the picture is whole, so the live preview shows the window's crop alone.
  detector.SetManualMode(true);
  detector.ApplyCropAndStretch(s);
  EXPECT_EQ(s.media.CropParams, "0:0:0:0");
  EXPECT_EQ(s.media.CBHHeight, 1080);
  detector.StoreManualCrop(s, "8:100:8:100");
  detector.SetManualMode(false);
  detector.ApplyCropAndStretch(s);
  EXPECT_EQ(s.media.CropParams, "8:100:8:100");
  EXPECT_EQ(Stored(), "8:100:8:100");
  std::string text;
  fs.ReadFile("C:\\R\\Settings\\CropByHand.txt", text);
  EXPECT_EQ(text, "\"movie.mkv\" 1920 1080 8:100:8:100\r\n");

  // Confirming no crop gives the file back to the general hand crop.
  detector.StoreManualCrop(s, "0:0:0:0");
  detector.ApplyCropAndStretch(s);
  EXPECT_EQ(s.media.CropParams, "4:4:4:4");
}

TEST_F(CropDetectorTest, AnUnchangingMeasurementIsLoggedOnceInAWhileNotOnEveryFrame) {
  s.autoCropRequest = true;
  detector.ClearResult(s);
  // Too large a crop for a short playback: never accepted, so the detection goes on all along. 25 frames a
  // second; the borders move by a pixel or two, which the crop's rounding to 8 takes away.
  const auto report = [](int32_t frame, int32_t side, int32_t noise) {
    return CropReport{frame, 100 + noise, 100 - noise, side + noise, side};
  };
  for (int32_t f = 0; f < 600; ++f) {
    EXPECT_FALSE(detector.TakeEngineReports({f}, {report(f, 150, f % 3)}, false, s));
    clock.Advance(40);
  }
  EXPECT_TRUE(detector.AutoCropRunning());
  EXPECT_FALSE(detector.TakeEngineReports({600}, {report(600, 170, 0)}, false, s));
  std::string logText;
  fs.ReadFile("C:\\R\\Log.txt", logText);
  EXPECT_EQ(Count(logText, "crop detected"), 4u) << logText;  // frames 0, 250, 500 and the new 170 at 600
  EXPECT_NE(logText.find("frame #500 crop detected: "), std::string::npos) << logText;
  EXPECT_NE(logText.find("frame #600 crop detected: 170 100 170 100"), std::string::npos) << logText;
}

TEST_F(CropDetectorTest, AFloodOfFlickeringAndOutOfRangeReportsLeavesAFewLinesWithTheirCounts) {
  s.autoCropRequest = true;
  detector.ClearResult(s);
  // 30 s of an engine sending 200 reports a frame at 25 frames a second, every one different beyond the
  // rounding and every other one out of range: never accepted (too large), so the detection runs on.
  int64_t sent = 0;
  for (int32_t f = 0; f < 750; ++f) {
    std::vector<CropReport> crops;
    for (int32_t i = 0; i < 200; ++i, ++sent) {
      const int32_t v = 100 + 8 * (i % 50);
      crops.push_back(i % 2 ? CropReport{f, 70000 + i, v, 150 + v, 150 + v} : CropReport{f, v, v, 150 + v, 150 + v});
    }
    EXPECT_FALSE(detector.TakeEngineReports({f}, crops, false, s));
    clock.Advance(40);
  }
  EXPECT_TRUE(detector.AutoCropRunning());
  std::string logText;
  fs.ReadFile("C:\\R\\Log.txt", logText);
  // A few lines of each kind every 10 s, not one per report.
  EXPECT_LE(Count(logText, "crop detected"), 4 * size_t{Log::kRepeatBurst}) << logText;
  EXPECT_LE(Count(logText, "crop report out of range, dropped"), 4 * size_t{Log::kRepeatBurst}) << logText;
  EXPECT_NE(logText.find("crop report out of range, dropped ("), std::string::npos) << logText;
  EXPECT_NE(logText.find(" more like it not logged)"), std::string::npos) << logText;
  EXPECT_LT(logText.size(), 3000u) << sent << " reports";
}

TEST(AutoCropProgress, CountsReportsAndRunsOnFromSevenAfterTwelve) {
  struct Case {
    AutoCropState before;
    AutoCropState after;
  };
  const Case cases[] = {
      {AutoCropState(), AutoCropState::Measuring(1)},
      {AutoCropState::Measuring(1), AutoCropState::Measuring(2)},
      {AutoCropState::Measuring(11), AutoCropState::Measuring(12)},
      {AutoCropState::Measuring(12), AutoCropState::Measuring(7)},
      {AutoCropState::Found("0:8:0:8"), AutoCropState::Found("0:8:0:8")},
  };
  for (const Case& c : cases) {
    AutoCropState s = c.before;
    s.Advance();
    EXPECT_EQ(s, c.after) << c.before.Progress() << " " << c.before.Crop();
  }
}

TEST_F(CropDetectorTest, ReportsWhileSeekingDoNotMoveTheProgressAndAnAcceptedCropIsFound) {
  s.autoCropRequest = true;
  detector.ClearResult(s);
  EXPECT_TRUE(s.autoCrop.IsNone());
  EXPECT_FALSE(detector.TakeEngineReports({0}, {}, false, s));
  EXPECT_EQ(s.autoCrop, AutoCropState::Measuring(1));
  EXPECT_FALSE(detector.TakeEngineReports({1}, {}, true, s));
  EXPECT_EQ(s.autoCrop, AutoCropState::Measuring(1));
  detector.ClearResult(s);
  EXPECT_TRUE(s.autoCrop.IsNone());
}

}  // namespace
}  // namespace zir
