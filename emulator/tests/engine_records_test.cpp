/*
 * Checks that the records the emulator writes as an engine are read back by the manager's pipe
 * reader, and that records coming from the manager are split into commands with their integer
 * arguments. Each reader is fed in two chunks, so a record that is cut mid-way must be held until
 * the next Feed call completes it. The other cases test how the crop-flood count, the black-bar
 * values and a player-style command line are parsed into EmuOptions.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "emulator/model/engine_records.h"
#include "emulator/model/options.h"
#include "playerlink/pipe_record.h"

namespace zir::emu {
namespace {

TEST(EmuEngineRecords, TheManagersReaderTakesTheEnginesReports) {
  // The frame report is written with 0x01234567, but the test expects 0x234567 back, so only the
  // low three bytes of the frame number reach the reader.
  const std::string bytes = EngineFrameReport(0x01234567) + EngineCropReport(42, {140, 138, 2, 4});
  zir::PipeRecordReader reader;
  zir::PipeReports r;
  reader.Feed(bytes.substr(0, 10), r);  // a byte-mode read that splits the first record
  reader.Feed(bytes.substr(10), r);
  ASSERT_EQ(r.frames.size(), 1u);
  EXPECT_EQ(r.frames[0], 0x234567);
  ASSERT_EQ(r.crops.size(), 1u);
  EXPECT_EQ(r.crops[0].frame, 42);
  EXPECT_EQ(r.crops[0].top, 140);
  EXPECT_EQ(r.crops[0].bottom, 138);
  EXPECT_EQ(r.crops[0].horizontal1, 2);
  EXPECT_EQ(r.crops[0].horizontal2, 4);
  EXPECT_EQ(r.skippedBytes, 0u);
}

TEST(EmuEngineRecords, ACropFloodFlickersBeyondRoundingAndHalfOfItIsOutOfRange) {
  EmuOptions o;
  std::string error;
  ASSERT_TRUE(ParseEmuOptions({"--engine-pipe", "--crop-flood", "200"}, o, error)) << error;
  EXPECT_EQ(o.cropFlood, 200);
  // Only the values just outside 0..10000 and a non-number are tried; each of them must fail.
  for (const char* bad : {"-1", "10001", "x"}) EXPECT_FALSE(ParseEmuOptions({"--crop-flood", bad}, o, error)) << bad;
  zir::PipeRecordReader reader;
  zir::PipeReports r;
  reader.Feed(EngineCropFlood(7, 200), r);
  ASSERT_EQ(r.crops.size(), 200u);
  for (size_t i = 0; i < r.crops.size(); ++i) {
    const zir::CropReport& c = r.crops[i];
    EXPECT_EQ(c.frame, 7);
    // Odd-numbered reports carry a top above 0xFFFF, so half of the 200 are out of range. The
    // even-numbered ones stay within it.
    EXPECT_EQ(c.top > 0xFFFF, i % 2 == 1) << i;
    // Neighbouring bottoms differ by at least 8, so each report moves the bar by more than a small
    // rounding step.
    if (i > 0) EXPECT_GE(std::abs(c.bottom - r.crops[i - 1].bottom), 8) << i;
    EXPECT_GE(c.horizontal1 + c.horizontal2, 500) << "too large to be accepted";
  }
}

TEST(EmuEngineRecords, ManagerRecordsAreSplitKeptAcrossReadsAndGarbageSkipped) {
  const std::string bytes = std::string("\x07\x09", 2) + zir::PipeRecord(3, {}) + zir::PipeRecord(5, {1}) +
                            std::string("\x01\x09\x09", 3) + zir::PipeRecord(1, {-1000, 2, 3, 4, 5, 6});
  ManagerRecordReader reader;
  std::vector<ManagerRecord> out;
  size_t skipped = 0;
  // The stream is cut after byte 9, so a record is finished only by the second Feed; out and
  // skipped keep adding up across both calls.
  reader.Feed(bytes.substr(0, 9), out, skipped);
  reader.Feed(bytes.substr(9), out, skipped);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].command, 3);
  EXPECT_TRUE(out[0].args.empty());
  EXPECT_EQ(out[1].command, 5);
  EXPECT_EQ(JoinArgs(out[1].args), "1");
  EXPECT_EQ(out[2].command, 1);
  // The record was written with six integers, but only the first five come back as arguments.
  EXPECT_EQ(JoinArgs(out[2].args), "-1000,2,3,4,5");
  EXPECT_EQ(skipped, 2u + 3u);  // the leading garbage; 01 09 09 claims nine integers
}

TEST(EmuEngineRecords, BlackBarsOnTheCommandLine) {
  // The accepted forms are two values (top:bottom, with left and right set to 0) and four values.
  // One or three fields, a negative, a non-number and 70000 are all rejected.
  struct Case { const char* text; bool ok; BlackBars bars; } cases[] = {
      {"140:140", true, {140, 140, 0, 0}},
      {"10:12:4:6", true, {10, 12, 4, 6}},
      {"140", false, {}},
      {"140:-1", false, {}},
      {"1:2:3", false, {}},
      {"x:2", false, {}},
      {"70000:0", false, {}},
  };
  for (const auto& c : cases) {
    BlackBars b;
    EXPECT_EQ(ParseBlackBars(c.text, b), c.ok) << c.text;
    if (c.ok) EXPECT_TRUE(b.top == c.bars.top && b.bottom == c.bars.bottom && b.left == c.bars.left &&
                          b.right == c.bars.right) << c.text;
  }
  EmuOptions o;
  std::string error;
  ASSERT_TRUE(ParseEmuOptions({"--engine-pipe", "--black-bars", "140:140"}, o, error)) << error;
  EXPECT_TRUE(o.enginePipe);
  EXPECT_EQ(o.blackBars.top, 140);
  EXPECT_FALSE(ParseEmuOptions({"--black-bars", "a:b"}, o, error));
}

// A copy standing in for Media Player Classic gets the player's command line.
TEST(EmuOptions, ThePlayersCommandLinePlaysTheGivenFile) {
  EmuOptions o;
  std::string error;
  // --paused comes before /play, and /play still leaves the video playing, so the later switch
  // wins.
  ASSERT_TRUE(ParseEmuOptions({"--paused", "/play", "/minimized", "C:\\Video\\clip.mkv"}, o, error)) << error;
  EXPECT_EQ(o.decoder.video.file, "C:\\Video\\clip.mkv");
  EXPECT_TRUE(o.decoder.video.playing);
  // An unknown slash switch fails the whole parse rather than being ignored.
  EXPECT_FALSE(ParseEmuOptions({"/other"}, o, error));
}

}  // namespace
}  // namespace zir::emu
