/*
 * Covers the small file and text formats the emulator produces or reads: a 24-bit BMP frame, the
 * OSD dump and the manager's way of cutting it apart, journal lines with escaped values, and the
 * machine and characteristics fields of a PE header. It also covers the ffdshow remote-control
 * settings read from a MemoryRegistry, and command-line parsing. The parsing tests include
 * percent-escaped file names, deliberately absurd misbehaviour values and @-argument files read
 * through a MemoryFileSystem. FakeImage builds the smallest image ReadPeMarks and WritePeMarks
 * accept, so each rejection test changes exactly one byte of it.
 */
#include <gtest/gtest.h>

#include "common/text.h"
#include "emulator/model/bmp.h"
#include "emulator/model/journal.h"
#include "emulator/model/options.h"
#include "emulator/model/osd_dump.h"
#include "emulator/model/pe_image.h"
#include "emulator/model/remote_settings.h"
#include "platform/memory_filesystem.h"
#include "platform/memory_registry.h"

namespace zir::emu {
namespace {

TEST(EmuBmp, HeaderDescribesThePaddedFrame) {
  // The file size is a 54-byte header plus the rows, and each row of 3-byte pixels is padded to a
  // multiple of 4. At width 1280 a row is 3840 bytes, which is already a multiple of 4.
  struct Case { int w, h; uint32_t size; } cases[] = {
      {3, 2, 54 + 12 * 2},          // 9 bytes a row, padded to 12
      {1280, 720, 54 + 3840 * 720},
      {0, -5, 54 + 4},              // degenerate sizes give one pixel
  };
  for (const auto& c : cases) {
    const std::string bmp = MakeFrameBmp(c.w, c.h, 7);
    BmpInfo info;
    ASSERT_TRUE(ReadBmpInfo(bmp, info)) << c.w;
    EXPECT_EQ(bmp.size(), c.size);
    EXPECT_EQ(info.fileSize, c.size);
    EXPECT_EQ(info.width, c.w > 0 ? c.w : 1);
    EXPECT_EQ(info.height, c.h > 0 ? c.h : 1);
    EXPECT_EQ(info.bitsPerPixel, 24);
  }
  BmpInfo info;
  // Two bytes are too short to hold the header, so reading must fail instead of running past the
  // end.
  EXPECT_FALSE(ReadBmpInfo("BM", info));
}

TEST(EmuOsdDump, LayoutForTheMeasuringFormat) {
  OsdValues v{1920, 1080, 23.976, 64, 45, 23.976};
  // Each code picks a column, and every line ends with CRLF. The header line and the data line
  // both start each field with ';'.
  EXPECT_EQ(FormatOsdDump("1521 1541 1551", v),
            ";Input size;Input FPS;Input SAR;Output FPS\r\n"
            ";1920x1080;23.976;SAR: 64/45;23.976\r\n");
  // An unknown code keeps its place: its number appears as the header and its data field is left
  // empty. Output FPS is added at the end even though no code asked for it.
  EXPECT_EQ(FormatOsdDump("1541 9999", v), ";Input FPS;9999;Output FPS\r\n;23.976;;23.976\r\n");
}

// The reading the manager makes of the dump: the first line is ignored, the rest is trimmed and loses its
// first character, then size, rate, ratio and the remaining rate are cut from the data line.
TEST(EmuOsdDump, TheManagersReadingFindsEveryValue) {
  OsdValues v{720, 576, 25, 16, 15, 25};
  std::string s = FormatOsdDump("1521 1541 1551", v);
  s = s.substr(s.find('\r') + 1);
  s = Trim(s).substr(1);
  std::string line = Trim(s.substr(0, s.find('\r')));
  // cut returns the text before the first delim and leaves line holding what follows it. If delim
  // is missing, it returns the whole rest and empties line. For example, "720x576;25;…" cut at 'x'
  // gives "720" and leaves "576;25;…".
  auto cut = [&](char delim) {
    const size_t at = line.find(delim);
    std::string head = line.substr(0, at);
    line = at == std::string::npos ? std::string() : line.substr(at + 1);
    return head;
  };
  EXPECT_EQ(ParseIntLenient(cut('x')), 720);
  EXPECT_EQ(ParseIntLenient(cut(';')), 576);
  EXPECT_DOUBLE_EQ(ParseDecimalLenient(cut(';')), 25.0);
  // This drops the "SAR" label up to its colon, leaving " 64/45"-style text for the next two cuts.
  cut(':');
  EXPECT_EQ(ParseIntLenient(cut('/')), 16);
  EXPECT_EQ(ParseIntLenient(cut(';')), 15);
  EXPECT_DOUBLE_EQ(ParseDecimalLenient(line), 25.0);
}

TEST(EmuOsdDump, ShortDecimals) {
  struct Case { double v; const char* text; } cases[] = {
      {23.976, "23.976"}, {25, "25"}, {29.97, "29.97"}, {59.9401, "59.94"}, {0, "0"}, {0.5, "0.5"}};
  for (const auto& c : cases) EXPECT_EQ(FormatShortDecimal(c.v), c.text);
}

TEST(EmuJournal, ValuesSurviveEscaping) {
  // The raw value mixes a quote, backslashes, CRLF, a tab, the control byte 0x01 and a non-ASCII
  // UTF-8 letter, so it must survive a round trip through escaping.
  const std::string raw = "global zirpath=\"C:\\x\\\"\r\nTry {\t\x01 Т";
  EXPECT_EQ(UnescapeJournalValue(EscapeJournalValue(raw)), raw);
  // A backslash is doubled, tab, CR and LF become \t, \r and \n, and any other control byte
  // becomes \x with two uppercase hex digits.
  EXPECT_EQ(EscapeJournalValue("a\\b\tc\r\n\x1f"), "a\\\\b\\tc\\r\\n\\x1F");
  const std::string line = FormatJournalLine(1234, "10:20:30.456", "copydata",
                                             {{"name", "puttext"}, {"text", raw}, {"bytes", "24"}});
  // The only newline is the terminating one, so the CRLF inside the text value cannot break the
  // entry across lines.
  EXPECT_EQ(line.find('\n'), line.size() - 1);
  auto e = ParseJournalLine(line);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->ms, 1234);
  EXPECT_EQ(e->time, "10:20:30.456");
  EXPECT_EQ(e->kind, "copydata");
  EXPECT_EQ(e->Get("text"), raw);
  EXPECT_EQ(e->GetInt("bytes"), 24);
  EXPECT_EQ(e->GetInt("missing", -1), -1);
  EXPECT_FALSE(e->Has("missing"));
}

TEST(EmuJournal, MalformedLinesAreSkipped) {
  // Three lines are dropped: one with no tabs, one whose time field is not a number ("x1"), and
  // one with a field that has no '='. A CRLF ending is still accepted.
  const auto entries = ParseJournal("12\t00:00:00.000\tremote\tcode=3\n"
                                    "garbage\n"
                                    "x1\t00:00:00.000\tremote\n"
                                    "13\t00:00:00.001\tremote\tnovalue\n"
                                    "14\t00:00:00.002\tevent\twhat=grab\r\n");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].GetInt("code"), 3);
  EXPECT_EQ(entries[1].Get("what"), "grab");
}

