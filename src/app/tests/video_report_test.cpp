/*
 * Tests for the text report of the last processed video: the exact text in the plain case, which
 * optional lines appear when stages change the size, writing the report to debuginfo.txt in the
 * code page, and how the file name is shown. Plain() builds a report in which no stage changes the
 * frame and the aspect result equals the screen.
 */
#include "app/video_report.h"

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "common/text.h"
#include "platform/memory_filesystem.h"

namespace zir {
namespace {

VideoReport Plain() {
  VideoReport r;
  r.fileName = "movie.mkv";
  r.source = {1280, 720};
  r.ffdshowFps = 23.976;
  // Every stage keeps the source size, so no stage line is printed.
  r.afterAutoCrop = r.afterCrop = r.afterDownsize = r.afterZuvadavovad = {1280, 720};
  r.screen = {1920, 1080};
  r.refreshHz = 60;
  // This equals the screen, so no aspect-correction line is printed.
  r.afterAspect = {1920, 1080};
  r.num = 5;
  r.den = 2;
  r.resultFps = 59.94;
  r.profileName = "1280x720@23.976";
  r.profileText = "[main]\r\nExMethod=ZirFlow1";
  return r;
}

TEST(VideoReport, UnchangedSizesShowNoStageLines) {
  IdentityTranslator tr;
  // There is no telecine, stereo, stage, aspect or lighter-work line, and the profile text follows
  // its name line by line.
  EXPECT_EQ(FormatVideoReport(Plain(), tr),
            "Параметры последнего обработанного файла видео:\r\n"
            "Имя файла: movie.mkv\r\n"
            "Размер кадра и частота: 1280x720 pixels, 23.976 fps\r\n"
            "\r\n"
            "Определившиеся параметры монитора\r\n"
            "Размер экрана и частота обновления: 1920x1080 pixels, 60 Hz\r\n"
            "\r\n"
            "Данные о повышении плавности видео\r\n"
            "Коэффициент повышения плавности: 5:2\r\n"
            "Результирующая частота видеокадров: 59.94 fps\r\n"
            "Текущий определившийся профиль: 1280x720@23.976\r\n"
            "[main]\r\n"
            "ExMethod=ZirFlow1\r\n");
}

TEST(VideoReport, ChangedStagesTelecineAndStereoAreShown) {
  IdentityTranslator tr;
  VideoReport r = Plain();
  // The reported frame rate is 24.975 × 1.2 = 29.97, and an extra line gives the decoder's 24.975
  // and the factor.
  r.softTelecine = 1.2;
  r.ffdshowFps = 24.975;
  r.stereo = true;
  // In stereo each stage is compared with the per-view size rather than with the source.
  r.perView = {640, 720};
  // 640x700 differs from the per-view 640x720 and is shown; afterCrop keeps 640x700 and is not.
  r.afterAutoCrop = {640, 700};
  r.afterCrop = {640, 700};
  // The change to 320x350 is shown; afterZuvadavovad keeps that size, so its line is not.
  r.afterDownsize = {320, 350};
  r.afterZuvadavovad = {320, 350};
  r.afterAspect = {380, 350};
  // Printed with four decimals, because 380x350 differs from the 1920x1080 screen.
  r.sar = 1.1875;
  std::string t = FormatVideoReport(r, tr);
  EXPECT_NE(t.find("Размер кадра и частота: 1280x720 pixels, 29.97 fps\r\n"), std::string::npos);
  EXPECT_NE(t.find("Внутренняя ffdShow-частота: 24.975 fps (soft-telecined коэффициент: 1.2)\r\n"), std::string::npos);
  EXPECT_NE(t.find("На каждый 3D-ракурс: 640x720 pixels\r\n"), std::string::npos);
  EXPECT_NE(t.find("После автоподрезки краев: 640x700 pixels\r\n"), std::string::npos);
  EXPECT_EQ(t.find("После подрезки краев:"), std::string::npos);
  EXPECT_NE(t.find("После уменьшения размера: 320x350 pixels\r\n"), std::string::npos);
  EXPECT_EQ(t.find("После подсветки краев:"), std::string::npos);
  EXPECT_NE(t.find("После корректировки соотношений сторон: 380x350 pixels (SAR=1.1875)\r\n"), std::string::npos);
}

TEST(VideoReport, WrittenWholeInTheCodePage) {
  SetAnsiCodePage(1251);
  MemoryFileSystem fs;
  // A larger existing file must be replaced rather than appended to.
  fs.AddFile("C:\\r\\Logs\\debuginfo.txt", std::string(5000, 'x'));
  IdentityTranslator tr;
  ASSERT_TRUE(WriteVideoReport(fs, "C:\\r\\Logs\\", Plain(), tr));
  EXPECT_EQ(fs.Content("C:\\r\\Logs\\debuginfo.txt"), Utf8ToAnsi(FormatVideoReport(Plain(), tr)));
}

TEST(VideoReport, TheFileNameStaysOnItsLineAndNamesOutsideTheCodePageStayApart) {
  SetAnsiCodePage(1251);
  IdentityTranslator tr;
  struct Case {
    const char* name;
    const char* shown;
  };
  // Names carrying CR LF and text shaped like script, profile or report lines must stay on the
  // file-name line, and characters the code page lacks appear as U+ escapes, so two different
  // emoji names stay apart.
  const Case cases[] = {
      {"x.mkv\r\nBlankClip()\r\nOptProfile=1920x1080@25\r\n#",
       "Имя файла: x.mkv<U+000D><U+000A>BlankClip()<U+000D><U+000A>OptProfile=1920x1080@25<U+000D><U+000A>#"},
      {"x.mkv\r\nТекущий определившийся профиль: 1920x1080@25",
       "Имя файла: x.mkv<U+000D><U+000A>Текущий определившийся профиль: 1920x1080@25"},
      {"😀😀.mkv", "Имя файла: <U+1F600><U+1F600>.mkv"},
      {"🎬🎬.mkv", "Имя файла: <U+1F3AC><U+1F3AC>.mkv"},
      {"фильм.mkv", "Имя файла: фильм.mkv"},
  };
  // The line count of the plain report: no file name may add lines to it.
  const size_t plainLines = SplitLines(FormatVideoReport(Plain(), tr)).size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VideoReport r = Plain();
    r.fileName = c.name;
    // The text is taken through the code page and back, as it would be when read from the file.
    const std::string text = AnsiToUtf8(Utf8ToAnsi(FormatVideoReport(r, tr)));
    const std::vector<std::string> lines = SplitLines(text);
    ASSERT_EQ(lines.size(), plainLines) << text;
    // lines[1] is the file-name line that follows the heading.
    EXPECT_EQ(lines[1], c.shown);
  }
}

}  // namespace
}  // namespace zir
