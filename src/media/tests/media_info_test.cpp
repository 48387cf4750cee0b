/*
 * Checks how a MediaInfo record becomes the [main] text that the scripts read. FormatMediaDouble
 * renders each number, and SetMediaFile splits a path into folder and name. MediaInfoText lays the
 * keys out in a fixed order joined by CR LF, and WriteMediaInfoFile converts that text to the ANSI
 * code page and replaces the file. Sample builds one filled record, and most tests vary a single
 * field of it. The write tests also check the AutoCropState passed in, and check that a value
 * holding a line break makes the write fail with the old content left as it was.
 */
#include "media/media_info.h"

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "common/ini_file.h"
#include "common/outside_text.h"
#include "common/text.h"
#include "platform/memory_filesystem.h"

namespace zir {
namespace {

TEST(MediaDouble, FifteenSignificantDigitsWithoutTrailingZerosOrExponent) {
  struct Case { double v; const char* text; } cases[] = {
      {25, "25"}, {23.976, "23.976"}, {0, "0"}, {-0.0, "0"}, {-0.5, "-0.5"}, {1, "1"},
      {59.94, "59.94"}, {1.0 / 3, "0.333333333333333"}, {2.0 / 3, "0.666666666666667"},
      {1e-5, "0.00001"}, {1234567, "1234567"}, {1e20, "100000000000000000000"},
      {119.88, "119.88"}, {0.1 + 0.2, "0.3"}, {1.7777777777777777, "1.77777777777778"},
  };
  // Streaming the value makes a failing case name its input.
  for (const Case& c : cases) EXPECT_EQ(FormatMediaDouble(c.v), c.text) << c.v;
}

// The folder loses its trailing backslash unless it is a bare drive root, and an empty path
// empties both parts; non-ASCII folder names split the same way.
TEST(MediaFile, FolderWithoutTrailingBackslashButADriveRootKeepsIt) {
  MediaInfo m;
  SetMediaFile(m, "C:\\Видео\\Фильмы\\clip.mkv");
  EXPECT_EQ(m.filePath, "C:\\Видео\\Фильмы");
  EXPECT_EQ(m.fileName, "clip.mkv");
  SetMediaFile(m, "D:\\clip.avi");
  EXPECT_EQ(m.filePath, "D:\\");
  EXPECT_EQ(m.fileName, "clip.avi");
  SetMediaFile(m, "");
  EXPECT_EQ(m.filePath, "");
  EXPECT_EQ(m.fileName, "");
}

// A 1280x720 record with every numeric key set, so each test changes only the field it is about;
// ExAspect carries more digits than the file keeps, so the rounding shows.
MediaInfo Sample() {
  MediaInfo m;
  SetMediaFile(m, "C:\\Video\\sample.mkv");
  m.Xish = 1280;
  m.Yish = 720;
  m.CBHWidth = 1280;
  m.CBHHeight = 720;
  m.ResWidth = 1280;
  m.ResHeight = 720;
  m.WithZuvadavovadWidth = 1280;
  m.WithZuvadavovadHeight = 720;
  m.FPS = 23.976;
  m.num = 5;
  m.den = 2;
  m.frameorder = "0";
  m.Fres = 59.94;
  m.ExAspect = 1.7777777777777777;
  m.NewAspect = 0;
  m.MonWidth = 1920;
  m.MonHeight = 1080;
  m.MonFreq = 60;
  m.MonFreqD3D = 59.94;
  m.LightsZoom = 1;
  return m;
}

// Twenty-six lines counting [main]: AutoCrop and CropParams are written even when empty, the third
// argument becomes OptProfile, and no CR LF follows LightsZoom.
TEST(MediaInfoFile, TheTwentySixLinesInOrderJoinedByCrLfWithNoneAfterTheLast) {
  EXPECT_EQ(MediaInfoText(Sample(), "", "1280x720x24"),
            "[main]\r\nFileName=sample.mkv\r\nFilePath=C:\\Video\r\nXish=1280\r\nYish=720\r\nAutoCrop=\r\n"
            "CropParams=\r\nCBHWidth=1280\r\nCBHHeight=720\r\nResWidth=1280\r\nResHeight=720\r\n"
            "WithZuvadavovadWidth=1280\r\nWithZuvadavovadHeight=720\r\nFPS=23.976\r\nnum=5\r\nden=2\r\n"
            "frameorder=0\r\nFres=59.94\r\nExAspect=1.77777777777778\r\nNewAspect=0\r\nMonWidth=1920\r\n"
            "MonHeight=1080\r\nMonFreq=60\r\nMonFreqD3D=59.94\r\nOptProfile=1280x720x24\r\nLightsZoom=1");
}

// MvBlockSize and MvPel appear only when non-zero, and MvByBlock only when true, always between
// OptProfile and LightsZoom, so LightsZoom stays the last line.
TEST(MediaInfoFile, ALighterMvToolsFormGoesBeforeTheLastLineAndOnlyTheChosenParts) {
  struct Case {
    int block, pel;
    bool byBlock;
    const char* lines;  // between OptProfile and LightsZoom
  };
  const Case cases[] = {
      {0, 0, false, ""},
      {32, 0, false, "MvBlockSize=32\r\n"},
      {0, 1, false, "MvPel=1\r\n"},
      {32, 1, true, "MvBlockSize=32\r\nMvPel=1\r\nMvByBlock=1\r\n"},
  };
  for (const Case& c : cases) {
    MediaInfo m = Sample();
    m.MvBlockSize = c.block;
    m.MvPel = c.pel;
    m.MvByBlock = c.byBlock;
    const std::string text = MediaInfoText(m, "", "P");
    EXPECT_NE(text.find(std::string("\r\nOptProfile=P\r\n") + c.lines + "LightsZoom=1"), std::string::npos) << text;
    // The last 12 characters are exactly LightsZoom=1, so the text ends on that key with no line
    // break after it.
    EXPECT_TRUE(text.size() > 12 && text.substr(text.size() - 12) == "LightsZoom=1") << text;
  }
}

// A default MediaInfo still yields every key: a negative integer keeps its sign and an empty
// string leaves nothing after the =.
TEST(MediaInfoFile, NegativeIntegersAndEmptyStrings) {
  MediaInfo m;
  m.Xish = -4;
  std::string text = MediaInfoText(m, "", "");
  EXPECT_NE(text.find("\r\nXish=-4\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nCropParams=\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nOptProfile=\r\n"), std::string::npos);
}

TEST(MediaInfoFile, WrittenInTheAnsiCodePageAndACropStillMeasuredIsDroppedInTheCallersStateToo) {
  // The expected bytes are the same text converted with page 1251, so the file holds MediaInfoText
  // output in that page and nothing else.
  SetAnsiCodePage(1251);
  MemoryFileSystem fs;
  fs.AddDir("C:\\R\\Settings");
  const std::string path = "C:\\R\\Settings\\MediaInfo.ini";
  // Old content longer than the new one checks that the file is replaced whole, with no tail left
  // behind.
  fs.WriteFile(path, "old content that is much longer than nothing");
  MediaInfo m = Sample();
  SetMediaFile(m, "C:\\Видео\\фильм.mkv");
  // A crop still measuring is written as an empty AutoCrop and is reset in the caller's own state.
  AutoCropState autoCrop = AutoCropState::Measuring(5);
  ASSERT_TRUE(WriteMediaInfoFile(fs, path, m, autoCrop, "P"));
  EXPECT_EQ(autoCrop, AutoCropState());
  std::string bytes;
  ASSERT_TRUE(fs.ReadFile(path, bytes));
  EXPECT_EQ(bytes, Utf8ToAnsi(MediaInfoText(m, "", "P"), 1251));
  EXPECT_NE(bytes.find("FileName=\xF4\xE8\xEB\xFC\xEC.mkv\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\r\nAutoCrop=\r\n"), std::string::npos);
  EXPECT_EQ(bytes.back(), '1');  // LightsZoom=1, no line end

  // A found crop is left untouched in the caller's state.
  AutoCropState kept = AutoCropState::Found("8:8:8:8");
  WriteMediaInfoFile(fs, path, m, kept, "P");
  EXPECT_EQ(kept, AutoCropState::Found("8:8:8:8"));
}

// Each reported path carries CR, LF, a key name, a quote or characters outside the code page into
// FileName or FilePath. The text must keep its line count and hold each key once, keep its own
// OptProfile, num and den, and give back the stored names through FromTextFileForm.
TEST(MediaInfoFile, AReportedFileNameStaysOnItsLineAndNoKeyIsWrittenTwice) {
  SetAnsiCodePage(1251);
  const std::string lines = MediaInfoText(Sample(), "", "1280x720@25");
  const char* reported[] = {
      "C:\\Videos\\x.mkv\r\nBlankClip()\r\nOptProfile=1920x1080@25\r\n#",
      "C:\\Videos\\x.mkv\r\nnum=100000000",
      "C:\\Videos\\x.mkv\nnum=100000000\rden=1",
      "C:\\Videos\r\nOptProfile=1920x1080@25\r\n\\x.mkv",
      "C:\\Videos\\a\".mkv",
      "C:\\Videos\\😀😀.mkv",
  };
  for (const char* path : reported) {
    SCOPED_TRACE(path);
    MediaInfo m = Sample();
    SetMediaFile(m, path);
    const std::string text = MediaInfoText(m, "", "1280x720@25");
    // Equal line counts show that no CR or LF in a name started a line of its own.
    EXPECT_EQ(SplitLines(text).size(), SplitLines(lines).size()) << text;
    const IniText ini(Utf8ToAnsi(text));
    for (const std::string& key : IniText(Utf8ToAnsi(lines)).Keys("main")) {
      size_t times = 0;
      // Keys are matched without regard to case, so a duplicate in other case is counted too.
      for (const std::string& line : SplitLines(text)) times += StartsWithNoCase(line, key + "=") ? 1 : 0;
      EXPECT_EQ(times, 1u) << key << " in\n" << text;
    }
    EXPECT_EQ(ini.Get("main", "OptProfile"), "1280x720@25");
    EXPECT_EQ(ini.Get("main", "num"), "5");
    EXPECT_EQ(ini.Get("main", "den"), "2");
    EXPECT_EQ(FromTextFileForm(ini.Get("main", "FileName").value_or("")), m.fileName);
    EXPECT_EQ(FromTextFileForm(ini.Get("main", "FilePath").value_or("")), m.filePath);
  }
}

// A CR or LF in CropParams, frameorder, AutoCrop or OptProfile makes the write return false; a
// bare CR or a bare LF is enough.
TEST(MediaInfoFile, ATextValueThatWouldStartALineIsNotPublished) {
  MemoryFileSystem fs;
  fs.AddDir("C:\\R\\Settings");
  const std::string path = "C:\\R\\Settings\\MediaInfo.ini";
  struct Case {
    const char* what;
    std::string cropParams, frameorder, autoCrop, optProfile;
  };
  const Case cases[] = {
      {"CropParams", "0:0:0:0\r\nnum=100000000", "0", "", "1280x720@25"},
      {"frameorder", "", "0\r\nOptProfile=1920x1080@25", "", "1280x720@25"},
      {"AutoCrop", "", "0", "8:8:8:8\nnum=100000000", "1280x720@25"},
      {"OptProfile", "", "0", "", "1280x720@25\r\nOptProfile=1920x1080@25"},
      {"OptProfile", "", "0", "", "1280x720@25\rnum=100000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The old content is rewritten each round, so every case is checked against the same bytes.
    fs.WriteFile(path, "the last video's");
    MediaInfo m = Sample();
    m.CropParams = c.cropParams;
    m.frameorder = c.frameorder;
    AutoCropState autoCrop = c.autoCrop.empty() ? AutoCropState() : AutoCropState::Found(c.autoCrop);
    EXPECT_FALSE(WriteMediaInfoFile(fs, path, m, autoCrop, c.optProfile));
    EXPECT_EQ(fs.Content(path), "the last video's");
  }
  AutoCropState none;
  // A write without line breaks still succeeds on the same path, so each failure came from the
  // value alone.
  EXPECT_TRUE(WriteMediaInfoFile(fs, path, Sample(), none, "1280x720@25"));
}

// A missing file gives an empty name. Once the file is written, ProfileName returns the stored
// OptProfile only when its argument is empty, and Key reads a [main] value back as the written
// text.
TEST(MediaInfoFile, ProfileNameReadBackPrefersTheCurrentChoice) {
  MemoryFileSystem fs;
  fs.AddDir("C:\\R\\Settings");
  const std::string path = "C:\\R\\Settings\\MediaInfo.ini";
  MediaInfoReader missing(fs, path);
  EXPECT_EQ(missing.ProfileName(""), "");
  AutoCropState autoCrop;
  WriteMediaInfoFile(fs, path, Sample(), autoCrop, "1920x1080x24");
  MediaInfoReader reader(fs, path);
  EXPECT_EQ(reader.ProfileName(""), "1920x1080x24");
  EXPECT_EQ(reader.ProfileName("720x576x25"), "720x576x25");
  EXPECT_EQ(reader.Key("FPS"), "23.976");
  EXPECT_EQ(reader.Key("Xish"), "1280");
  EXPECT_EQ(reader.Key("LightsZoom"), "1");
}

}  // namespace
}  // namespace zir
