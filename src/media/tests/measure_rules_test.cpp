/*
 * Tests the helpers that measurement relies on. They parse the display's CSV dump, the SAR file
 * and loose decimals, and read a bitmap's size from its headers. They also bound a measured size
 * and rate, choose between grabbing and the display dump by decoder version, decide when to ask
 * about the refresh rate, and read the answer of the 8-bit encoding probe. The parsers give zeros,
 * or a ratio value of 1, on missing or garbled input.
 */
#include "media/measure_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace zir {
namespace {

// Only the second line is read: fields follow a leading ";", the ratio follows "SAR:", and 64/45
// becomes about 1.4222.
TEST(OsdDumpParse, ReadsSizeRateAndAspectFromTheSecondLine) {
  OsdMeasurement m = ParseOsdDump(";Input size;Input FPS;Input SAR;Output FPS\r\n;1280x720;23.976;SAR: 64/45;47.952\r\n");
  EXPECT_EQ(m.width, 1280);
  EXPECT_EQ(m.height, 720);
  EXPECT_DOUBLE_EQ(m.fps, 23.976);
  EXPECT_EQ(m.sarNum, 64);
  EXPECT_EQ(m.sarDen, 45);
  EXPECT_EQ(m.sarText, "64/45");
  EXPECT_DOUBLE_EQ(m.sarValue, 64.0 / 45);
  EXPECT_DOUBLE_EQ(m.outputFps, 47.952);
}

// A zero on either side of the ratio would give a value of 0 or a division by zero. In either case
// the value becomes 1, while the text stays as read.
TEST(OsdDumpParse, ZeroRatioPartsKeepTheTextButGiveOne) {
  OsdMeasurement m = ParseOsdDump("h\r\n;720x576;25;SAR: 0/1;25\r\n");
  EXPECT_EQ(m.sarText, "0/1");
  EXPECT_DOUBLE_EQ(m.sarValue, 1.0);
  m = ParseOsdDump("h\r\n;720x576;25;SAR: 16/0;25");
  EXPECT_EQ(m.sarText, "16/0");
  EXPECT_DOUBLE_EQ(m.sarValue, 1.0);
}

TEST(OsdDumpParse, MissingOrGarbledFieldsGiveZeros) {
  struct Case { const char* text; int w, h; double fps; const char* sar; };
  const Case cases[] = {
      {"", 0, 0, 0, "0/0"},
      {"only a header line", 0, 0, 0, "0/0"},
      {"h\r\n", 0, 0, 0, "0/0"},
      {"h\r\n;1920x1080", 1920, 1080, 0, "0/0"},
      {"h\r\n;axb;c;d", 0, 0, 0, "0/0"},
      {"h\r\n;640x480;29.97;1/1", 640, 480, 29.97, "0/0"},  // no ":" before the ratio: it is skipped
      {"h\r\n  ;352x288;15;SAR:   12/11;15\r\nthird line", 352, 288, 15, "12/11"},
  };
  for (const Case& c : cases) {
    OsdMeasurement m = ParseOsdDump(c.text);
    EXPECT_EQ(m.width, c.w) << c.text;
    EXPECT_EQ(m.height, c.h) << c.text;
    EXPECT_DOUBLE_EQ(m.fps, c.fps) << c.text;
    EXPECT_EQ(m.sarText, c.sar) << c.text;
  }
}

// Letters are skipped ("2a5" gives 25), a second point ends the number ("1.2.3" gives 1.2), and an
// exponent is read.
TEST(MeasuredDecimal, SkipsStrayCharactersAndStopsAtASecondPoint) {
  struct Case { const char* text; double v; } cases[] = {
      {"23.976", 23.976}, {"", 0}, {"-2.5", -2.5}, {"2a5", 25}, {"1.2.3", 1.2}, {"2.5E2", 250},
      {"2.5e-1", 0.25}, {"fps 30", 30}, {"x", 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ParseMeasuredDecimal(c.text), c.v) << c.text;
}

// Builds a buffer of total bytes starting with "BM", with the info-header size at offset 14. The
// size goes in as little-endian 32-bit values at 18 and 22, or as 16-bit values at 18 and 20 for a
// 12-byte header. put stops at the buffer's end.
std::string Bmp(uint32_t infoSize, int32_t w, int32_t h, size_t total = 54) {
  std::string s(total, '\0');
  s[0] = 'B';
  s[1] = 'M';
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4 && at + i < s.size(); ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(14, infoSize);
  if (infoSize == 12) {
    s[18] = static_cast<char>(w & 0xFF);
    s[19] = static_cast<char>(w >> 8);
    s[20] = static_cast<char>(h & 0xFF);
    s[21] = static_cast<char>(h >> 8);
  } else {
    put(18, static_cast<uint32_t>(w));
    put(22, static_cast<uint32_t>(h));
  }
  return s;
}

// A negative height marks a top-down bitmap and comes back as its magnitude. Every failure leaves
// w and h as they were.
TEST(BitmapHeader, SizeFromTheInfoHeaderAndCleanFailures) {
  int32_t w = 0, h = 0;
  ASSERT_TRUE(ReadBitmapSize(Bmp(40, 1280, 720), w, h));
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  ASSERT_TRUE(ReadBitmapSize(Bmp(40, 640, -480), w, h));  // top-down
  EXPECT_EQ(h, 480);
  ASSERT_TRUE(ReadBitmapSize(Bmp(12, 320, 240, 26), w, h));
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);
  w = h = 7;
  EXPECT_FALSE(ReadBitmapSize("", w, h));
  EXPECT_FALSE(ReadBitmapSize(Bmp(40, 1280, 720).substr(0, 30), w, h));  // truncated
  EXPECT_FALSE(ReadBitmapSize("GIF89a" + std::string(60, '\0'), w, h));
  EXPECT_FALSE(ReadBitmapSize(Bmp(40, 0, 720), w, h));
  EXPECT_FALSE(ReadBitmapSize(Bmp(40, 640, INT32_MIN), w, h));  // no top-down height fits
  EXPECT_FALSE(ReadBitmapSize(Bmp(7, 10, 10), w, h));
  EXPECT_FALSE(ReadBitmapSize(Bmp(40, 640, INT32_MIN), w, h));  // top-down, but no positive height
  EXPECT_EQ(w, 7);  // untouched on failure
}

// Width and height must lie in 16..16384 and the rate in 1..1000 fps, with 0 allowed while the
// rate is unknown; NaN fails. An empty string means plausible; otherwise the text names the bound
// that failed.
TEST(MeasurementBounds, OnlyWhatAVideoCanBePasses) {
  struct Case { int64_t w, h; double fps; bool plausible; };
  const Case cases[] = {
      {1280, 720, 23.976, true},   {16, 16, 1, true},          {16384, 16384, 1000, true},
      {1920, 1080, 0, true},       // rate not known yet: the start sequence's own retry
      {2147483647, 2147483647, 59.94, false}, {100000, 720, 25, false}, {15, 720, 25, false},
      {1280, 16385, 25, false},    {0, 0, 25, false},          {-1280, 720, 25, false},
      {1280, 720, 2147483.647, false}, {1280, 720, -23.976, false}, {1280, 720, 0.5, false},
      {1280, 720, 1000.001, false}, {1280, 720, std::nan(""), false},
  };
  for (const Case& c : cases) {
    const std::string why = ImplausibleMeasurement(c.w, c.h, c.fps);
    EXPECT_EQ(why.empty(), c.plausible) << c.w << "x" << c.h << " " << c.fps << ": " << why;
  }
  EXPECT_EQ(ImplausibleMeasurement(100000, 720, 25), "frame size 100000x720 outside 16..16384 pixels");
  EXPECT_EQ(ImplausibleMeasurement(1280, 720, -23.976), "frame rate -23.976 outside 1..1000 fps");
}

// Only method 2 with a version above 1.0.7.3101 picks the display dump. Every other method number,
// and an empty version, grabs.
TEST(MeasureMethodChoice, OldOrUnknownDecodersAlwaysGrab) {
  EXPECT_EQ(ChooseMeasureMethod(2, "1.0.7.3101"), MeasureMethod::Grab);
  EXPECT_EQ(ChooseMeasureMethod(2, ""), MeasureMethod::Grab);
  EXPECT_EQ(ChooseMeasureMethod(2, "1.0.7.3100"), MeasureMethod::Grab);
  EXPECT_EQ(ChooseMeasureMethod(2, "1.0.7.3102"), MeasureMethod::Osd);
  EXPECT_EQ(ChooseMeasureMethod(2, "1.1"), MeasureMethod::Osd);
  EXPECT_EQ(ChooseMeasureMethod(1, "1.3.4531"), MeasureMethod::Grab);
  EXPECT_EQ(ChooseMeasureMethod(0, "1.3.4531"), MeasureMethod::Grab);
  EXPECT_EQ(ChooseMeasureMethod(3, "1.3.4531"), MeasureMethod::Grab);
}

// The excess is the output rate less the monitor rate. 120 - 59.94 = 60.06 passes the tolerance of
// 5, while 66 - 60 = 6 passes it only until the 10 % slowdown is counted.
TEST(RefreshRateQuestion, AskedOnlyWhenTheOutputExceedsTheMonitorByMoreThanTheTolerance) {
  double excess = 0;
  RefreshRateCheck c;
  c.chkDeltaFps = 5;
  c.monFreqD3D = 59.94;
  c.Fres = 60;
  EXPECT_FALSE(RefreshRateQuestionNeeded(c, &excess));
  c.Fres = 120;
  EXPECT_TRUE(RefreshRateQuestionNeeded(c, &excess));
  EXPECT_NEAR(excess, 60.06, 1e-9);
  c.chkDeltaFps = 0;  // switched off
  EXPECT_FALSE(RefreshRateQuestionNeeded(c, &excess));
  // The audio renderer's slowdown of 10 % at 60 Hz absorbs up to 6.67 fps.
  c.chkDeltaFps = 5;
  c.monFreqD3D = 60;
  c.Fres = 66;
  EXPECT_TRUE(RefreshRateQuestionNeeded(c, &excess));
  c.reclockActive = true;
  c.reclockSlowdownPercent = 10;
  EXPECT_FALSE(RefreshRateQuestionNeeded(c, &excess));
}

// An answer that is blank, or equal to "Test String" once blanks and line ends are trimmed, counts
// as not 8-bit. Any other answer counts as 8-bit.
TEST(EncodingProbe, EightBitOnlyWhenTheAnswerIsNonEmptyAndDifferent) {
  EXPECT_FALSE(ProbeSays8Bit(""));
  EXPECT_FALSE(ProbeSays8Bit("  "));
  EXPECT_FALSE(ProbeSays8Bit("Test String"));
  EXPECT_FALSE(ProbeSays8Bit(" Test String \r\n"));
  EXPECT_TRUE(ProbeSays8Bit("T"));
  EXPECT_TRUE(ProbeSays8Bit("Te\x01st"));
}

// Only the first line is read and ":" becomes "/". A zero part or an empty file gives a value of
// 1.
TEST(SarFile, ColonBecomesSlashAndZerosGiveOne) {
  SarReading r = ParseSarFile("8:9\r\n");
  EXPECT_EQ(r.text, "8/9");
  EXPECT_NEAR(r.value, 0.888888, 1e-6);
  r = ParseSarFile("0:1\r\n");
  EXPECT_EQ(r.text, "0/1");
  EXPECT_DOUBLE_EQ(r.value, 1.0);
  r = ParseSarFile("64:45\nsecond");
  EXPECT_EQ(r.text, "64/45");
  r = ParseSarFile("");
  EXPECT_DOUBLE_EQ(r.value, 1.0);
}

TEST(SarFile, AChangeOfExactlyOneThousandthDoesNotCount) {
  EXPECT_FALSE(SarChanged(1.0, 1.001));
  EXPECT_FALSE(SarChanged(1.001, 1.0));
  EXPECT_TRUE(SarChanged(1.0, 1.0011));
  EXPECT_TRUE(SarChanged(1.0, 8.0 / 9));
}

}  // namespace
}  // namespace zir