// Byte 60 holds the header offset 0x80, and byte 61 stays zero. The "PE\0\0" signature sits at
// 0x80, machine follows at 0x84, and characteristics sits 18 bytes later at 0x96, after the
// remaining file-header fields.
std::string FakeImage(uint16_t machine, uint16_t characteristics) {
  std::string img(0x200, '\0');
  img[0] = 'M';
  img[1] = 'Z';
  img[60] = static_cast<char>(0x80);
  img.replace(0x80, 4, std::string("PE\0\0", 4));
  img[0x84] = static_cast<char>(machine & 0xFF);
  img[0x85] = static_cast<char>(machine >> 8);
  img[0x96] = static_cast<char>(characteristics & 0xFF);
  img[0x97] = static_cast<char>(characteristics >> 8);
  return img;
}

TEST(EmuPeImage, MarksAreReadAndWrittenWhereTheManagerLooks) {
  // The test expects 0x0122 back, so kLargeAddressAware contributes the 0x20 bit here.
  std::string img = FakeImage(kMachineI386, 0x0102 | kLargeAddressAware);
  PeMarks m;
  ASSERT_TRUE(ReadPeMarks(img, m));
  EXPECT_EQ(m.machine, kMachineI386);
  EXPECT_EQ(m.characteristics, 0x0122);
  m.machine = kMachineAmd64;
  m.characteristics &= ~kLargeAddressAware;
  ASSERT_TRUE(WritePeMarks(img, m));
  // kMachineAmd64 is stored little-endian: low byte 0x64 first, then 0x86.
  EXPECT_EQ(static_cast<uint8_t>(img[0x84]), 0x64);
  EXPECT_EQ(static_cast<uint8_t>(img[0x85]), 0x86);
  EXPECT_EQ(static_cast<uint8_t>(img[0x96]), 0x02);  // the offset the manager reads: machine + 2 + 16
}

