/*
 * Tests for Log against an in-memory file system and a manual clock: time-stamped lines, the
 * duration appended to the previous line, interval resets, raw lines, throttled repeated lines and
 * the per-run size limit. The fixture starts the clock at 12:04:31.070 and sets code page 1251, so
 * the file's bytes can be turned back into UTF-8 and compared with the Cyrillic literals.
 */
#include "app/log.h"

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "common/text.h"
#include "platform/memory_filesystem.h"

namespace zir {
namespace {

// Counts occurrences of needle, stepping one character past each hit, so overlapping matches count
// too.
size_t Count(const std::string& hay, const std::string& needle) {
  size_t n = 0;
  for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
  return n;
}

class LogTest : public ::testing::Test {
 protected:
  LogTest() : clock(FromLocalTime({2026, 12, 12, 12, 4, 31, 70})), log(fs, clock) {
    SetAnsiCodePage(1251);
    fs.AddDir("C:\\Logs");
    log.SetPath("C:\\Logs\\Log.txt");
  }
  // The log file holds code-page text, so it is converted back before any comparison with UTF-8
  // literals.
  std::string Text() { return AnsiToUtf8(fs.Content("C:\\Logs\\Log.txt")); }
  MemoryFileSystem fs;
  ManualClock clock;
  Log log;
};

TEST_F(LogTest, DurationSuffixEndsThePreviousLine) {
  log.Line("A");
  clock.Advance(250);
  log.Line("B");
  // The 250 ms gap is only known when B arrives, so it is appended to A's line before the break,
  // and B is stamped 31.070 + 0.250 = 31.320.
  EXPECT_EQ(Text(), "12:04:31.070; A. Длительность: 250 мсек\r\n12:04:31.320; B");
}

TEST_F(LogTest, IntervalLimits) {
  // Gaps of 3 and 5 ms and of 20000 ms get a bare break; gaps of 6 and 19999 ms get the duration
  // suffix.
  struct Case { int64_t gap; const char* sep; } cases[] = {
      {3, "\r\n"}, {5, "\r\n"}, {6, ". Длительность: 6 мсек\r\n"}, {19999, ". Длительность: 19999 мсек\r\n"},
      {20000, "\r\n"}};
  for (auto& c : cases) {
    // Deleting the file and making a fresh Log gives each case its own first line; the fixture
    // clock keeps running across the cases.
    fs.DeleteFile("C:\\Logs\\Log.txt");
    Log fresh(fs, clock);
    fresh.SetPath("C:\\Logs\\Log.txt");
    fresh.Line("A");
    clock.Advance(c.gap);
    fresh.Line("B");
    std::string t = Text();
    // The 14 characters left out are B's time stamp and "; ", for example "12:04:31.070; ", which
    // stays that long over the roughly 40 s the cases add.
    std::string between = t.substr(t.find("A") + 1, t.find("B") - t.find("A") - 1 - 14);
    EXPECT_EQ(between, c.sep) << c.gap;
  }
}

TEST_F(LogTest, FirstLineHasNoBreakAndResetsSuppressTheDuration) {
  log.ResetInterval();  // before any line: the file must still start without a break
  log.Line("first");
  // After a reset the next line gets no duration, here 100 ms; after the Raw line the 50 ms gap
  // before "third" is not reported either.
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
  // With Prev::At the duration closes the previous line before the new one; the hour has no
  // leading zero, as in 9 and, at midnight, 0.
  EXPECT_EQ(Log::Format(Log::Prev::At, 7, FromLocalTime({2026, 1, 1, 9, 5, 3, 4}), "x", en),
            ". Duration: 7 ms\r\n9:05:03.004; x");
  EXPECT_EQ(Log::Format(Log::Prev::None, 7, FromLocalTime({2026, 1, 1, 0, 0, 0, 0}), "x", en), "0:00:00.000; x");
}

TEST_F(LogTest, UnwritableFileLosesTheLineQuietly) {
  // The write into a read-only folder fails, Line reports nothing, and no file appears.
  fs.SetReadOnly("C:\\Logs");
  log.Line("lost");
  EXPECT_FALSE(fs.FileExists("C:\\Logs\\Log.txt"));
}

TEST_F(LogTest, RepeatedLinesOfAKindAreCountedAndTheLatestWrittenNowAndThen) {
  struct Step {
    int64_t advanceMs;
    const char* kind;
    const char* text;
    const char* written;  // the line as written, "" when held back
  };
  static_assert(Log::kRepeatBurst == 3);
  // Crop 1 to 3 are written, and 4 and 5 are held; crop 6, one span after crop 2, carries the
  // count of the two held lines and opens a new burst with 7 and 8, so crop 9 is held until crop
  // 10.
  const Step steps[] = {
      {0, "crop", "crop 1", "crop 1"},
      {100, "crop", "crop 2", "crop 2"},
      {100, "range", "range 1", "range 1"},  // another kind has its own count
      {100, "crop", "crop 3", "crop 3"},
      {100, "crop", "crop 4", ""},            // the fourth within the span
      {100, "crop", "crop 5", ""},
      {Log::kRepeatSpanMs - 400, "crop", "crop 6", "crop 6 (2 more like it not logged)"},
      {1, "crop", "crop 7", "crop 7"},
      {1, "crop", "crop 8", "crop 8"},
      {1, "crop", "crop 9", ""},
      {Log::kRepeatSpanMs, "crop", "crop 10", "crop 10 (1 more like it not logged)"},
      {Log::kRepeatSpanMs, "crop", "crop 11", "crop 11"},  // nothing held back since the last one
      {0, "range", "range 2", "range 2"},
  };
  size_t written = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text);
    clock.Advance(s.advanceMs);
    log.Repeated(s.kind, s.text);
    const std::string text = Text();
    // A held-back line must leave the file at the size it had after the last written one.
    if (*s.written == 0) {
      EXPECT_EQ(text.size(), written) << text;
      continue;
    }
    // The text after the last "; " is the message of the last line written.
    EXPECT_EQ(text.substr(text.rfind("; ") + 2), s.written);
    written = text.size();
  }
}

TEST_F(LogTest, ARunWritesUpToItsBoundAndSaysSoInItsLastLine) {
  // The 1000 pairs of lines add far more than 4096 bytes, so the limit is reached early in the
  // loop.
  log.SetRunLimit(4096);
  for (int i = 0; i < 1000; ++i) {
    log.Line("line " + std::to_string(i) + " of a log that would grow without end");
    log.Raw("raw " + std::to_string(i));
  }
  const std::string text = Text();
  EXPECT_LE(text.size(), 4096u);
  // The file must end within 512 bytes of the limit, because the notice line takes only the room
  // that is left.
  EXPECT_GT(text.size(), 4096u - 512) << "the bound leaves room only for its last line";
  const std::string last = text.substr(text.rfind("\r\n") + 2);
  EXPECT_EQ(last.substr(last.find("; ") + 2),
            "Log: 4 KB written in this run, the limit; nothing more is logged until the next start");
  EXPECT_EQ(Count(text, "the limit;"), 1u);
  // Whole lines only: the line before the last one is complete.
  const std::string before = text.substr(0, text.rfind("\r\n"));
  // The last complete line is either a Line ending "without end" or a Raw line, so no line is cut
  // off.
  EXPECT_TRUE(EndsWith(before, "without end") || StartsWith(before.substr(before.rfind("\r\n") + 2), "raw ")) << before;
  // Nothing after the notice is written, so the loop's last line never reaches the file.
  EXPECT_EQ(text.find("line 999"), std::string::npos);
}

}  // namespace
}  // namespace zir
