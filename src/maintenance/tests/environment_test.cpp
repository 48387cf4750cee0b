/*
 * Tests the environment helpers that need no registry. These are CRC-32 and its hexadecimal form,
 * the AviSynth description, the lookup of known builds by CRC, the module report and autorun path
 * matching. The choice of uninstall key and folder, and the filter that turns sorted class keys
 * into video masks, are tested too.
 */
#include "maintenance/environment.h"

#include <gtest/gtest.h>

namespace zir {
namespace {

TEST(EnvironmentCrc, StandardCheckValue) {
  // CBF43926 is the well-known CRC-32 check value of "123456789", and empty input gives zero;
  // CrcHex writes eight uppercase digits.
  EXPECT_EQ(CrcHex(Crc32("123456789", 9)), "CBF43926");
  EXPECT_EQ(CrcHex(Crc32("", 0)), "00000000");
  // Continued over blocks gives the same result as one pass.
  uint32_t c = Crc32("1234", 4);
  // The third argument carries the running value, so data can be summed block by block.
  EXPECT_EQ(Crc32("56789", 5, c), Crc32("123456789", 9));
}

// A trailing version number is dropped from the product name and the file version follows after a
// comma. "MT" joined to the name is split off, and a plus after the name sets plus. A name whose
// number is followed by more words is kept whole with no version added. When either part is empty
// the other stands alone.
TEST(EnvironmentAvisynth, Descriptions) {
  struct Case { const char* product; const char* version; const char* text; bool plus; } cases[] = {
      {"AviSynth 2.6", "2.6.0.5", "AviSynth, 2.6.0.5", false},
      {"AvisynthMT 2.5", "2.5.7.5", "Avisynth MT, 2.5.7.5", false},
      {"AviSynth+ 3.7", "3.7.2", "AviSynth+, 3.7.2", true},
      {"Avisynth+ r1576", "0.1", "Avisynth+ r1576, 0.1", true},
      {"AviSynth 2.6.0.5", "2.6.0.5", "AviSynth, 2.6.0.5", false},
      {"AviSynth 2.6 ST build", "2.6", "AviSynth 2.6 ST build", false},
      {"", "2.6", "2.6", false},
      {"AviSynth", "", "AviSynth", false},
  };
  for (const auto& c : cases) {
    auto d = DescribeAvisynth(c.product, c.version);
    EXPECT_EQ(d.text, c.text) << c.product;
    EXPECT_EQ(d.plus, c.plus) << c.product;
  }
}

// The known list holds lines of "<build name>=<CRC>". Every line whose CRC matches, in any case,
// adds its name, separated by blanks, before "(CRC32:<crc>)". Lines without "=" and binary bytes
// are passed over, and an unknown CRC gives the bracket alone.
TEST(EnvironmentAvisynth, CrcTextNamesEveryKnownBuild) {
  std::string known = "AviSynth 2.6.0 MT=1A2B3C4D\r\nAviSynth 2.6.0 ST=1a2b3c4d\r\ngarbage line\r\nOther=00000000\r\n";
  EXPECT_EQ(AvisynthCrcText("1A2B3C4D", known), "AviSynth 2.6.0 MT AviSynth 2.6.0 ST (CRC32:1A2B3C4D)");
  EXPECT_EQ(AvisynthCrcText("FFFFFFFF", known), "(CRC32:FFFFFFFF)");
  EXPECT_EQ(AvisynthCrcText("FFFFFFFF", std::string("\0\xff=", 3)), "(CRC32:FFFFFFFF)");
}

// Report lines are joined by CR LF, with none after the last. A missing ffdshow or system
// avisynth.dll gives a "no ..." line, and the latter names the system folder. Both zirflow lines
// appear even with an empty version, and rizevedu.exe is listed only when rizevedu is set.
TEST(EnvironmentModules, ReportLines) {
  ModuleVersions m;
  m.systemFolder = "C:\\windows\\system32";
  m.flow1 = "1.2";
  EXPECT_EQ(ModuleVersionsText(m),
            "no ffdshow installed found\r\nno avisynth.dll in C:\\windows\\system32\r\nzirflow1.dll: 1.2\r\n"
            "zirflow2.dll: ");
  m.ffdshow = "1.3.4533";
  m.systemAvisynth = true;
  m.systemAvisynthText = "AviSynth, 2.6.0.5 (CRC32:00000000)";
  m.rizevedu = true;
  m.rizevedeVersion = "2.0";
  EXPECT_EQ(ModuleVersionsText(m),
            "ffdshow.ax: 1.3.4533\r\navisynth.dll: AviSynth, 2.6.0.5 (CRC32:00000000)\r\nzirflow1.dll: 1.2\r\n"
            "zirflow2.dll: \r\nrizevedu.exe: 2.0");
}

// Quotes around the stored path are ignored and case does not matter; an empty entry matches
// nothing, not even an empty path.
TEST(EnvironmentAutorun, QuotedOrNotAnyCase) {
  EXPECT_TRUE(AutorunMatches("\"C:\\Program Files\\ZIR\\ZIRMgr.exe\"", "C:\\Program Files\\ZIR\\ZIRMgr.exe"));
  EXPECT_TRUE(AutorunMatches("c:\\program files\\zir\\zirmgr.exe", "C:\\Program Files\\ZIR\\ZIRMgr.exe"));
  EXPECT_FALSE(AutorunMatches("\"C:\\Old\\ZIRMgr.exe\"", "C:\\Program Files\\ZIR\\ZIRMgr.exe"));
  EXPECT_FALSE(AutorunMatches("", ""));
}

TEST(EnvironmentInstallFolder, FirstSortedKeyWithThePrefix) {
  // Keys are taken in sorted order with an exact-case prefix: "XviD4PSP 5.0" sorts before
  // "XviD4PSP_5", and "xvid4psp" lacks the prefix.
  EXPECT_EQ(PickUninstallKey({"XviD4PSP_5", "Adobe", "XviD4PSP 5.0", "xvid4psp"}, "XviD4PSP"), "XviD4PSP 5.0");
  EXPECT_EQ(PickUninstallKey({"Adobe"}, "XviD4PSP"), "");
  // The folder is taken from a quoted path, or from an unquoted one before its arguments; a bare
  // file name has no folder.
  EXPECT_EQ(UninstallFolder("\"C:\\Program Files\\XviD4PSP 5\\unins000.exe\""), "C:\\Program Files\\XviD4PSP 5");
  EXPECT_EQ(UninstallFolder("C:\\P\\X\\un.exe /S"), "C:\\P\\X");
  EXPECT_EQ(UninstallFolder("unins.exe"), "");
}

TEST(EnvironmentVideoMasks, TheRunOfExtensionKeys) {
  std::vector<std::pair<std::string, std::string>> classes = {
      {"*", "video"}, {".avi", "video"}, {".mkv", "Video"}, {".mp3", "audio"}, {".ts", "video"},
      {"AVIFile", "video"}, {".zzz", "video"}};
  // '*' < '.' < 'A': "*" is skipped, the run is .avi .mkv .mp3 .ts .zzz, and AVIFile ends it.
  EXPECT_EQ(VideoExtensionMasks(classes), "*.avi;*.mkv;*.ts;*.zzz;");
  // A list with no extension keys before AVIFile yields no masks.
  EXPECT_EQ(VideoExtensionMasks({{"AVIFile", "video"}}), "");
}

}  // namespace
}  // namespace zir
