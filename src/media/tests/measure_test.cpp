#include "media/measure.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/memory_filesystem.h"

namespace zir {
namespace {

const char kTemp[] = "C:\\r\\temp\\";

// A decoder whose grab writes whatever the test says, and whose display dump never comes.
class FakeDecoder : public MeasureLink {
 public:
  explicit FakeDecoder(FileSystem& fs) : fs_(fs) {}
  bool Alive() override { return alive; }
  int64_t GetParam(int id) override { return params[id]; }
  void SetParam(int id, int64_t v) override {
    params[id] = v;
    if (id == 1546 && v == 1 && !osdDump.empty()) fs_.WriteFile(std::string(kTemp) + "OSDZIR.csv", osdDump);
  }
  void PutParamText(int id, const std::string& t) override { texts[id] = t; }
  int64_t Position() override { return 0; }
  void Seek(int64_t) override {}
  std::string GetParamText(int id) override { return texts[id]; }
  int64_t FrameRateX1000() override { return rateX1000; }
  void Grab() override {
    ++grabs;
    if (!grabBytes.empty()) fs_.WriteFile(std::string(kTemp) + "grZIR000001.bmp", grabBytes);
  }
  uint64_t CurrentWindow() override { return 7; }
  void SetTextIs8Bit(bool on) override { eightBit = on; }

  bool alive = true;
  bool eightBit = false;
  int grabs = 0;
  int64_t rateX1000 = 25000;
  std::string grabBytes;
  std::string osdDump;  // written at each rising edge of 1546 when not empty
  std::map<int, int64_t> params;
  std::map<int, std::string> texts;

 private:
  FileSystem& fs_;
};

// A sleep lasts at least `tickMs`: the system's timer tick rounds every sleep up to it.
class ClockPump : public MessagePump {
 public:
  explicit ClockPump(ManualClock& c) : clock(c) {}
  void Sleep(int ms) override { clock.Advance(ms < tickMs ? tickMs : ms); }
  void ProcessMessages() override {}
  void PumpedWait(int ms) override { clock.Advance(ms); }
  ManualClock& clock;
  int tickMs = 1;
};

// Counts the stall tests and answers each the same.
class CountedStall : public PlaybackStall {
 public:
  explicit CountedStall(bool stalled = false) : stalled_(stalled) {}
  bool Stalled() override { return ++tests, stalled_; }
  int tests = 0;

