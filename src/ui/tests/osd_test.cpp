/*
 * Tests the on-screen message path. Pure helpers compute the font size and its three decoder
 * parameters, the top position, the duration in frames, the markup and the byte encoding. Osd
 * combines them: it reads settings and the picture from an OsdSource and sends parameters and text
 * to an OsdLink, both faked here. ReadOsdSettings and OsdPictureOf build those inputs from the
 * settings files and the video session.
 */
#include "ui/osd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/settings.h"
#include "common/codepage.h"
#include "platform/memory_filesystem.h"
#include "common/decoder_vocabulary.h"

namespace zir {
namespace {

// Records every call in order so the tests can check the parameters, texts and clears that were
// sent; alive stands for a decoder being present.
struct FakeLink : OsdLink {
  struct Text { int x, y, frames; std::string payload; };
  bool alive = true;
  std::vector<std::pair<int, int>> params;
  std::vector<Text> texts;
  int clears = 0;
  bool Alive() override { return alive; }
  void SetParam(int id, int value) override { params.push_back({id, value}); }
  void ShowText(int x, int y, int frames, const std::string& payload) override { texts.push_back({x, y, frames, payload}); }
  void ClearText() override { ++clears; }
};

// Hands the Osd whatever settings and picture the test has set.
struct FakeSource : OsdSource {
  OsdSettings settings;
  OsdPicture picture;
  OsdSettings Settings() override { return settings; }
  OsdPicture Picture() override { return picture; }
};

// Translates the three highlight words, so highlighting can be checked against the translated
// text.
struct EnglishWords : Translator {
  std::string Tr(const std::string& s) const override {
    if (s == "Деинтерлейс Вкл.") return "Deinterlace On";
    if (s == "Подсветка краев") return "Edge lighting";
    if (s == "Пропустить каждый второй кадр") return "//";  // odd, but never empty
    return s;
  }
};

// Writes each byte as two hex digits and a blank, so a failing comparison shows the bytes
// themselves.
std::string Hex(const std::string& bytes) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += d[c >> 4];
    out += d[c & 15];
    out += ' ';
  }
  return out;
}

class OsdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAnsiCodePage(1251);
    // Full HD, square pixels, no stereo, 25 frames a second, 8-bit text.
    source.picture = {1920, 1080, 1.0, 0, 25, true};
  }
  FakeLink link;
  FakeSource source;
  IdentityTranslator russian;
  // Declared after link, source and russian, which it is built from, so the member order matters.
  Osd osd{link, source, russian};
};

TEST(OsdFontRule, SizeAndParameters) {
  struct Case { int width; double aspect, scale; int stereo; int size, p1532, p1503; } cases[] = {
      {1920, 1.0, 1.0, 0, 154, 100, 43},   // 1920*100/1000/1.25 = 153.6; 154/3.6 = 42.8
      {640, 1.0, 1.0, 0, 65, 100, 18},     // a size of 51.2 is raised to the minimum 65
      {1920, 1.0, 1.0, 3, 308, 50, 86},    // half side by side: twice the size at half width
      {1920, 1.0, 1.0, 4, 77, 200, 21},    // half over-under: half the size
      {640, 1.0, 1.0, 4, 32, 200, 9},      // 65 / 2 = 32.5, halves to even
      {1440, 4.0 / 3, 1.5, 0, 230, 100, 64},  // anamorphic picture, larger scale: 230.4
      {0, 1.0, 1.0, 0, 65, 100, 18},
  };
  // Corrupt inputs (an aspect that is not a number, an absurd scale) give a usable size.
  EXPECT_EQ(ComputeOsdFont(1920, std::nan(""), 1.0, 0).size, 65);
  // An absurd scale must not overflow into a small or negative size.
  EXPECT_GT(ComputeOsdFont(1920, 1.0, 1e300, 0).size, 65);
  for (const Case& c : cases) {
    // param1503 is the size divided by 3.6 and rounded (65/3.6 = 18.06 gives 18, 32/3.6 = 8.9
    // gives 9); param1532 is 100, 50 for mode 3 and 200 for mode 4.
    OsdFont f = ComputeOsdFont(c.width, c.aspect, c.scale, c.stereo);
    EXPECT_EQ(f.size, c.size) << c.width << " stereo " << c.stereo;
    EXPECT_EQ(f.param1532, c.p1532) << c.width;
    EXPECT_EQ(f.param3412, 100);
    EXPECT_EQ(f.param1503, c.p1503) << c.width;
  }
}

