/*
 * Tests the pure crop rules: the tally of engine reports and its verdict, rounding, the size
 * check, the hand crop texts, the CropByHand.txt list and the crop and aspect recomputation. The
 * list tests keep the file as code page 1251 bytes, as the crop detector does, and convert around
 * every call. The code page is switched to 1251 for those tests and set back at their end.
 */
#include "media/crop_rules.h"

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "common/text.h"

namespace zir {
namespace {

// Crop reports are given as the engine sends them: top, bottom, then the two horizontal values.
TEST(CropTally, AJumpOfTheFrameNumberEmptiesTheWindow) {
  CropTally tally;
  ASSERT_TRUE(tally.Record(10, 140, 140, 0, 0));
  ASSERT_TRUE(tally.Record(11, 140, 140, 0, 0));
  // Frame 5000 is far from 11, so both earlier reports leave the window and only the new one is
  // counted.
  ASSERT_TRUE(tally.Record(5000, 138, 138, 0, 0));
  ASSERT_EQ(tally.Entries().size(), 1u);
  EXPECT_EQ(tally.Entries()[0].t, 138);
  EXPECT_EQ(tally.Entries()[0].count, 1);
}

TEST(CropTally, TwoReportsForOneSlotMerge) {
  CropTally tally;
  ASSERT_TRUE(tally.Record(40, 130, 150, 10, 12));
  // 40 and 10 share a slot, so the window ends up with a single counted entry whose values come
  // partly from each report.
  ASSERT_TRUE(tally.Record(10, 140, 140, 8, 20));  // same frame modulo 30, no later than the last
  const auto& e = tally.Entries();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].count, 0);
  EXPECT_EQ(e[1].h1, 12);
  EXPECT_EQ(e[1].t, 140);
  EXPECT_EQ(e[1].h2, 8);
  EXPECT_EQ(e[1].b, 150);
  EXPECT_EQ(e[1].count, 1);
}

TEST(CropTally, ValuesOutsideTheFieldsAreDroppedNotWrapped) {
  CropTally tally;
  EXPECT_FALSE(tally.Record(1, -4, 140, 0, 0));
  EXPECT_FALSE(tally.Record(1, 140, 70000, 0, 0));
  EXPECT_FALSE(tally.Record(-1, 140, 140, 0, 0));
  // Every refused report leaves the tally as it was.
  EXPECT_TRUE(tally.Empty());
}

TEST(CropTally, Decision) {
  struct Case {
    const char* what;
    int reports, ofThem, top, bottom;
    bool accepted;
  } cases[] = {
      {"ten reports, six symmetric", 10, 6, 140, 140, true},
      {"ten reports, six asymmetric", 10, 6, 100, 180, false},
      {"28 reports, all asymmetric", 28, 28, 100, 180, true},
      {"27 reports, all asymmetric", 27, 27, 100, 180, false},
      {"nine reports are too few", 9, 9, 140, 140, false},
      {"ten reports without a majority", 10, 5, 140, 140, false},
  };
  // Read from the table: ten reports are the least that can be accepted, a symmetric crop needs
  // more than half of them, and an asymmetric one needs 28 reports that all agree.
  for (const Case& c : cases) {
    CropTally tally;
    for (int i = 0; i < c.reports; ++i) {
      if (i < c.ofThem) {
        tally.Record(i, c.top, c.bottom, 0, 0);
      } else {
        // Every filler report is different (100 + i), so none of them agrees with another.
        tally.Record(i, 100 + i, 100 + i, 0, 0);
      }
    }
    EXPECT_EQ(tally.Decide(1080).has_value(), c.accepted) << c.what;
  }
}

TEST(CropRules, RoundingUpToTheMultiple) {
  EXPECT_EQ(RoundCropUp(9, 1.0, 8), 16);
  EXPECT_EQ(RoundCropUp(8, 1.0, 8), 8);
  EXPECT_EQ(RoundCropUp(140, 1.0, 8), 144);
  // Scaled before rounding: 140 * 0.5 = 70, which rounds up to 72.
  EXPECT_EQ(RoundCropUp(140, 0.5, 8), 72);
  // A step of 0 still rounds: 3 gives 4.
  EXPECT_EQ(RoundCropUp(3, 1.0, 0), 4);
  EXPECT_EQ(RoundCropUp(0, 1.0, 8), 0);
}