TEST(EmuPeImage, RejectsWhatIsNotAnImage) {
  PeMarks m;
  EXPECT_FALSE(ReadPeMarks("", m));
  std::string img = FakeImage(kMachineI386, 0);
  // This breaks the "PE" signature while leaving everything else valid.
  img[0x81] = 'X';
  EXPECT_FALSE(ReadPeMarks(img, m));
  img = FakeImage(kMachineI386, 0);
  // The offset becomes 0x1F0 (496), so characteristics would sit at 0x206, past the end of the
  // 0x200-byte image. Both reading and writing must refuse it.
  img[60] = static_cast<char>(0xF0);
  img[61] = static_cast<char>(0x01);  // header offset beyond the file
  EXPECT_FALSE(ReadPeMarks(img, m));
  EXPECT_FALSE(WritePeMarks(img, m));
}

TEST(EmuRemoteSettings, MessageNumberFollowsTheModeValue) {
  const char* key = kFfdshowKey;
  // A value of -1 means the registry value is never written. The second argument to
  // RemoteMessageNumber (49999) is the number used when mode is 0 or missing.
  struct Case { int isRemote, mode, user; bool enabled; uint32_t number; } cases[] = {
      {-1, -1, -1, false, 49999},   // nothing written: off, registered number
      {1, -1, -1, true, 49999},
      {1, 0, 40000, true, 49999},   // mode 0 ignores the user number
      {1, 1, -1, true, 32786},      // mode 1 without a user number: ffdshow's default
      {1, 1, 40000, true, 40000},
      {2, 1, 40000, false, 40000},  // only 1 switches the remote window on
  };
  for (const auto& c : cases) {
    // Each case gets a fresh registry, so values written for one case cannot leak into the next.
    MemoryRegistry reg;
    if (c.isRemote >= 0) reg.WriteDword(RegRoot::CurrentUser, key, "isRemote", c.isRemote);
    if (c.mode >= 0) reg.WriteDword(RegRoot::CurrentUser, key, "remoteMessageMode", c.mode);
    if (c.user >= 0) reg.WriteDword(RegRoot::CurrentUser, key, "remoteMessageUser", c.user);
    const RemoteSettings s = ReadRemoteSettings(reg);
    EXPECT_EQ(s.enabled, c.enabled) << c.isRemote << " " << c.mode;
    EXPECT_EQ(RemoteMessageNumber(s, 49999), c.number) << c.isRemote << " " << c.mode;
  }
}

TEST(EmuOptions, CommandLine) {
  EmuOptions o;
  std::string err;
  ASSERT_TRUE(ParseEmuOptions({"--file", "D:\\Фильм.mkv", "--size", "720x576", "--rate", "25", "--sar", "64:45",
                               "--paused", "--text", "ansi", "--journal", "C:\\j.txt", "--window", "320x240",
                               "--duration", "60", "--start", "5.5", "--mark-x64"},
                              o, err))
      << err;
  EXPECT_EQ(o.decoder.video.file, "D:\\Фильм.mkv");
  EXPECT_EQ(o.decoder.video.width, 720);
  EXPECT_EQ(o.decoder.video.height, 576);
  EXPECT_DOUBLE_EQ(o.decoder.video.fps, 25);
  EXPECT_EQ(o.decoder.video.sarNum, 64);
  EXPECT_EQ(o.decoder.video.sarDen, 45);
  EXPECT_FALSE(o.decoder.video.playing);
  EXPECT_EQ(o.decoder.textMode, TextMode::Ansi);
  EXPECT_EQ(o.journal, "C:\\j.txt");
  EXPECT_EQ(o.windowWidth, 320);
  EXPECT_DOUBLE_EQ(o.decoder.video.startSec, 5.5);
  EXPECT_TRUE(o.markX64);
  // The title uses only the file's last path part, with the non-ASCII name kept as it is.
  EXPECT_EQ(DefaultTitle(o), "ffdemu - Фильм.mkv");

  // Each entry fails for its own reason: a missing or zero dimension, a rate of zero or with a
  // suffix, an unknown text mode, a SAR without a colon, an unknown switch, a missing value, or a
  // malformed misbehaviour value.
  const std::vector<std::vector<std::string>> bad = {
      {"--size", "720"}, {"--size", "0x5"}, {"--rate", "0"}, {"--rate", "25fps"}, {"--text", "utf8"},
      {"--sar", "1"}, {"--bogus"}, {"--file"}, {"--grab-claims", "5"}, {"--grab-truncate", "-1"},
      {"--rate-reply", "x"}, {"--text-reply-bytes", "-2"}};
  for (const auto& args : bad) {
    // A fresh EmuOptions per case means no field set by an earlier case can mask a failure.
    EmuOptions x;
    EXPECT_FALSE(ParseEmuOptions(args, x, err)) << args[0];
    EXPECT_FALSE(err.empty());
  }
}