TEST(OsdPlacement, VerticalPositionAndDuration) {
  // A top of zero or less places the text size/1.1 above the bottom (154/1.1 = 140, 1080 - 140 =
  // 940); a positive top is used as given.
  EXPECT_EQ(OsdTop(0, 1080, 154), 940);  // 1080 - round(140.0)
  EXPECT_EQ(OsdTop(-5, 720, 65), 661);   // 65 / 1.1 = 59.09
  EXPECT_EQ(OsdTop(1, 1080, 154), 1);
  EXPECT_EQ(OsdTop(300, 1080, 154), 300);
  // 0 - 59 would land above the picture.
  EXPECT_EQ(OsdTop(0, 0, 65), 10);       // above the picture: near the top instead
  // Frames are seconds times the rate, rounded: 4 × 25 = 100.
  EXPECT_EQ(OsdFrames(4, 25), 100);
  EXPECT_EQ(OsdFrames(4, 23.976), 96);   // 95.904
  EXPECT_EQ(OsdFrames(4, 59.94), 240);   // 239.76
  EXPECT_EQ(OsdFrames(3, 0), 75);        // unknown rate: counted at 25 frames a second
  EXPECT_EQ(OsdFrames(3, std::nan("")), 75);
  EXPECT_GT(OsdFrames(2000000000, 60), 0);  // an absurd setting does not wrap around
}

TEST(OsdMarkup, BodyColoursAndHighlights) {
  const std::string none[3] = {"", "", ""};
  EXPECT_EQ(OsdTitle(), "<font color=#FF9900><b>ZIR: </b></font>");
  // Plain text gets no colour tag of its own, yet ends with "</font>" like the coloured kinds.
  EXPECT_EQ(OsdBody("OSD Вкл.", OsdKind::Plain, none), "OSD Вкл.</font>");
  EXPECT_EQ(OsdBody("a", OsdKind::Running, none), "<font color=#00FF00>a</font>");
  EXPECT_EQ(OsdBody("a", OsdKind::Preparing, none), "<font color=#C0C0C0>a</font>");
  EXPECT_EQ(OsdBody("a", OsdKind::Error, none), "<font color=#FF0000>a</font>");

  const std::string words[3] = {"Деинтерлейс Вкл.", "Подсветка краев", "Пропустить каждый второй кадр"};
  // A word is wrapped in orange only at its first appearance, so the second "Деинтерлейс Вкл."
  // stays plain; the word that is absent adds nothing.
  EXPECT_EQ(OsdBody("Воспроизведение Деинтерлейс Вкл. Подсветка краев Деинтерлейс Вкл.", OsdKind::Running, words),
            "<font color=#00FF00>Воспроизведение <font color=#FF9900>Деинтерлейс Вкл.</font> "
            "<font color=#FF9900>Подсветка краев</font> Деинтерлейс Вкл.</font>");
  // A word translated to a blank is not highlighted (it would wrap the first blank of the text).
  const std::string blank[3] = {" ", "", ""};
  EXPECT_EQ(OsdBody("a b", OsdKind::Plain, blank), "a b</font>");
}

TEST(OsdEncoding, EightBitAndUtf16) {
  SetAnsiCodePage(1251);
  // The 8-bit form is the title and body in the ANSI code page, ended by one zero byte.
  EXPECT_EQ(EncodeOsdText("T: ", "Тест</font>", true), "T: " + Utf8ToAnsi("Тест") + "</font>" + std::string(1, '\0'));

  std::string wide = EncodeOsdText("Z:", "Т", false);
  // "Z:" in UTF-16LE without its zero, the separator U+25BA, " Т", a two-byte zero.
  EXPECT_EQ(Hex(wide), "5A 00 3A 00 BA 25 20 00 22 04 00 00 ");
  // The same bytes as the link's own conversion of the text with the separator, so an adapter may hand
  // either form to the decoder.
  EXPECT_EQ(wide, EncodeRemoteText("Z:\u25BA Т", false));
  EXPECT_EQ(EncodeOsdText("T: ", "Тест", true), EncodeRemoteText("T: Тест", true));
}

TEST_F(OsdTest, ShowsAtTheBottomOfTheFullHdPicture) {
  // Font 154 from the rule, the three parameters sent before the text, y 940 from OsdTop, and 100
  // frames for four seconds at 25.
  ASSERT_TRUE(osd.Show("Воспроизведение", OsdKind::Running));
  EXPECT_EQ(osd.FontSize(), 154);
  EXPECT_EQ(link.params, (std::vector<std::pair<int, int>>{{1532, 100}, {3412, 100}, {1503, 43}}));
  ASSERT_EQ(link.texts.size(), 1u);
  EXPECT_EQ(link.texts[0].x, 10);
  EXPECT_EQ(link.texts[0].y, 940);
  EXPECT_EQ(link.texts[0].frames, 100);
  EXPECT_EQ(link.texts[0].payload,
            Utf8ToAnsi("<font color=#FF9900><b>ZIR: </b></font><font color=#00FF00>Воспроизведение</font>") +
                std::string(1, '\0'));
}