TEST(SameRoundedCrop, ADifferenceTheRoundingTakesAwayIsNoNewMeasurement) {
  struct Case {
    CropReport a, b;
    double k;
    int32_t m;
    bool same;
  };
  const Case cases[] = {
      {{1, 140, 140, 0, 0}, {900, 140, 140, 0, 0}, 1.0, 8, true},   // the frame does not count
      {{1, 137, 140, 1, 2}, {2, 143, 144, 7, 8}, 1.0, 8, true},     // all round to 144 and 8
      {{1, 144, 140, 0, 0}, {2, 145, 140, 0, 0}, 1.0, 8, false},    // 144 stays, 145 goes to 152
      {{1, 140, 140, 0, 0}, {2, 140, 140, 0, 1}, 1.0, 8, false},    // 0 and 8 are two crops
      {{1, 140, 140, 0, 0}, {2, 141, 140, 0, 0}, 1.0, 2, false},    // a finer step keeps them apart
      {{1, 100, 100, 0, 0}, {2, 103, 100, 0, 0}, 0.5, 8, true},     // scaled first: 50 and 51.5 give 56
      {{1, 100, 100, 0, 0}, {2, 104, 100, 0, 0}, 2.0, 8, false},    // 200 and 208
      {{1, 70000, 0, 0, 0}, {2, 70001, 0, 0, 0}, 1.0, 8, false},    // no crop: equal only when equal
      {{1, -1, 0, 0, 0}, {2, -1, 0, 0, 0}, 1.0, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.top << "/" << c.b.top << " k=" << c.k << " m=" << c.m);
    EXPECT_EQ(SameRoundedCrop(c.a, c.b, c.k, c.m), c.same);
    // Each pair is checked in both orders, because sameness must not depend on which report came
    // first.
    EXPECT_EQ(SameRoundedCrop(c.b, c.a, c.k, c.m), c.same);
  }
}

TEST(CropRules, SizeCheck) {
  EXPECT_TRUE(CropTooLarge({300, 200, 300, 200}, 1920, 1080, 0));
  // The last argument raises the limit, so the same crop passes at 21.
  EXPECT_FALSE(CropTooLarge({300, 200, 300, 200}, 1920, 1080, 21));
  EXPECT_FALSE(CropTooLarge({0, 140, 0, 140}, 1920, 1080, 0));
}

TEST(CropRules, HandCrop) {
  struct Case {
    HandCropInput in;
    const char* crop;
  } cases[] = {
      {{"p10:20:30:40", 1920, 1080}, "10:20:30:40"},
      {{"1.778:1", 1920, 1080}, "0:0:0:0"},
      {{"2.35:1", 1920, 1080}, "0:132:0:132"},
      {{"4:3", 1920, 1080}, "240:0:240:0"},
      {{"MON", 1920, 800, 1920, 1080}, "250:0:250:0"},
      {{"MON50", 1920, 800, 1920, 1080}, "126:0:126:0"},
      {{"Alter.cmd", 1920, 800, 1920, 1080, 1.0, -1}, "250:0:250:0"},
      {{"MON", 1920, 800, 0, 0}, "0:0:0:0"},
      {{"0:1", 1920, 1080}, "0:0:0:0"},
      {{"4:3", 0, 1080}, "0:0:0:0"},
  };
  // Traced: "4:3" on 1920x1080 leaves 1080 * 4 / 3 = 1440 wide, which is 240 from each side;
  // "2.35:1" leaves 1920 / 2.35 = 817 high, which is 131.5, rounded to 132, from top and bottom. A
  // leading "p" gives the pixels as written; a zero width or a zero screen gives no crop.
  for (const Case& c : cases) EXPECT_EQ(HandCropText(c.in), c.crop) << c.in.value;
}

