// The cost model of the MVTools2 forms and the lighter work chosen from it before a video plays.
#include "profiles/realtime_work.h"

#include <gtest/gtest.h>

#include "profiles/tests/choice_input.h"

namespace zir {
namespace {

MvProfileKeys Keys(const char* method, const char* algo, const char* block, const char* pel, const char* search = "2",
                   const char* recalc = "false") {
  MvProfileKeys k;
  k.method = method;
  k.algo = algo;
  k.blockSize = block;
  k.pel = pel;
  k.search = search;
  k.recalc = recalc;
  return k;
}

TEST(MvCost, TheFormFollowsTheGeneratorsRules) {
  struct Case {
    const char* what;
    MvProfileKeys keys;
    int w, h;
    bool blocks;
    int block, pel, search;
    bool recalc;
  };
  const Case cases[] = {
      {"a flow profile as it stands", Keys("ZirFlow2_Std", "2", "16", "2"), 1280, 720, false, 16, 2, 4, false},
      {"the fast shader makes block frames", Keys("ZirFlow2_Std", "11", "16", "1"), 1280, 720, true, 16, 1, 4, false},
      {"so does the block method", Keys("ZirFlow1_ByBlock", "1", "32", "2"), 1280, 720, true, 32, 2, 4, false},
      {"an oblong block is squared on its smaller side", Keys("ZirFlow2_Std", "2", "32x16", "2"), 1280, 720, false, 16,
       2, 4, false},
      {"a block is halved until the frame holds four", Keys("ZirFlow2_Std", "2", "32", "2"), 100, 60, false, 8, 2, 4,
       false},
      {"ExSearch 3 is the multi-hexagon", Keys("ZirFlow2_Std", "23", "8", "2", "3"), 720, 576, false, 8, 2, 5, false},
      {"refining is never below blocks of 8", Keys("ZirFlow2_Std", "2", "8", "2", "2", "true"), 720, 576, false, 8, 2,
       4, false},
      {"refining 16 blocks", Keys("ZirFlow2_Std", "2", "16", "2", "2", "true"), 720, 576, false, 16, 2, 4, true},
      {"a pel it does not know is 2", Keys("ZirFlow2_Std", "2", "16", "3"), 720, 576, false, 16, 2, 4, false},
  };
  for (const Case& c : cases) {
    const MvForm f = MvFormOf(c.keys, c.w, c.h, 5, 2);
    EXPECT_EQ(f.blocks, c.blocks) << c.what;
    EXPECT_EQ(f.block, c.block) << c.what;
    EXPECT_EQ(f.pel, c.pel) << c.what;
    EXPECT_EQ(f.search, c.search) << c.what;
    EXPECT_EQ(Refines(f), c.recalc) << c.what;
  }
}

// Each lighter variant of a form must cost less: a model that ranks them wrongly would choose steps that
// do not help.
TEST(MvCost, EveryLighterVariantCostsLess) {
  MvForm heavy;
  heavy.blocks = false;
  heavy.block = 8;
  heavy.pel = 2;
  heavy.search = 5;
  heavy.recalc = false;
  heavy.width = 1920;
  heavy.height = 1080;
  heavy.num = 5;
  heavy.den = 2;
  struct Case {
    const char* what;
    void (*change)(MvForm&);
  };
  const Case cases[] = {
      {"blocks of 16", [](MvForm& f) { f.block = 16; }},
      {"blocks of 32", [](MvForm& f) { f.block = 32; }},
      {"pel 1", [](MvForm& f) { f.pel = 1; }},
      {"block frames", [](MvForm& f) { f.blocks = true; }},
      {"the hexagon search", [](MvForm& f) { f.search = 4; }},
      {"a 1280x720 frame", [](MvForm& f) { f.width = 1280, f.height = 720; }},
      {"a 2:1 ratio", [](MvForm& f) { f.num = 2, f.den = 1; }},
  };
  const double base = MvSecondsPerSourceFrame(heavy, 0);
  ASSERT_GT(base, 0);
  for (const Case& c : cases) {
    MvForm light = heavy;
    c.change(light);
    // In the 32-bit engine the sub-pixel planes cost a few per cent at most, which the fit may give to the
    // other terms of the frame's area: pel 1 must only never cost more.
    if (light.pel != heavy.pel) EXPECT_LE(MvSecondsPerSourceFrame(light, 0), base) << c.what;
    else EXPECT_LT(MvSecondsPerSourceFrame(light, 0), base) << c.what;
  }
  MvForm refined = heavy;
  refined.block = 16;
  MvForm plain = refined;
  refined.recalc = true;
  EXPECT_GT(MvSecondsPerSourceFrame(refined, 0), MvSecondsPerSourceFrame(plain, 0));
  // A profile that asks for refining on blocks of 8 does not refine; on the larger blocks of a lighter
  // form it does, as the generator writes it, and the model counts it.
  MvForm small = MvFormOf(Keys("ZirFlow2_Std", "23", "8", "2", "3", "true"), 720, 576, 5, 2);
  EXPECT_FALSE(Refines(small));
  MvLighter larger;
  larger.block = 16;
  const MvForm lighter = WithLighter(small, larger);
  EXPECT_TRUE(Refines(lighter));
  MvForm unrefined = lighter;
  unrefined.recalc = false;
  EXPECT_GT(MvSecondsPerSourceFrame(lighter, 0), MvSecondsPerSourceFrame(unrefined, 0));
}

TEST(MvCost, TheRateScalesWithTheMarkAndPrefetchCountsOnlyTheProcessorsThereAre) {
  const MvForm f = MvFormOf(Keys("ZirFlow2_Std", "2", "16", "2"), 1280, 720, 5, 2);
  const double here = MvExpectedOutputRate(f, {kMvCostReferenceMark, 1, 2});
  EXPECT_NEAR(MvExpectedOutputRate(f, {kMvCostReferenceMark / 2, 1, 2}), here / 2, here * 1e-9);
  EXPECT_NEAR(MvExpectedOutputRate(f, {kMvCostReferenceMark * 3, 1, 2}), here * 3, here * 1e-9);
  const double two = MvExpectedOutputRate(f, {kMvCostReferenceMark, 2, 2});
  EXPECT_GT(two, here * 1.2);
  EXPECT_LT(two, here * 2.0);
  // Eight engine threads on two processors do no more than two.
  EXPECT_DOUBLE_EQ(MvExpectedOutputRate(f, {kMvCostReferenceMark, 8, 2}), two);
  EXPECT_DOUBLE_EQ(MvExpectedOutputRate(f, {kMvCostReferenceMark, 1, 8}), here);
}

TEST(MvCost, TheFormsOwnStepsComeInTheOrderAViewerMindsLeast) {
  auto names = [](const MvForm& f) {
    std::string out;
    for (const MvLighter& l : MvFormSteps(f)) out += "[" + DescribeMvLighter(l) + "]";
    return out;
  };
  EXPECT_EQ(names(MvFormOf(Keys("ZirFlow2_Std", "23", "8", "2"), 1920, 1080, 5, 2)),
            "[blocks 16][blocks 32][blocks 32, pel 1][blocks 32, pel 1, MBlockFps]");
  EXPECT_EQ(names(MvFormOf(Keys("ZirFlow2_Std", "2", "32", "1"), 1920, 1080, 5, 2)), "[MBlockFps]");
  // A frame that holds four blocks of 16 but not of 32 each way.
  EXPECT_EQ(names(MvFormOf(Keys("ZirFlow2_Std", "2", "8", "2"), 100, 72, 5, 2)), "[blocks 16][blocks 16, pel 1][blocks 16, pel 1, MBlockFps]");
  EXPECT_EQ(names(MvFormOf(Keys("ZirFlow2_ByBlock", "1", "32", "1"), 1920, 1080, 5, 2)), "");
}

// The shipped MVAll values.
LightChoices Shipped() {
  return {{"NO_PARAM", "0", "75", "50", "w1280", "w1920", "h720", "h1080", "MON100", "MON75"},
          {"1", "2:1", "3:2", "5:2", "5:4", "MON", "MON:2"}};
}

RealTimeInput Machine(int mark, int threads = 1) {
  RealTimeInput rt;
  rt.keys = Keys("ZirFlow2_Std", "23", "8", "2", "3");
  rt.runner = {mark, threads, 2};
  return rt;
}

// For a range of machines, from far faster to far slower than the one the model was fitted on: the work
// chosen reaches the margin when anything does, and it is the first in the order that does (one step
// fewer would fall short). The ratios here stop short of 1:1, so that the slowest machines find nothing.
TEST(RealTimeWork, TheFirstWorkInTheOrderThatKeepsTheRateIsChosen) {
  const ProfileChoiceInput in = Video(1920, 1080, 24000.0 / 1001);
  const ProfileChoiceSettings s;
  const LightSetting own{"NO_PARAM", "MON"};
  LightChoices choices = Shipped();
  choices.ratio.erase(choices.ratio.begin());  // no "1"
  int sawFormOnly = 0, sawSmaller = 0, sawLowerRatio = 0, sawNone = 0, sawUnreached = 0;
  for (int mark = 100; mark <= 400000; mark = mark * 5 / 4) {
    for (int threads : {1, 2}) {
      const RealTimeInput rt = Machine(mark, threads);
      const RealTimeChoice c = ChooseRealTimeWork(rt, choices, own, in, s);
      const std::string what = "mark " + std::to_string(mark) + ", threads " + std::to_string(threads);
      EXPECT_NEAR(c.before, MvExpectedOutputRate(RealTimeForm(rt, own, {}, in, s), rt.runner), 1e-9) << what;
      if (c.steps == 0) {
        ++sawNone;
        EXPECT_GE(c.before, c.needed) << what;
        EXPECT_EQ(c.setting, own) << what;
        continue;
      }
      EXPECT_LT(c.before, 60000.0 / 1001 * kRealTimeMargin) << what;
      EXPECT_NEAR(c.needed, ApplyConversion(c.setting.exMulti, in, s).Fres * kRealTimeMargin, 1e-9) << what;
      if (!c.reached) {
        ++sawUnreached;
        EXPECT_LT(c.expected, c.needed) << what;
        EXPECT_FALSE(NextLighter(choices, c.setting, in, s)) << what << ": the lightest work is taken";
        continue;
      }
      EXPECT_GE(c.expected, c.needed) << what;
      if (c.setting == own) ++sawFormOnly;
      else if (c.setting.exMulti == own.exMulti) ++sawSmaller;
      else ++sawLowerRatio;
      // One step fewer falls short.
      if (c.setting == own) {
        const auto steps = MvFormSteps(RealTimeForm(rt, own, {}, in, s));
        ASSERT_LE(static_cast<size_t>(c.steps), steps.size()) << what;
        EXPECT_EQ(c.lighter, steps[c.steps - 1]) << what;
        if (c.steps > 1) {
          EXPECT_LT(MvExpectedOutputRate(RealTimeForm(rt, own, steps[c.steps - 2], in, s), rt.runner), c.needed) << what;
        }
      } else {
        // The form's own steps were all taken before the frame or the ratio gave way.
        EXPECT_EQ(c.lighter, MvFormSteps(RealTimeForm(rt, own, {}, in, s)).back()) << what;
      }
    }
  }
  // The range covers every outcome.
  EXPECT_GT(sawNone, 0);
  EXPECT_GT(sawFormOnly, 0);
  EXPECT_GT(sawSmaller, 0);
  EXPECT_GT(sawLowerRatio, 0);
  EXPECT_GT(sawUnreached, 0);
}

TEST(RealTimeWork, AFastMachineKeepsTheProfileAndAPassThroughCostsNothing) {
  const ProfileChoiceSettings s;
  const RealTimeChoice fast = ChooseRealTimeWork(Machine(kMvCostReferenceMark * 1000), Shipped(), {"NO_PARAM", "MON"},
                                                 Video(1920, 1080, 24000.0 / 1001), s);
  EXPECT_EQ(fast.steps, 0);
  EXPECT_FALSE(fast.lighter.Any());
  EXPECT_TRUE(fast.reached);
  // A 60 fps video on a 60 Hz display plays as it is, however slow the machine.
  const RealTimeChoice same =
      ChooseRealTimeWork(Machine(1), Shipped(), {"NO_PARAM", "MON"}, Video(1920, 1080, 60), s);
  EXPECT_EQ(same.steps, 0);
}

TEST(RealTimeWork, DroppingEveryOtherFrameDoublesTheRatioAndLightensTheWork) {
  const ProfileChoiceInput in = Video(1280, 720, 24000.0 / 1001);
  RealTimeInput rt = Machine(kMvCostReferenceMark);
  const MvForm plain = RealTimeForm(rt, {"NO_PARAM", "MON"}, {}, in, ProfileChoiceSettings{});
  rt.dropEven = true;
  const MvForm dropped = RealTimeForm(rt, {"NO_PARAM", "MON"}, {}, in, ProfileChoiceSettings{});
  EXPECT_EQ(plain.num, 5);
  EXPECT_EQ(plain.den, 2);
  EXPECT_EQ(dropped.num, 5);  // 5:2 on half the frames: 5:1
  EXPECT_EQ(dropped.den, 1);
  EXPECT_GT(MvExpectedOutputRate(dropped, rt.runner), MvExpectedOutputRate(plain, rt.runner));
}

}  // namespace
}  // namespace zir