TEST_F(OsdTest, Utf16DecoderGetsTheSeparatedText) {
  source.picture.text8Bit = false;
  // The wide form widens the markup character by character, puts U+25BA and a blank between title
  // and body, and ends with two zero bytes.
  ASSERT_TRUE(osd.Show("Т", OsdKind::Plain));
  std::string expected;
  for (char c : OsdTitle()) expected += std::string{c, '\0'};
  expected += "\xBA\x25";
  for (char c : std::string(" ")) expected += std::string{c, '\0'};
  expected += "\x22\x04";
  for (char c : std::string("</font>")) expected += std::string{c, '\0'};
  expected += std::string(2, '\0');
  EXPECT_EQ(Hex(link.texts.at(0).payload), Hex(expected));
}

TEST_F(OsdTest, StereoLayoutsShowTheMessageInBothViews) {
  // Modes 1 and 3 repeat the message shifted right by the picture width (960), modes 2 and 4
  // shifted down by its height (540).
  struct Case { int mode; int x2, y2; } cases[] = {{1, 10 + 960, 0}, {3, 10 + 960, 0}, {2, 10, 540}, {4, 10, 540}};
  for (const Case& c : cases) {
    link.texts.clear();
    source.picture = {960, 540, 1.0, c.mode, 25, true};
    // A positive top is used as given, so both copies start at y 100 plus the offset.
    source.settings.top = 100;
    ASSERT_TRUE(osd.Show("Стерео", OsdKind::Plain));
    ASSERT_EQ(link.texts.size(), 2u) << c.mode;
    EXPECT_EQ(link.texts[0].x, 10);
    EXPECT_EQ(link.texts[0].y, 100);
    EXPECT_EQ(link.texts[1].x, c.x2) << c.mode;
    EXPECT_EQ(link.texts[1].y, 100 + c.y2) << c.mode;
    EXPECT_EQ(link.texts[1].payload, link.texts[0].payload);
  }
}

TEST_F(OsdTest, ShowOsdOffSuppressesAllButTheForcedConfirmation) {
  // With ShowOSD off every message is dropped, except the one that follows ForceNext.
  source.settings.showOsd = false;
  EXPECT_FALSE(osd.Show("Ошибка скрипта", OsdKind::Error));
  osd.ForceNext();
  EXPECT_TRUE(osd.Show("OSD Выкл.", OsdKind::Plain));
  EXPECT_FALSE(osd.Show("OSD Выкл.", OsdKind::Plain));  // one shot
  EXPECT_EQ(link.texts.size(), 1u);

  osd.ForceNext();
  EXPECT_FALSE(osd.Show("", OsdKind::Plain));  // an empty text sends nothing and uses up the flag
  EXPECT_FALSE(osd.Show("x", OsdKind::Plain));
  EXPECT_EQ(link.texts.size(), 1u);
}

TEST_F(OsdTest, NothingIsSentWithoutADecoder) {
  // Without a decoder Show, UpdateFont and Hide send nothing; once the link is alive again, Hide
  // clears.
  link.alive = false;
  EXPECT_FALSE(osd.Show("Воспроизведение", OsdKind::Running));
  osd.UpdateFont();
  osd.Hide();
  EXPECT_TRUE(link.params.empty());
  EXPECT_TRUE(link.texts.empty());
  EXPECT_EQ(link.clears, 0);
  link.alive = true;
  osd.Hide();
  EXPECT_EQ(link.clears, 1);
}

TEST_F(OsdTest, HighlightsTheTranslatedWords) {
  EnglishWords english;
  Osd translated(link, source, english);
  // The text holds the translation "Deinterlace On", and that translated word is the one wrapped.
  ASSERT_TRUE(translated.Show("Playback Deinterlace On", OsdKind::Plain));
  EXPECT_NE(link.texts.at(0).payload.find("Playback <font color=#FF9900>Deinterlace On</font></font>"),
            std::string::npos);
}

