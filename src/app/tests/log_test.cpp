#include "app/log.h"

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "platform/memory_filesystem.h"

namespace zir {
namespace {

class LogTest : public ::testing::Test {
 protected:
  LogTest() : clock(FromLocalTime({2026, 12, 12, 12, 4, 31, 70})), log(fs, clock) {
    SetAnsiCodePage(1251);
    fs.AddDir("C:\\Logs");
    log.SetPath("C:\\Logs\\Log.txt");
  }
  std::string Text() { return AnsiToUtf8(fs.Content("C:\\Logs\\Log.txt")); }
  MemoryFileSystem fs;
  ManualClock clock;
  Log log;
};

TEST_F(LogTest, DurationSuffixEndsThePreviousLine) {
  log.Line("A");
  clock.Advance(250);
  log.Line("B");
  EXPECT_EQ(Text(), "12:04:31.070; A. Длительность: 250 мсек\r\n12:04:31.320; B");
}

TEST_F(LogTest, IntervalLimits) {
  struct Case { int64_t gap; const char* sep; } cases[] = {
      {3, "\r\n"}, {5, "\r\n"}, {6, ". Длительность: 6 мсек\r\n"}, {19999, ". Длительность: 19999 мсек\r\n"},
      {20000, "\r\n"}};
  for (auto& c : cases) {
    fs.DeleteFile("C:\\Logs\\Log.txt");
    Log fresh(fs, clock);
    fresh.SetPath("C:\\Logs\\Log.txt");
    fresh.Line("A");
    clock.Advance(c.gap);
    fresh.Line("B");
    std::string t = Text();
    std::string between = t.substr(t.find("A") + 1, t.find("B") - t.find("A") - 1 - 14);
    EXPECT_EQ(between, c.sep) << c.gap;
  }
}

TEST_F(LogTest, FirstLineHasNoBreakAndResetsSuppressTheDuration) {
  log.ResetInterval();  // before any line: the file must still start without a break
  log.Line("first");
  log.ResetInterval();
  clock.Advance(100);
  log.Line("second");
  log.Raw("raw dump");
  clock.Advance(50);
  log.Line("third");
  EXPECT_EQ(Text(), "12:04:31.070; first\r\n12:04:31.170; second\r\nraw dump\r\n12:04:31.220; third");
}

TEST_F(LogTest, TimeHasNoLeadingZeroHourAndDurationWordsAreTranslated) {
  struct English : Translator {
    std::string Tr(const std::string& ru) const override {
      return ru == "Длительность:" ? "Duration:" : ru == "мсек" ? "ms" : ru;
    }
  } en;
  EXPECT_EQ(Log::Format(Log::Prev::At, 7, FromLocalTime({2026, 1, 1, 9, 5, 3, 4}), "x", en),
            ". Duration: 7 ms\r\n9:05:03.004; x");
  EXPECT_EQ(Log::Format(Log::Prev::None, 7, FromLocalTime({2026, 1, 1, 0, 0, 0, 0}), "x", en), "0:00:00.000; x");
}

TEST_F(LogTest, UnwritableFileLosesTheLineQuietly) {
  fs.SetReadOnly("C:\\Logs");
  log.Line("lost");
  EXPECT_FALSE(fs.FileExists("C:\\Logs\\Log.txt"));
}

}  // namespace
}  // namespace zir