TEST(CropByHand, FindsOnlyThisFileAtThisSize) {
  const std::string text =
      "\"movie.mkv\" 1920 1080 0:140:0:140\r\n\"other.mkv\" 1920 1080 8:0:8:0\r\n"
      "\"movie.mkv\" 1280 720 0:90:0:90\r\n\"movie.mkv\" 1920 1080 0:136:0:136\r\ngarbage\r\n\"unclosed\r\n";
  // Two lines match this name and size, and the later one wins; the malformed lines are passed
  // over.
  EXPECT_EQ(FindCropByHand(text, "movie.mkv", 1920, 1080), std::optional<std::string>("0:136:0:136"));
  EXPECT_EQ(FindCropByHand(text, "movie.mkv", 1280, 720), std::optional<std::string>("0:90:0:90"));
  EXPECT_FALSE(FindCropByHand(text, "movie.mkv", 720, 576).has_value());
  EXPECT_FALSE(FindCropByHand(text, "none.mkv", 1920, 1080).has_value());
}

TEST(CropByHand, StoreReplacesOrAppendsAndRoundTrips) {
  std::string text = StoreCropByHand("", "a.mkv", 1920, 1080, "0:140:0:140");
  EXPECT_EQ(text, "\"a.mkv\" 1920 1080 0:140:0:140\r\n");
  text = StoreCropByHand(text + "\r\n\"b.mkv\" 720 576 0:0:0:0", "a.mkv", 1920, 1080, "");
  // An empty crop is stored as "0:0:0:0". The entry is replaced where it stands, the blank line
  // goes away and every line ends with CR LF.
  EXPECT_EQ(text, "\"a.mkv\" 1920 1080 0:0:0:0\r\n\"b.mkv\" 720 576 0:0:0:0\r\n");
  text = StoreCropByHand(text, "c.mkv", 640, 480, "2:2:2:2");
  EXPECT_EQ(FindCropByHand(text, "c.mkv", 640, 480), std::optional<std::string>("2:2:2:2"));
  EXPECT_EQ(FindCropByHand(text, "b.mkv", 720, 576), std::optional<std::string>("0:0:0:0"));
}

// CropByHand.txt as the crop detector keeps it: single-byte text in code page 1251 on disk.
struct CropList {
  std::string bytes;
  void Store(const std::string& name, const std::string& crop) {
    // Decoded from 1251, changed as UTF-8, then encoded back, so each store is a full round trip
    // through the disk form.
    bytes = Utf8ToAnsi(StoreCropByHand(AnsiToUtf8(bytes, 1251), name, 1920, 1080, crop), 1251);
  }
  std::optional<std::string> Find(const std::string& name) const {
    return FindCropByHand(AnsiToUtf8(bytes, 1251), name, 1920, 1080);
  }
};

TEST(CropByHand, EveryReportedNameIsOneEntryOfItsOwnAndReadsBack) {
  const unsigned saved = AnsiCodePage();
  SetAnsiCodePage(1251);
  struct Case {
    std::string name, crop;
  };
  const Case cases[] = {
      {"x.mkv\r\n\"other.mkv\" 1920 1080 6:6:6:6", "2:2:2:2"},
      {"C:\\Videos\\x.mkv\r\nBlankClip()\r\nOptProfile=1920x1080@25\r\n#", "4:4:4:4"},
      {"a\".mkv", "0:140:0:140"},
      {"a\" 1920 1080 8:8:8:8", "0:136:0:136"},
      {"😀😀.mkv", "0:20:0:20"},
      {"🎬🎬.mkv", "0:40:0:40"},
      {"Фильм.mkv", "0:60:0:60"},
      {"a<U+0022>.mkv", "0:80:0:80"},
  };
  CropList list;
  list.bytes = Utf8ToAnsi("\"other.mkv\" 1920 1080 0:0:0:0\r\n", 1251);
  for (const Case& c : cases) list.Store(c.name, c.crop);
  // Line breaks, quotes, a fake entry inside a name and characters that 1251 lacks must all stay
  // inside one line each.
  EXPECT_EQ(SplitLines(list.bytes).size(), std::size(cases) + 1) << list.bytes;
  // The two emoji names must be kept apart, and so must the name with a literal "<U+0022>" and the
  // one with a real quote.
  for (const Case& c : cases) EXPECT_EQ(list.Find(c.name), c.crop) << c.name;
  EXPECT_EQ(list.Find("other.mkv"), "0:0:0:0");
  // A name that is only the start of a stored name ("a" of "a\".mkv") is not found.
  EXPECT_FALSE(list.Find("a").has_value());
  // Stored again, each name keeps its one entry.
  for (const Case& c : cases) list.Store(c.name, "1:1:1:1");
  EXPECT_EQ(SplitLines(list.bytes).size(), std::size(cases) + 1) << list.bytes;
  for (const Case& c : cases) EXPECT_EQ(list.Find(c.name), "1:1:1:1") << c.name;
  SetAnsiCodePage(saved);
}