 private:
  bool stalled_;
};

class MeasureTest : public ::testing::Test {
 protected:
  MeasureTest() {
    fs.AddDir("C:\\r");
    fs.AddDir(kTemp);
    log.SetPath("C:\\r\\Log.txt");
  }
  MemoryFileSystem fs;
  ManualClock clock;
  Log log{fs, clock};
  FakeDecoder decoder{fs};
  ClockPump pump{clock};
  VideoMeasurer measurer{decoder, fs, clock, log, kTemp};
  MediaInfo media;
  NullPlaybackStall never;
};

TEST_F(MeasureTest, AGrabThatIsNoBitmapFailsAtTheLoadDeadline) {
  decoder.grabBytes = "BM but nothing that a bitmap needs";
  const int64_t start = clock.MonotonicMs();
  EXPECT_EQ(measurer.Grab(media, pump, never), MeasureResult::Failed);
  EXPECT_LE(clock.MonotonicMs() - start, 2100);
  EXPECT_TRUE(fs.ListFiles(kTemp).empty());  // the bad grab does not stay for the next try
  EXPECT_EQ(media.Xish, 0);
}

TEST_F(MeasureTest, AGrabIsResentElevenTimesThenGivenUp) {
  EXPECT_EQ(measurer.Grab(media, pump, never), MeasureResult::Failed);
  EXPECT_EQ(decoder.grabs, 12);
}

TEST_F(MeasureTest, ResendsAreCountedOnTheClockNotInPassesOfTheLoop) {
  // With the default 15.6 ms tick each pass of the loop takes 16 ms: counted in passes, the 8 s limit
  // would pass after one resend.
  for (int tick : {1, 16, 100}) {
    decoder.grabs = 0;
    pump.tickMs = tick;
    CountedStall advancing;
    EXPECT_EQ(measurer.Grab(media, pump, advancing), MeasureResult::Failed) << tick;
    EXPECT_EQ(decoder.grabs, 12) << tick;
    EXPECT_GE(advancing.tests, 15) << tick;  // every half second of the 8 s
    EXPECT_LE(advancing.tests, 16) << tick;
  }
}

TEST_F(MeasureTest, APausedPlayerEndsTheGrabHalfASecondIn) {
  const int64_t start = clock.MonotonicMs();
  CountedStall paused(true);
  EXPECT_EQ(measurer.Grab(media, pump, paused), MeasureResult::Paused);
  EXPECT_NEAR(static_cast<double>(clock.MonotonicMs() - start), 500, 50);
}

TEST_F(MeasureTest, AGrabReadsTheBitmapSizeAndTheRateAndSavesTheGrabSettingsOnce) {
  std::string bmp(54, '\0');
  bmp[0] = 'B';
  bmp[1] = 'M';
  bmp[14] = 40;
  bmp[18] = static_cast<char>(0x00);
  bmp[19] = static_cast<char>(0x05);  // 1280
  bmp[22] = static_cast<char>(0xD0);
  bmp[23] = static_cast<char>(0x02);  // 720
  decoder.grabBytes = bmp;
  decoder.params[2013] = 5;
  decoder.texts[2005] = "user";
  ASSERT_EQ(measurer.Grab(media, pump, never), MeasureResult::Ok);
  EXPECT_EQ(media.Xish, 1280);
  EXPECT_EQ(media.Yish, 720);
  EXPECT_DOUBLE_EQ(media.FPS, 25);
  EXPECT_EQ(decoder.texts[2004], kTemp);
  // A second grab before the restore keeps the user's values, not the manager's.
  ASSERT_EQ(measurer.Grab(media, pump, never), MeasureResult::Ok);
  measurer.RestoreGrabSettings();
  EXPECT_EQ(decoder.params[2013], 5);
  EXPECT_EQ(decoder.texts[2005], "user");
  EXPECT_FALSE(measurer.SavedGrab().Saved());
}

// A 54-byte bitmap: the headers alone, claiming `w` x `h`.
std::string BitmapHeaders(uint32_t w, uint32_t h) {
  std::string bmp(54, '\0');
  bmp[0] = 'B';
  bmp[1] = 'M';
  bmp[14] = 40;
  for (int i = 0; i < 4; ++i) {
    bmp[18 + i] = static_cast<char>((w >> (8 * i)) & 0xFF);
    bmp[22 + i] = static_cast<char>((h >> (8 * i)) & 0xFF);
  }
  return bmp;
}

TEST_F(MeasureTest, AbsurdSizesOrRatesFailTheMeasurementAndLeaveNothingBehind) {
  struct Case { uint32_t w, h; int64_t rateX1000; const char* logged; };
  const Case cases[] = {
      {2147483647u, 2147483647u, 59940, "frame size 2147483647x2147483647"},
      {100000, 720, 23976, "frame size 100000x720"},
      {1280, 720, 2147483647, "frame rate 2147483.647"},
      {1280, 720, -23976, "frame rate -23.976"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    media = MediaInfo();
    media.Xish = 640;  // the previous video's values must not survive either
    media.FPS = 25;
    decoder.grabBytes = BitmapHeaders(c.w, c.h);
    decoder.rateX1000 = c.rateX1000;
    EXPECT_EQ(measurer.Grab(media, pump, never), MeasureResult::Failed);
    EXPECT_EQ(media.Xish, 0);
    EXPECT_EQ(media.Yish, 0);
    EXPECT_EQ(media.FPS, 0);
    EXPECT_TRUE(fs.ListFiles(kTemp).empty());
    const std::string logText = fs.Content("C:\\r\\Log.txt");
    EXPECT_NE(logText.find(std::string("GetDimensionAndFPS_Grab: ") + c.logged), std::string::npos) << logText;
    EXPECT_EQ(logText.find("GetDimensionAndFPS_Grab result: " + std::to_string(c.w)), std::string::npos);
  }
  // The same decoder telling the truth again is measured.
  decoder.grabBytes = BitmapHeaders(1280, 720);
  decoder.rateX1000 = 23976;
  ASSERT_EQ(measurer.Grab(media, pump, never), MeasureResult::Ok);
  EXPECT_EQ(media.Xish, 1280);
  EXPECT_DOUBLE_EQ(media.FPS, 23.976);
}

TEST_F(MeasureTest, AnAbsurdDisplayDumpFailsAndSwitchesTheDisplayBack) {
  decoder.params[1533] = 12;
  decoder.osdDump = ";Input size;Input FPS;Input SAR;Output FPS\r\n;1280x720;-23.976;SAR: 1/1;-23.976\r\n";
  EXPECT_EQ(measurer.FromOsd(media, pump, never), MeasureResult::Failed);
  EXPECT_EQ(media.FPS, 0);
  EXPECT_EQ(media.Xish, 0);
  EXPECT_EQ(decoder.params[1501], 0);
  EXPECT_EQ(decoder.params[1533], 12);
  EXPECT_FALSE(fs.FileExists(std::string(kTemp) + "OSDZIR.csv"));
  decoder.osdDump = ";Input size;Input FPS;Input SAR;Output FPS\r\n;1280x720;23.976;SAR: 1/1;23.976\r\n";
  ASSERT_EQ(measurer.FromOsd(media, pump, never), MeasureResult::Ok);
  EXPECT_EQ(media.Xish, 1280);
}

TEST_F(MeasureTest, ADisplayDumpThatNeverComesFailsAndSwitchesTheDisplayBack) {
  decoder.params[1533] = 12;
  EXPECT_EQ(measurer.FromOsd(media, pump, never), MeasureResult::Failed);
  EXPECT_EQ(decoder.params[1501], 0);
  EXPECT_EQ(decoder.params[1533], 12);
  EXPECT_EQ(decoder.texts[3530], "");
}

TEST_F(MeasureTest, TheEncodingProbeSetsTheEightBitFlag) {
  decoder.texts[1254] = "";
  // The fake stores what it gets: the answer equals the probe text, so the decoder takes UTF-16.
  EXPECT_FALSE(measurer.EncodingProbe(pump));
  EXPECT_FALSE(decoder.eightBit);
  EXPECT_EQ(decoder.texts[1254], "");
  decoder.alive = false;
  EXPECT_FALSE(measurer.EncodingProbe(pump));
}

}  // namespace
}  // namespace zir
