/*
 * Tests NextLighter, Lighter, ApplyLightSetting and ReadLightChoices against the choices MVAll
 * ships. A step takes the declared size that gives the largest frame still smaller than the
 * current one. When no smaller size is left, it takes the declared ratio with the highest output
 * rate below the current one. The cases trace 1280x720 and 1920x1080 videos at 24 fps on the 60 Hz
 * monitor that Video sets.
 */
#include "profiles/lighten.h"

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "platform/memory_filesystem.h"
#include "profiles/tests/choice_input.h"

namespace zir {
namespace {

// The values MVAll ships, in its order.
LightChoices Shipped() {
  return {{"NO_PARAM", "0", "75", "50", "w1280", "w1920", "h720", "h1080", "MON100", "MON75"},
          {"1", "2:1", "3:2", "5:2", "5:4", "MON", "MON:2"}};
}

TEST(Lighten, NextLighterTable) {
  struct Case {
    const char* what;
    ProfileChoiceInput in;
    LightSetting current;
    const char* resize;  // null: nothing lighter
    const char* ratio;
  };
  const ProfileChoiceInput hd = Video(1280, 720, 24);
  const ProfileChoiceInput full = Video(1920, 1080, 24);
  const Case cases[] = {
      // Sizes that do not shrink a 1280x720 frame (0, w1280, h720, MON...) are no step at all.
      {"the profile's own size first gives way to three quarters", hd, {"NO_PARAM", "MON"}, "75", "MON"},
      {"then to half", hd, {"75", "MON"}, "50", "MON"},
      // MON on 60 Hz makes 24 fps 5:2 = 60; the highest rate below it is 2:1 = 48.
      {"no smaller size left: the next lower ratio", hd, {"50", "MON"}, "50", "2:1"},
      {"then 3:2 (36), ahead of 5:4 and MON:2 (30)", hd, {"50", "3:2"}, "50", "5:4"},
      {"5:4 and MON:2 give the same rate: the one declared first was taken", hd, {"50", "5:4"}, "50", "1"},
      {"1:1 is the lightest", hd, {"50", "1"}, nullptr, nullptr},
      // A 1920x1080 frame: 75 % and MON75 both give 1440x808, w1280 and h720 both 1280x720.
      {"full HD: the largest smaller frame is three quarters", full, {"NO_PARAM", "2:1"}, "75", "2:1"},
      {"full HD: after 75 % comes 1280x720 (w1280, declared before h720)", full, {"75", "2:1"}, "w1280", "2:1"},
      {"full HD: after w1280 comes half", full, {"w1280", "2:1"}, "50", "2:1"},
      {"a malformed current ratio counts as 1:1", hd, {"50", "0:0"}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // Each case starts NextLighter afresh from its current setting with default choice settings,
    // so exactly one step is checked.
    const std::optional<LightSetting> next = NextLighter(Shipped(), c.current, c.in, ProfileChoiceSettings{});
    if (!c.resize) {
      // gtest evaluates the streamed message only on failure, so next is dereferenced only when it
      // unexpectedly holds a setting.
      EXPECT_FALSE(next) << c.what << ": " << next->exDwnResize << " " << next->exMulti;
      continue;
    }
    ASSERT_TRUE(next) << c.what;
    EXPECT_EQ(next->exDwnResize, c.resize) << c.what;
    EXPECT_EQ(next->exMulti, c.ratio) << c.what;
  }
}

TEST(Lighten, MalformedAndMissingChoicesAreNeverSteps) {
  // "garbage", "-50" and "0" never shrink the frame, and "0:1", "2:0" and "x" are no ratios, so
  // nothing is lighter than 2:1 at full size. An empty LightChoices gives nothing either.
  const LightChoices odd{{"garbage", "-50", "0"}, {"0:1", "2:0", "x"}};
  EXPECT_FALSE(NextLighter(odd, {"NO_PARAM", "2:1"}, Video(1280, 720, 24), ProfileChoiceSettings{}));
  EXPECT_FALSE(NextLighter(LightChoices{}, {"NO_PARAM", "MON"}, Video(1280, 720, 24), ProfileChoiceSettings{}));
  // Without a measured frame no size is smaller; the ratio still steps.
  const std::optional<LightSetting> next =
      NextLighter(Shipped(), {"NO_PARAM", "2:1"}, Video(0, 0, 24), ProfileChoiceSettings{});
  // With a 0x0 frame the size steps are skipped, and 2:1 (48 fps) gives way to 3:2 (36 fps).
  ASSERT_TRUE(next);
  EXPECT_EQ(next->exMulti, "3:2");
}

TEST(Lighten, StepsStartFromTheProfileAndStopWhenNoneIsLeft) {
  const ProfileChoiceInput hd = Video(1280, 720, 24);
  int taken = -1;
  const LightSetting own{"NO_PARAM", "MON"};
  // Zero steps returns the profile's own setting, and taken reports 0.
  EXPECT_EQ(Lighter(Shipped(), own, 0, hd, {}, taken), own);
  EXPECT_EQ(taken, 0);
  // Three steps are 75, then 50, then 2:1.
  EXPECT_EQ(Lighter(Shipped(), own, 3, hd, {}, taken), (LightSetting{"50", "2:1"}));
  EXPECT_EQ(taken, 3);
  // 75, 50, 2:1, 3:2, 5:4, 1: six steps and no more.
  EXPECT_EQ(Lighter(Shipped(), own, 40, hd, {}, taken), (LightSetting{"50", "1"}));
  // taken reports the steps actually made, not the 40 asked for.
  EXPECT_EQ(taken, 6);
}

TEST(Lighten, TheLighterSettingReplacesTheProfilesSizeAndRatio) {
  const ProfileChoiceInput hd = Video(1280, 720, 24);
  ProfileChoiceResult choice;
  choice.OptProfile = "1280x720@23.976";
  // OptProfile stays as it was. The size 75 turns 1280x720 into 960x540, and the height rounds to
  // a multiple of 8: 67.5 rounds to 68, giving 544. 2:1 on 24 fps gives 48.
  ApplyLightSetting({"75", "2:1"}, hd, {}, choice);
  EXPECT_EQ(choice.OptProfile, "1280x720@23.976");
  EXPECT_EQ(choice.size.ResWidth, 960);
  EXPECT_EQ(choice.size.ResHeight, 544);
  EXPECT_EQ(choice.conversion.num, 2);
  EXPECT_EQ(choice.conversion.den, 1);
  EXPECT_DOUBLE_EQ(choice.conversion.Fres, 48);
  EXPECT_EQ(DescribeLightSetting({"75", "2:1"}, hd, {}), "960x544 (ExDwnResize=75), 2:1 (ExMulti=2:1)");
}

TEST(Lighten, ChoicesComeFromTheDeclarationsWithoutTheirInterfaceTags) {
  SetAnsiCodePage(1251);
  MemoryFileSystem fs;
  fs.AddDir("C:\\p\\ProfileCfgAll");
  // The text goes through code page 1251 as a real file would. The tags "#2" on a value and "#1"
  // on ExDwnResize are stripped, and ExRecalc's values are not choices.
  fs.WriteFile("C:\\p\\ProfileCfgAll\\MVAll",
               Utf8ToAnsi("ExMulti;Частота\r\n-1;Без изменения;default\r\n-2:1#2;Удвоение\r\n"
                          "ExDwnResize#1;Размер\r\n-NO_PARAM;Не менять;default\r\n-50;Половина\r\n"
                          "ExRecalc;Уточнение\r\n-true;Да\r\n"));
  const LightChoices c = ReadLightChoices(fs, "C:\\p\\ProfileCfgAll\\MVAll");
  EXPECT_EQ(c.ratio, (std::vector<std::string>{"1", "2:1"}));
  EXPECT_EQ(c.resize, (std::vector<std::string>{"NO_PARAM", "50"}));
  // A missing file gives two empty lists rather than an error.
  const LightChoices none = ReadLightChoices(fs, "C:\\p\\ProfileCfgAll\\missing");
  EXPECT_TRUE(none.resize.empty() && none.ratio.empty());
}

}  // namespace
}  // namespace zir