TEST(CropByHand, EntriesWrittenBeforeTheTextFileFormReadAndAreReplacedInPlace) {
  const unsigned saved = AnsiCodePage();
  SetAnsiCodePage(1251);
  CropList list;
  list.bytes = Utf8ToAnsi("\"Фильм.mkv\" 1920 1080 0:140:0:140\r\n\"a<b.mkv\" 1920 1080 2:0:2:0\r\n", 1251);
  EXPECT_EQ(list.Find("Фильм.mkv"), "0:140:0:140");
  EXPECT_EQ(list.Find("a<b.mkv"), "2:0:2:0");
  list.Store("Фильм.mkv", "0:136:0:136");
  list.Store("a<b.mkv", "4:0:4:0");
  // The Cyrillic name stays as it is because 1251 has those letters; the raw '<' of the older
  // entry is rewritten in its "<U+003C>" form, on the same line.
  EXPECT_EQ(AnsiToUtf8(list.bytes, 1251),
            "\"Фильм.mkv\" 1920 1080 0:136:0:136\r\n\"a<U+003C>b.mkv\" 1920 1080 4:0:4:0\r\n");
  SetAnsiCodePage(saved);
}

TEST(CropRules, RecomputeCropAndAspect) {
  CropAspectInput in;
  in.viewWidth = 1920;
  in.viewHeight = 1080;
  in.autoLayer = "0:136:0:136";
  in.manualLayer = "8:0:8:0";
  in.monWidth = 1920;
  in.monHeight = 1080;
  in.stretch = "0";
  CropAspect r = RecomputeCropAspect(in);
  // The automatic and the manual layer add up: 0 + 8 at the sides and 136 + 0 at top and bottom.
  EXPECT_EQ(r.cropParams, "8:136:8:136");
  // 1080 - 2 * 136 = 808, and 1920 - 2 * 8 = 1904 for the width.
  EXPECT_EQ(r.autoCropHeight, 808);
  EXPECT_EQ(r.cbhWidth, 1904);
  // Aspects are height over width times 10000: 1080 / 1920 gives 5625.
  EXPECT_DOUBLE_EQ(r.exAspect, 5625);
  EXPECT_DOUBLE_EQ(r.newAspect, 4244);  // 808 / 1904
  in.cropPercent = 100;                 // crop all the way to the screen's shape
  EXPECT_DOUBLE_EQ(RecomputeCropAspect(in).newAspect, 5625);
  in.cropPercent = -1;
  in.stretch = "10";                    // a wide picture is stretched up by 10 %
  // 808 * 1.1 = 888.8, counted as 888, and 888 / 1904 gives 4664.
  EXPECT_DOUBLE_EQ(RecomputeCropAspect(in).newAspect, 4664);  // 888 / 1904
  in.autoLayer = "0:600:0:600";         // nothing left: the whole view stays
  r = RecomputeCropAspect(in);
  // 600 + 600 is more than the 1080 rows, so no crop is applied at all.
  EXPECT_EQ(r.cropParams, "0:0:0:0");
  EXPECT_EQ(r.cbhHeight, 1080);
  in.monWidth = 0;                      // no screen: no aspect, no division
  EXPECT_DOUBLE_EQ(RecomputeCropAspect(in).exAspect, 0);
}

}  // namespace
}  // namespace zir