TEST(OsdSettingsRead, ShowOsdFromTheManagerFileAndScaleThroughTheCascade) {
  MemoryFileSystem fs;
  // Two files are read: settings.ini and the manager's ZIRMgr.ini.
  fs.AddFile("C:\\R\\Settings\\settings.ini", "[main]\r\nOSDFontScale=1\r\nOSDDelaySec=2\r\n");
  fs.AddFile("C:\\R\\Settings\\ZIRMgr.ini", "[main]\r\nShowOSD=0\r\nOSDFontScale=1.5\r\n");
  SettingsFiles files(fs);
  files.Open("C:\\R\\Settings\\settings.ini", "C:\\R\\Settings\\", "ZIRMgr");
  GlobalSettings g;
  g.osdTop = 12;
  g.osdLeft = 40;
  // ShowOSD and the scale come from ZIRMgr.ini (1.5 wins over settings.ini's 1), the delay from
  // settings.ini, and top and left from GlobalSettings.
  OsdSettings s = ReadOsdSettings(files, g);
  EXPECT_FALSE(s.showOsd);
  EXPECT_DOUBLE_EQ(s.fontScale, 1.5);
  EXPECT_EQ(s.top, 12);
  EXPECT_EQ(s.left, 40);
  EXPECT_EQ(s.delaySec, 2);
}

// The menu's "Время показа OSD сообщений" writes settings.ini while the manager runs: the next message
// shows for the time chosen, without a restart. Nothing in the files: the default four seconds.
TEST(OsdSettingsRead, TheDisplayTimeIsReadAtEachMessage) {
  MemoryFileSystem fs;
  fs.AddFile("C:\\R\\Settings\\settings.ini", "[main]\r\n");
  SettingsFiles files(fs);
  files.Open("C:\\R\\Settings\\settings.ini", "C:\\R\\Settings\\", "ZIRMgr");
  GlobalSettings g;
  EXPECT_EQ(ReadOsdSettings(files, g).delaySec, 4);
  files.Settings().WriteString("main", "OSDDelaySec", "8");
  EXPECT_EQ(ReadOsdSettings(files, g).delaySec, 8);
  files.Settings().WriteString("main", "OSDDelaySec", "99999999999");
  // The file is read again at each call, and an oversized value is capped at 86400, one day in
  // seconds.
  EXPECT_EQ(ReadOsdSettings(files, g).delaySec, 86400);
}

TEST(OsdPictureChoice, TheFilterOnShowsTheOutputAndOffTheDecodersFrame) {
  // Decoder frame 1440×1080 at 24, output 1920×1088 at 60, pixel aspect 4/3, stereo mode 1.
  VideoSession v;
  v.media.Xish = 1440;
  v.media.Yish = 1080;
  v.media.FPS = 24;
  v.media.softTelecine = 1.0;
  v.media.Fres = 60;
  v.media.sarValue = 4.0 / 3;
  v.media.stereoMode = 1;
  v.media.WithZuvadavovadWidth = 1920;
  v.media.WithZuvadavovadHeight = 1088;
  // With the filter on, the output's size and rate are used; with it off, the decoder's frame and
  // FPS are used.
  const OsdPicture on = OsdPictureOf(v, true, true);
  EXPECT_EQ(on.width, 1920);
  EXPECT_EQ(on.height, 1088);
  EXPECT_DOUBLE_EQ(on.frameRate, 60);
  EXPECT_TRUE(on.text8Bit);
  const OsdPicture off = OsdPictureOf(v, false, false);
  EXPECT_EQ(off.width, 1440);
  EXPECT_EQ(off.height, 1080);
  EXPECT_DOUBLE_EQ(off.frameRate, 24);
  for (const OsdPicture& p : {on, off}) {
    EXPECT_DOUBLE_EQ(p.pixelAspect, 4.0 / 3);
    EXPECT_EQ(p.stereoMode, 1);
  }
  // Before the output is known (no profile yet), and with an unknown aspect: the decoder's frame, square.
  v.media.WithZuvadavovadWidth = v.media.WithZuvadavovadHeight = 0;
  v.media.Fres = 0;
  v.media.sarValue = 0;
  v.media.softTelecine = 1.2;
  // An output size of zero falls back to the decoder frame, the rate becomes FPS × softTelecine =
  // 24 × 1.2 = 28.8, and an aspect of 0 becomes square.
  const OsdPicture early = OsdPictureOf(v, true, false);
  EXPECT_EQ(early.width, 1440);
  EXPECT_DOUBLE_EQ(early.frameRate, 24 * 1.2);
  EXPECT_DOUBLE_EQ(early.pixelAspect, 1.0);
}

}  // namespace
}  // namespace zir
