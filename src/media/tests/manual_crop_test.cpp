/*
 * Tests ManualCropEditor against a recorded preview. Values are kept even and clamped so the view
 * keeps a 16-pixel picture each way. They are read from and written as "left:top:right:bottom"
 * text and, while live, are sent to the preview only when they change. ManualCropPreviewArgs packs
 * each direction's pair into one 32-bit argument, with the first side in the low 16 bits and the
 * second in the high 16 bits.
 */
#include "media/manual_crop.h"

#include <gtest/gtest.h>

namespace zir {
namespace {

// The records the live mode would put on the engine's pipe, as text: "1 a b" or "2".
struct RecordedPreview : ManualCropPreview {
  // Each Show records "1" followed by the two packed arguments, and End records "2".
  void Show(const std::vector<int32_t>& a) override { sent.push_back("1 " + std::to_string(a[0]) + " " + std::to_string(a[1])); }
  void End() override { sent.push_back("2"); }
  std::vector<std::string> sent;
};

class ManualCropTest : public ::testing::Test {
 protected:
  RecordedPreview preview;
  ManualCropEditor editor{preview};
};

TEST(ManualCropRules, ThePreviewPacksEachDirectionsPairIntoOneArgument) {
  struct Case {
    CropValues c;
    int32_t horizontal, vertical;
  } cases[] = {
      {{0, 0, 0, 0}, 0, 0},
      {{0, 140, 0, 140}, 0, 140 | (140 << 16)},
      {{8, 2, 16, 4}, 8 | (16 << 16), 2 | (4 << 16)},
      {{16368, 0, 0, 16368}, 16368, 16368 << 16},  // the largest view's sides stay positive
  };
  for (const Case& k : cases) {
    const std::vector<int32_t> a = ManualCropPreviewArgs(k.c);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0], k.horizontal) << CropText(k.c);
    EXPECT_EQ(a[1], k.vertical) << CropText(k.c);
  }
}

TEST_F(ManualCropTest, ValuesStayEvenWithinTheViewAndLeaveAPicture) {
  editor.Open(1920, 1080, "0:0:0:0");
  struct Case {
    CropSide side;
    int64_t typed;
    int32_t kept;
  } cases[] = {
      {CropSide::Top, 140, 140},
      {CropSide::Top, 141, 142},           // odd goes up to even
      {CropSide::Top, -8, 0},
      {CropSide::Bottom, 2000, 1064},      // the whole height less the 16-pixel picture
      {CropSide::Top, 100, 0},             // the bottom took it all
      {CropSide::Bottom, 140, 140},
      {CropSide::Top, 1000, 924},          // 1080 - 16 - 140
      {CropSide::Left, 5000000000LL, 1904},
      {CropSide::Right, 8, 0},
      {CropSide::Left, 0, 0},
      {CropSide::Right, 7, 8},
  };
  // The cases run in order on one editor, so each limit depends on the sides set before it. Bottom
  // 2000 is held to 1080 - 16 - 0 = 1064, which leaves Top no room.
  for (const Case& k : cases) EXPECT_EQ(editor.Set(k.side, k.typed), k.kept) << k.typed;
  EXPECT_EQ(CropText(editor.Values()), "0:924:8:140");
}

TEST_F(ManualCropTest, TheStoredCropOpensTheWindowAndAnUnfittingOneIsBroughtWithin) {
  struct Case {
    int32_t w, h;
    const char* stored;
    const char* shown;
  } cases[] = {
      {1920, 1080, "0:140:0:140", "0:140:0:140"},
      {1920, 1080, "3:9:5:x", "4:10:6:0"},
      {640, 360, "600:0:600:0", "600:0:24:0"},  // the right side gives way
      {1920, 1080, "", "0:0:0:0"},
      {0, 0, "8:8:8:8", "0:0:0:0"},             // no view: nothing can be cropped
      {-5, 99999, "0:8:0:8", "0:8:0:8"},
  };
  for (const Case& k : cases) {
    // Open rounds odd stored values up ("3" gives 4) and turns a non-number into 0. When a pair
    // overflows the view, the second side gives way: 640 - 16 - 600 = 24.
    editor.Open(k.w, k.h, k.stored);
    EXPECT_EQ(CropText(editor.Values()), k.shown) << k.stored;
  }
  EXPECT_TRUE(preview.sent.empty());  // opening is not live
}

TEST_F(ManualCropTest, StepsAndTypedTextMoveBySidesOfTwo) {
  editor.Open(1280, 720, "0:0:0:0");
  EXPECT_EQ(editor.Step(CropSide::Left, +1), 2);
  EXPECT_EQ(editor.Step(CropSide::Left, +1), 4);
  EXPECT_EQ(editor.Step(CropSide::Left, -1), 2);
  EXPECT_EQ(editor.Step(CropSide::Right, -1), 0);
  EXPECT_EQ(editor.SetText(CropSide::Top, " 88 "), 88);
  EXPECT_EQ(editor.SetText(CropSide::Top, "abc"), 88);  // no number: the side stays
  EXPECT_EQ(editor.SetText(CropSide::Top, ""), 88);
  EXPECT_EQ(editor.SetText(CropSide::Top, "-4"), 0);
  // With Left at 2, Right can reach 1280 - 16 - 2 = 1262.
  editor.Set(CropSide::Right, 1262);
  EXPECT_EQ(editor.Limit(CropSide::Right), 1262);
  EXPECT_EQ(editor.Step(CropSide::Right, +1), 1262);  // at the limit
}

TEST_F(ManualCropTest, TheLiveModeSendsEachChangeAndEndsWhenTheWindowCloses) {
  editor.Open(1920, 1080, "0:140:0:140");
  editor.Set(CropSide::Top, 100);  // not live yet
  editor.SetLive(true);
  editor.Set(CropSide::Top, 120);
  editor.Set(CropSide::Top, 120);  // unchanged: nothing sent
  editor.Step(CropSide::Left, +1);
  editor.Reset();
  editor.Reset();
  EXPECT_EQ(editor.Confirm(), "0:0:0:0");
  editor.SetLive(false);  // closed: nothing more
  // SetLive(true) first sends the values set before it (Top 100). The repeated 120 and the second
  // Reset send nothing, and the single "2" ends the preview.
  const std::vector<std::string> expected = {
      "1 0 " + std::to_string(100 | (140 << 16)), "1 0 " + std::to_string(120 | (140 << 16)),
      "1 2 " + std::to_string(120 | (140 << 16)), "1 0 0", "2"};
  EXPECT_EQ(preview.sent, expected);

  preview.sent.clear();
  // Switching live on and off gives one show and one end each time. Cancel also ends the preview
  // and closes the editor.
  editor.Open(1920, 1080, "");
  editor.SetLive(true);
  editor.SetLive(false);
  editor.SetLive(true);
  editor.Cancel();
  EXPECT_EQ(preview.sent, (std::vector<std::string>{"1 0 0", "2", "1 0 0", "2"}));
  EXPECT_FALSE(editor.IsOpen());
}

}  // namespace
}  // namespace zir