TEST(EmuOptions, AnEscapedFileNameCarriesAnyBytes) {
  struct Case {
    const char* arg;
    const char* file;
  };
  // %0D and %0A (also accepted in lowercase) become CR and LF, %22 becomes a quote and %25 becomes
  // a literal percent sign. Text without escapes passes through unchanged.
  const Case cases[] = {
      {"C:\\Videos\\x.mkv%0D%0ABlankClip()%0d%0aOptProfile=1920x1080@25%0D%0A#",
       "C:\\Videos\\x.mkv\r\nBlankClip()\r\nOptProfile=1920x1080@25\r\n#"},
      {"C:\\Videos\\a%22.mkv", "C:\\Videos\\a\".mkv"},
      {"100%25.mkv", "100%.mkv"},
      {"plain.mkv", "plain.mkv"},
  };
  for (const Case& c : cases) {
    EmuOptions o;
    std::string err;
    ASSERT_TRUE(ParseEmuOptions({"--file-escaped", c.arg}, o, err)) << c.arg << ": " << err;
    EXPECT_EQ(o.decoder.video.file, c.file);
  }
  // A '%' must be followed by two hex digits. A bare or one-digit escape fails, as does a non-hex
  // digit in either place.
  for (const char* bad : {"x%", "x%0", "x%G0", "x%0G.mkv"}) {
    EmuOptions o;
    std::string err;
    EXPECT_FALSE(ParseEmuOptions({"--file-escaped", bad}, o, err)) << bad;
  }
}

TEST(EmuOptions, MisbehaviourTakesAbsurdValues) {
  EmuOptions o;
  std::string err;
  // --grab-claims takes WIDTHxHEIGHT, and both parts may be extreme, here INT_MAX and a negative.
  // A single number without the x is rejected in the CommandLine test.
  ASSERT_TRUE(ParseEmuOptions({"--grab-claims", "2147483647x-5", "--grab-truncate", "54", "--rate-reply",
                               "-23976", "--text-reply-bytes", "2097152", "--grab-never"},
                              o, err))
      << err;
  const Misbehaviour& m = o.decoder.misbehave;
  EXPECT_EQ(m.grabClaimWidth, 2147483647);
  EXPECT_EQ(m.grabClaimHeight, -5);
  EXPECT_EQ(m.grabTruncateBytes, 54);
  EXPECT_TRUE(m.rateReplySet);
  EXPECT_EQ(m.rateReply, -23976);
  EXPECT_EQ(m.textReplyBytes, 2097152);
  EXPECT_TRUE(m.grabNever);
  EmuOptions plain;
  // With no arguments the parse still succeeds. grabTruncateBytes defaults to -1, and rateReplySet
  // stays false, which separates "no reply value given" from any number.
  ASSERT_TRUE(ParseEmuOptions({}, plain, err));
  EXPECT_FALSE(plain.decoder.misbehave.rateReplySet);
  EXPECT_EQ(plain.decoder.misbehave.grabTruncateBytes, -1);
}

TEST(EmuOptions, ArgumentFilesKeepNonAsciiTextAndEmptyLines) {
  MemoryFileSystem fs;
  // The UTF-8 BOM is dropped and both CRLF and LF end a line. The blank line becomes an empty
  // argument, but the final newline adds none.
  fs.AddFile("C:\\args.txt", "\xEF\xBB\xBF--file\r\nD:\\Фильм.mkv\r\n\r\n--paused\n");
  std::vector<std::string> args = {"--rate", "25", "@C:\\args.txt", "@"};
  std::string err;
  ASSERT_TRUE(ExpandArgumentFiles(args, fs, err)) << err;
  // The file's lines replace the @-argument in place, and a bare "@" is kept as a literal
  // argument.
  EXPECT_EQ(args, (std::vector<std::string>{"--rate", "25", "--file", "D:\\Фильм.mkv", "", "--paused", "@"}));
  args = {"@C:\\missing.txt"};
  // A file that cannot be read fails the expansion, and its name appears in the error.
  EXPECT_FALSE(ExpandArgumentFiles(args, fs, err));
  EXPECT_NE(err.find("missing.txt"), std::string::npos);
}

}  // namespace
}  // namespace zir::emu
