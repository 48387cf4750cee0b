/*
 * Tests the profile choice from profile names to applied values. It covers ProfileRate,
 * ChooseProfile, the ExMulti conversion and its MON rule, the rounding of the output rate, the
 * ExDwnResize sizes, CurrentProfile over a memory file system, and reading ProfileChoiceSettings
 * from the settings cascade. ChooseProfile compares the width times height times rate of each
 * profile name with the video's, after a rate filter when FPSPriority is 1. ApplyConversion and
 * ApplyOutputSize turn a profile's ExMulti and ExDwnResize into a ratio with its Fres and a frame
 * size.
 */
#include "profiles/profile_choice.h"

#include <gtest/gtest.h>

#include "app/settings.h"
#include "platform/memory_filesystem.h"
#include "profiles/tests/choice_input.h"

namespace zir {
namespace {

// Only the two fields the choice cases vary are set; the rest keep their defaults.
ProfileChoiceSettings Choice(int upFind, int fpsPriority) {
  ProfileChoiceSettings s;
  s.UPFindMethodProf = upFind;
  s.FPSPriority = fpsPriority;
  return s;
}

TEST(ProfileChoice, ProfileRateIsWidthTimesHeightTimesRate) {
  // 1280 times 720 times 25 is 23,040,000, and a name that does not parse gives 0.
  EXPECT_DOUBLE_EQ(ProfileRate("1280x720@25"), 23040000);
  EXPECT_DOUBLE_EQ(ProfileRate("1280x720@23.976"), 1280 * 720 * 23.976);
  EXPECT_DOUBLE_EQ(ProfileRate("garbage"), 0);
}

TEST(ProfileChoice, Cases) {
  using V = std::vector<std::string>;
  struct Case {
    const char* what;
    V profiles;
    ProfileChoiceInput in;
    int upFind, fpsPriority;
    const char* chosen;
  };
  ProfileChoiceInput stereo = Video(1280, 720, 25);
  // stereoMode 2 doubles the video's figure to 46,080,000. That is 5,760,000 from the 1920x1080
  // profile and 23,040,000 from the 1280x720 one, so the larger profile is nearest.
  stereo.stereoMode = 2;
  ProfileChoiceInput faster = Video(1280, 720, 29.97);
  faster.speedFactor = 25 / 29.97;  // the rate filter looks at the decoded rate, not the played one
  const Case cases[] = {
      // 22,096,281.6 / 1.01 lies below 23,040,000: the smallest profile at or above the video.
      {"at or above", V{"1280x720@25", "1920x1080@25"}, Video(1280, 720, 23.976), 1, 0, "1280x720@25"},
      {"nearest", V{"1920x1080@25", "1280x720@25"}, Video(1280, 720, 23.976), 0, 0, "1280x720@25"},
      {"above beats a nearer one below", V{"1280x720@23.976", "1920x1080@25"}, Video(1440, 720, 25), 1, 0,
       "1920x1080@25"},
      {"nearest below when none above", V{"720x576@25", "1280x720@25"}, Video(1920, 1080, 25), 1, 0,
       "1280x720@25"},
      {"nearest ignores the rate", V{"1280x720@25", "1920x1080@29.97"}, Video(1280, 720, 29.97), 0, 0,
       "1280x720@25"},
      {"same rate first", V{"1280x720@25", "1920x1080@29.97"}, Video(1280, 720, 29.97), 0, 1, "1920x1080@29.97"},
      {"near rate in pass 2", V{"1280x720@25", "1920x1080@30.5"}, Video(1280, 720, 29.97), 0, 1,
       "1920x1080@30.5"},
      {"no near rate: all profiles", V{"1280x720@23.976", "1920x1080@50"}, Video(1280, 720, 25), 0, 1,
       "1280x720@23.976"},
      {"no near rate, at or above", V{"1280x720@23.976", "1920x1080@50"}, Video(1280, 720, 25), 1, 1,
       "1920x1080@50"},
      {"rate filter without speed factor", V{"1280x720@25", "1920x1080@29.97"}, faster, 0, 1, "1920x1080@29.97"},
      {"tie keeps the first (nearest)", V{"1280x720@25", "720x1280@25"}, Video(1280, 720, 24), 0, 0,
       "1280x720@25"},
      {"tie keeps the last (at or above)", V{"1280x720@25", "720x1280@25"}, Video(1280, 720, 24), 1, 0,
       "720x1280@25"},
      {"tie below keeps the last", V{"1280x720@25", "720x1280@25"}, Video(1920, 1080, 25), 1, 0, "720x1280@25"},
      {"stereo doubles the target", V{"1280x720@25", "1920x1080@25"}, stereo, 0, 0, "1920x1080@25"},
      {"not stereo", V{"1280x720@25", "1920x1080@25"}, Video(1280, 720, 25), 0, 0, "1280x720@25"},
      {"odd names are profiles too", V{"readme", "1280x720@25"}, Video(1280, 720, 25), 0, 0, "1280x720@25"},
      {"no profiles", V{}, Video(1280, 720, 25), 0, 0, ""},
      {"no profiles, rate first", V{}, Video(1280, 720, 25), 1, 1, ""},
      {"UPFindMethodProf 2 finds nothing", V{"1280x720@25"}, Video(1280, 720, 25), 2, 0, ""},
      {"FPSPriority 2 counts as 0", V{"1280x720@25", "1920x1080@29.97"}, Video(1280, 720, 29.97), 0, 2,
       "1280x720@25"},
  };
  // UPFindMethodProf 0 takes the nearest figure. 1 takes the smallest at or above the video, or
  // else the nearest below. 2 takes nothing. FPSPriority 1 first keeps the profiles of the same
  // rate, then those of a near rate, then all of them.
  for (const Case& c : cases)
    EXPECT_EQ(ChooseProfile(c.profiles, c.in, Choice(c.upFind, c.fpsPriority)), c.chosen) << c.what;
}

TEST(ProfileChoice, ConversionRatios) {
  struct Case {
    const char* exMulti;
    double fps;
    int num, den;
    const char* frameorder;
    double fres;
    bool mon;
  };
  // ExMulti is num[:den[:frameorder]]. A missing den is 1, the frame order is trimmed, and
  // everything after the second colon is kept. MON picks the ratio that lands the output on the
  // refresh rate, and MON:n aims at the refresh rate divided by n: 23.976 times 5:4 gives 29.97.
  const Case cases[] = {
      {"1", 25, 1, 1, "", 25, false},
      {"2", 25, 2, 1, "", 50, false},
      {"2:1", 25, 2, 1, "", 50, false},
      {"5:2:x", 23.976, 5, 2, "x", 59.94, false},
      {"5:2: TFF ", 23.976, 5, 2, "TFF", 59.94, false},
      {"5::x:y", 24, 5, 1, "x:y", 120, false},
      {"MON", 23.976, 5, 2, "", 59.94, true},           // window (-0.606, 0.594): d = 2 errs by 0.06
      {"MON:2", 23.976, 5, 4, "", 29.97, true},         // half the refresh rate
      {"MON:1:bff", 23.976, 5, 2, "bff", 59.94, true},
      {"MON", 25, 12, 5, "", 60, true},                 // d = 5 hits 60 exactly
      {"MON", 50, 6, 5, "", 60, true},
      {"MON", 59.94, 1, 1, "", 59.94, true},            // divided by 85%, 59.94 is above 60 Hz: no conversion
      {"MON:0", 23.976, 5, 2, "", 59.94, true},         // a divider below 1 does not divide
  };
  for (const Case& c : cases) {
    RateConversion r = ApplyConversion(c.exMulti, Video(1920, 1080, c.fps), ProfileChoiceSettings());
    EXPECT_EQ(r.num, c.num) << c.exMulti << " " << c.fps;
    EXPECT_EQ(r.den, c.den) << c.exMulti << " " << c.fps;
    EXPECT_EQ(r.frameorder, c.frameorder) << c.exMulti;
    EXPECT_DOUBLE_EQ(r.Fres, c.fres) << c.exMulti << " " << c.fps;
    EXPECT_EQ(r.monitorRateMode, c.mon) << c.exMulti;
    EXPECT_FALSE(r.malformed) << c.exMulti;
  }
}

TEST(ProfileChoice, MalformedRatiosPlayOneToOne) {
  // Empty text, a non-number, a zero, a zero den, a negative num, and a num past the int range all
  // play 1:1. They set the malformed flag and keep Fres at the video rate.
  for (const char* v : {"", "abc", "0", "3:0", "-2:1", "99999999999:1"}) {
    RateConversion r = ApplyConversion(v, Video(1920, 1080, 25), ProfileChoiceSettings());
    EXPECT_EQ(r.num, 1) << v;
    EXPECT_EQ(r.den, 1) << v;
    EXPECT_TRUE(r.malformed) << v;
    EXPECT_DOUBLE_EQ(r.Fres, 25) << v;
  }
}

TEST(ProfileChoice, MonitorRuleVariants) {
  struct Case {
    const char* what;
    double fps, refresh;
    bool doubling, changed, reclock, noJerks;
    int stop;
    int num, den;
  };
  // Each case changes one input from the defaults, and ReClock's limits are 5 % each way. Stop 50
  // allows at most 30 fps on 60 Hz, so 35 stays 1:1. With doubling, 35 times 2 is 70, above 60.
  // ReClock's 62.5 lies within 57 to 63. The no-jerks ratio 498:199 gives about 60.0002, within
  // 0.0005 Hz.
  const Case cases[] = {
      {"stop percentage 100 lets 59.94 through", 59.94, 60, false, false, false, false, 100, 1, 1},
      {"stop percentage 50 stops 35 fps", 35, 60, false, false, false, false, 50, 1, 1},
      {"stop percentage 0 never converts", 23.976, 60, false, false, false, false, 0, 1, 1},
      {"doubling: twice the rate above refresh", 35, 60, true, false, false, false, 85, 1, 1},
      {"doubling, rate changed: double", 23.976, 60, true, true, false, false, 85, 2, 1},
      {"doubling, rate changed, twice above", 35, 60, true, true, false, false, 85, 1, 1},
      {"doubling below: the ratio search", 23.976, 60, true, false, false, false, 85, 5, 2},
      {"ReClock 5%: 25 fps goes to 62.5", 25, 60, false, false, true, false, 85, 5, 2},
      {"no jerks: within 0.0005 Hz", 23.976, 60, false, false, false, true, 85, 498, 199},
      {"unknown refresh rate", 23.976, 0, false, false, false, false, 85, 1, 1},
      {"unknown frame rate", 0, 60, false, false, false, false, 85, 1, 1},
  };
  for (const Case& c : cases) {
    ProfileChoiceInput in = Video(1920, 1080, c.fps);
    in.MonFreqD3D = c.refresh;
    in.frameRateChanged = c.changed;
    in.reclockInUse = c.reclock;
    in.reclockSpeedUp = 5;
    in.reclockSlowDown = 5;
    ProfileChoiceSettings s;
    s.EFrameDoubling = c.doubling;
    s.NoJerksWithoutReClock = c.noJerks;
    s.StopSmoothIfFramerateMoreThan = c.stop;
    RateConversion r = ApplyConversion("MON", in, s);
    EXPECT_EQ(r.num, c.num) << c.what;
    EXPECT_EQ(r.den, c.den) << c.what;
  }
}

TEST(ProfileChoice, OutputRateHasThreeDecimalsRoundedHalfToEven) {
  struct Case { double rate; int num, den; double fres; };
  const Case cases[] = {
      {24, 1, 7, 3.429}, {25, 2, 3, 16.667}, {23.976, 5, 2, 59.94}, {29.97, 2, 1, 59.94},
      {1.0015, 1, 1, 1.002}, {1.0025, 1, 1, 1.002}, {23.976, 1001, 1000, 24}, {25, 1, 0, 25},
  };
  // Fres is rate times num over den, rounded to three decimals with halves to even. 24/7 = 3.4286
  // gives 3.429, both 1.0015 and 1.0025 give 1.002, and 23.976 times 1.001 = 23.999976 gives 24. A
  // zero den leaves the rate as it is.
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(OutputFrameRate(c.rate, c.num, c.den), c.fres) << c.rate << " " << c.num << "/" << c.den;
  // The played rate counts: speed factor times frame rate.
  ProfileChoiceInput in = Video(1920, 1080, 25);
  in.speedFactor = 1.04;
  // 25 times 1.04 is 26 played, and doubling gives 52.
  EXPECT_DOUBLE_EQ(ApplyConversion("2:1", in, ProfileChoiceSettings()).Fres, 52);
}

TEST(ProfileChoice, OutputSizes) {
  struct Case {
    const char* value;
    int w, h;
    bool upsize;
    double exAspect, newAspect;
    int resW, resH;
  };
  // The value is one of NO_PARAM (the cropped size), 0, wN or hN (one side fixed, the other in
  // proportion), a percentage, or MON with an optional percentage fitting the frame to the
  // 1920x1080 screen. Without AllowUpsize the source is not enlarged, and with default settings
  // the computed sides land on multiples of 8. For example, 3840x1634 at 2.35 fits to 1920 wide,
  // and 1920/2.35 = 817 becomes 816.
  const Case cases[] = {
      {"NO_PARAM", 1912, 1080, false, 0, 0, 1912, 1080},  // the cropped size, no magnet
      {"0", 1912, 1080, false, 0, 0, 1920, 1080},         // within the magnet margins
      {"0", 1280, 720, false, 0, 0, 1280, 720},
      {"w1280", 1920, 800, false, 0, 0, 1280, 536},       // height 533.3 / 8 = 66.7 -> 67 * 8
      {"w1920", 1280, 720, false, 0, 0, 1280, 720},       // no enlarging
      {"w1920", 1280, 720, true, 0, 0, 1920, 1080},
      {"h720", 1920, 1080, false, 0, 0, 1280, 720},
      {"h1080", 1280, 720, false, 0, 0, 1280, 720},
      {"50", 1920, 1080, false, 0, 0, 960, 544},
      {"75", 1280, 720, false, 0, 0, 960, 544},           // 540 / 8 = 67.5 -> 68 (halves to even)
      {"MON", 3840, 2160, false, 1.778, 1.778, 1920, 1080},
      {"MON100", 3840, 2160, false, 1.778, 1.778, 1920, 1080},
      {"MON0", 3840, 2160, false, 1.778, 1.778, 1920, 1080},
      {"MON150", 3840, 2160, false, 1.778, 1.778, 1920, 1080},
      {"MON50", 3840, 2160, false, 1.778, 1.778, 960, 544},
      {"MON", 3840, 1634, false, 2.35, 1.778, 1920, 816},  // wider than the screen: width-bound
      {"MON", 1280, 720, false, 1.778, 1.778, 1280, 720},
      {"MON", 1280, 720, true, 1.778, 1.778, 1920, 1080},
      {"abc", 1280, 720, false, 0, 0, 1280, 720},         // no number: no change instead of 0 x 0
      {"w0", 1280, 720, false, 0, 0, 1280, 720},
      {"w-5", 1280, 720, false, 0, 0, 1280, 720},
      {"1", 320, 240, false, 0, 0, 8, 8},                 // never below one multiple
  };
  for (const Case& c : cases) {
    ProfileChoiceInput in = Video(c.w, c.h, 25);
    in.ExAspect = c.exAspect;
    in.NewAspect = c.newAspect;
    ProfileChoiceSettings s;
    s.AllowUpsize = c.upsize;
    OutputSize o = ApplyOutputSize(c.value, in, s);
    EXPECT_EQ(o.ResWidth, c.resW) << c.value << " " << c.w << "x" << c.h;
    EXPECT_EQ(o.ResHeight, c.resH) << c.value << " " << c.w << "x" << c.h;
  }
}

TEST(ProfileChoice, OutputSizeEdges) {
  ProfileChoiceSettings s;
  s.CropMultipleOf = 1;  // counts as 2
  ProfileChoiceInput in = Video(1920, 1080, 25);
  OutputSize o = ApplyOutputSize("w1279", in, s);
  // 1279 of 1920 scales the height to 719.4, and 719.4 / 2 = 359.7 rounds to 360, giving 720.
  EXPECT_EQ(o.ResWidth, 1280);  // from 639.5 to 640 (halves to even)
  EXPECT_EQ(o.ResHeight, 720);
  // Unknown monitor or frame: nothing to divide by, the size stays.
  in.MonWidth = in.MonHeight = 0;
  o = ApplyOutputSize("MON", in, ProfileChoiceSettings());
  EXPECT_EQ(o.ResWidth, 1920);
  EXPECT_EQ(o.ResHeight, 1080);
  o = ApplyOutputSize("w1280", Video(0, 0, 25), ProfileChoiceSettings());
  // A 0x0 frame stays 0x0 under any size value.
  EXPECT_EQ(o.ResWidth, 0);
  EXPECT_EQ(o.ResHeight, 0);
}

class CurrentProfileTest : public ::testing::Test {
 protected:
  // Profile files are named after the profile they describe and are read from this folder.
  const std::string dir = "C:\\Data\\Profiles\\";
  MemoryFileSystem fs;
};

TEST_F(CurrentProfileTest, PrepareChoosesAndAppliesTheProfile) {
  fs.AddFile(dir + "1280x720@23.976", "[main]\r\nExMethod=a\r\nExMulti=5:2:tff\r\nExDwnResize=w960\r\n");
  fs.AddFile(dir + "1920x1080@23.976", "[main]\r\nExMethod=a\r\nExMulti=2:1\r\n");
  CurrentProfile current(fs, dir);
  EXPECT_EQ(current.File(), nullptr);
  // Prepare chooses the profile, opens its file and applies it: 5:2:tff on 23.976 gives 59.94, and
  // w960 gives 960 wide with the height 540 rounded to 544.
  ProfileChoiceResult r = current.Prepare(Video(1280, 720, 23.976), ProfileChoiceSettings());
  EXPECT_EQ(r.OptProfile, "1280x720@23.976");
  EXPECT_EQ(r.conversion.num, 5);
  EXPECT_EQ(r.conversion.den, 2);
  EXPECT_EQ(r.conversion.frameorder, "tff");
  EXPECT_DOUBLE_EQ(r.conversion.Fres, 59.94);
  EXPECT_EQ(r.size.ResWidth, 960);
  EXPECT_EQ(r.size.ResHeight, 544);  // 540 / 8 = 67.5 -> 68
  ASSERT_NE(current.File(), nullptr);
  EXPECT_EQ(current.File()->ReadString("main", "ExMulti", ""), "5:2:tff");

  // A profile without ExDwnResize keeps the cropped size for the steps that read it.
  r = current.Prepare(Video(1920, 1080, 23.976), ProfileChoiceSettings());
  EXPECT_EQ(r.OptProfile, "1920x1080@23.976");
  EXPECT_EQ(r.size.ResWidth, 1920);
  EXPECT_EQ(r.size.ResHeight, 1080);
}

TEST_F(CurrentProfileTest, NoProfileMeansOneToOneAndTheCroppedSize) {
  fs.AddDir(dir);
  CurrentProfile current(fs, dir);
  // Without profile files the conversion is 1:1 with Fres at the video rate, the size is the
  // cropped 1440x1072, and File() stays null.
  ProfileChoiceResult r = current.Prepare(Video(1440, 1072, 25), ProfileChoiceSettings());
  EXPECT_EQ(r.OptProfile, "");
  EXPECT_EQ(r.conversion.num, 1);
  EXPECT_EQ(r.conversion.den, 1);
  EXPECT_DOUBLE_EQ(r.conversion.Fres, 25);
  EXPECT_EQ(r.size.ResWidth, 1440);
  EXPECT_EQ(r.size.ResHeight, 1072);
  EXPECT_EQ(current.File(), nullptr);
}

TEST_F(CurrentProfileTest, NameBeforeAnyChoiceComesFromTheMediaParameterFile) {
  fs.AddFile("C:\\Data\\Settings\\MediaInfo.ini", "[main]\r\nFPS=25\r\nOptProfile=1280x720@25\r\n");
  fs.AddFile(dir + "1920x1080@25", "[main]\r\nExMethod=a\r\n");
  CurrentProfile current(fs, dir);
  // Before any choice, the name is OptProfile from MediaInfo.ini. After Choose it is the chosen
  // profile, even though that file still names another.
  EXPECT_EQ(current.NameOrLast("C:\\Data\\Settings\\MediaInfo.ini"), "1280x720@25");
  current.Choose(Video(1920, 1080, 25), ProfileChoiceSettings());
  EXPECT_EQ(current.NameOrLast("C:\\Data\\Settings\\MediaInfo.ini"), "1920x1080@25");
}

TEST(ProfileChoiceSettingsTest, ReadThroughTheCascade) {
  MemoryFileSystem fs;
  fs.AddFile("C:\\S\\settings.ini", "[main]\r\nCropMultipleOf=16\r\n");
  fs.AddFile("C:\\S\\ZIRMgr.ini",
             "[main]\r\nUPFindMethodProf=1\r\nFPSPriority=1\r\nAllowUpsize=1\r\nEFrameDoubling=1\r\n");
  fs.AddFile("C:\\S\\default.ini", "[main]\r\nDisplayMagnetMargins=4\r\nNoJerksWithoutReClock=1\r\n");
  SettingsFiles files(fs);
  files.Open("C:\\S\\settings.ini", "C:\\S", "ZIRMgr");
  GlobalSettings g;
  // StopSmoothIfFramerateMoreThan comes from GlobalSettings, not from the files.
  g.stopSmoothIfFramerateMoreThan = 90;
  // Each key is found in whichever of settings.ini, ZIRMgr.ini or default.ini holds it.
  ProfileChoiceSettings s = ReadProfileChoiceSettings(files, g);
  EXPECT_EQ(s.UPFindMethodProf, 1);
  EXPECT_EQ(s.FPSPriority, 1);
  EXPECT_TRUE(s.AllowUpsize);
  EXPECT_EQ(s.CropMultipleOf, 16);
  EXPECT_EQ(s.DisplayMagnetMargins, 4);
  EXPECT_TRUE(s.NoJerksWithoutReClock);
  EXPECT_EQ(s.StopSmoothIfFramerateMoreThan, 90);
  EXPECT_TRUE(s.EFrameDoubling);
}

}  // namespace
}  // namespace zir
