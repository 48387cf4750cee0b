/*
 * Tests the profile store against an in-memory file system. Each profile's [main] keys are checked
 * against its method file, ProfileCfg plus the text before the underscore, and against the common
 * MVAll file. Undeclared keys are removed, disallowed values reset to defaults and absent keys
 * added. Unreadable profiles and damaged declarations leave the file untouched.
 * PrepareProfileFolder applies this to a whole folder: it migrates old names, deletes profiles
 * whose method file is absent and seeds an empty folder from the shipped set. Signatures, listing,
 * name parsing and parameter rows are tested as well.
 */
#include "profiles/profile_store.h"

#include <gtest/gtest.h>

#include "app/log.h"
#include "common/codepage.h"
#include "common/ini_file.h"
#include "platform/clock.h"
#include "platform/memory_filesystem.h"

namespace zir {
namespace {

const std::string kProgram = "C:\\Program Files\\ZIR\\";
const std::string kProfiles = "C:\\Users\\u\\AppData\\Roaming\\ZIR 3.1\\Profiles\\";

// Method file "abc": two methods, a list with an interface-tagged value, a switch, a parameter without
// values, and a caption mentioning the key ExCaptionOnly.
const char* const kAbc =
    "abc_1;Метод abc\r\n"
    "abc_2;Метод abc, точный\r\n"
    "---\r\n"
    "ExAlgo;Шейдер (см. также ExCaptionOnly) // подсказка\r\n"
    "-1;1. Простой\r\n"
    "-5#2;5. Особый\r\n"
    "-13;13. Стандартный;default\r\n"
    "ExFix;Исправлять края;false\r\n"
    "ExFree;Свободное значение\r\n";

// Declarations shared by every method. A line starting with "-" is a value of the parameter above
// it, and a third field "default" marks the value repair falls back to, such as ExMulti's 1.
const char* const kMVAll =
    "ExMulti;Кратность частоты\r\n"
    "-1;x1;default\r\n"
    "-2:1;x2\r\n"
    "-5:2;x2.5\r\n"
    "-MON;по монитору\r\n"
    "ExDwnResize;Размер кадра\r\n"
    "-NO_PARAM;не менять;default\r\n"
    "-w1280;1280\r\n";

class ProfileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The declarations here are single-byte ANSI text, so the code page must be set before
    // Utf8ToAnsi converts the Cyrillic captions.
    SetAnsiCodePage(1251);
    fs.AddFile(kProgram + "ProfileCfg\\abc", Utf8ToAnsi(kAbc));
    fs.AddFile(kProgram + "ProfileCfgAll\\MVAll", Utf8ToAnsi(kMVAll));
    fs.AddDir(kProfiles);
    fs.AddDir("C:\\Logs");
    log.SetPath("C:\\Logs\\Log.txt");
    folders = ProgramProfileFolders(kProgram, kProfiles);
  }
  std::string P(const std::string& name) { return kProfiles + name; }
  // Reads one [main] key of a stored profile; "<absent>" tells a missing key apart from an empty
  // value.
  std::string Value(const std::string& name, const std::string& key) {
    auto v = IniText(fs.Content(P(name))).Get("main", key);
    return v ? *v : "<absent>";
  }

  MemoryFileSystem fs;
  ManualClock clock;
  Log log{fs, clock};
  ProfileFolders folders;
};

// Every key here is declared and every value allowed, including the empty ExFree, so validation
// must leave this profile byte for byte.
const char* const kValid =
    "[main]\r\nExMethod=abc_1\r\nExAlgo=13\r\nExFix=0\r\nExFree=\r\nExMulti=5:2\r\nExDwnResize=NO_PARAM\r\n";

TEST_F(ProfileStoreTest, FoldersOfTheProgram) {
  EXPECT_EQ(folders.profileCfgDir, kProgram + "ProfileCfg\\");
  EXPECT_EQ(folders.mvAllPath, kProgram + "ProfileCfgAll\\MVAll");
  EXPECT_EQ(folders.seedDir, kProgram + "Resources\\Profiles\\");
}

// Equal stamps show the file was not even rewritten with the same bytes.
TEST_F(ProfileStoreTest, ConsistentProfileIsNotRewritten) {
  fs.AddFile(P("1280x720@25"), kValid);
  FileStamp before = fs.Stamp(P("1280x720@25"));
  EXPECT_EQ(ValidateProfile(fs, &log, folders.profileCfgDir, folders.mvAllPath, P("1280x720@25")),
            ProfileCheck::Unchanged);
  EXPECT_EQ(fs.Stamp(P("1280x720@25")), before);
}

TEST_F(ProfileStoreTest, RepairRemovesUndeclaredKeysAndResetsDisallowedValues) {
  fs.AddFile(P("p"),
             "[main]\r\n"
             "ExMethod=abc_9\r\n"        // not a value of the header: the header's default
             "ExAlgo=5#2\r\n"            // tagged value, 5 allowed: kept as written
             "ExFix=true\r\n"            // a switch holds only 0 or 1: the default
             "ExFree=anything\r\n"       // declared without values: always the default (empty)
             "ExUnknown=7\r\n"           // no declaration mentions it: removed
             "ExCaptionOnly=3\r\n"       // only a caption mentions it: kept
             "ExDwnResize=w1280\r\n"
             "[other]\r\nExUnknown=8\r\n");
  EXPECT_EQ(ValidateProfile(fs, &log, folders.profileCfgDir, folders.mvAllPath, P("p")), ProfileCheck::Repaired);
  EXPECT_EQ(Value("p", "ExMethod"), "abc_2");
  EXPECT_EQ(Value("p", "ExAlgo"), "5#2");
  EXPECT_EQ(Value("p", "ExFix"), "0");
  EXPECT_EQ(Value("p", "ExFree"), "");
  EXPECT_EQ(Value("p", "ExUnknown"), "<absent>");
  EXPECT_EQ(Value("p", "ExCaptionOnly"), "3");
  EXPECT_EQ(Value("p", "ExMulti"), "1");  // missing: added with its default
  EXPECT_EQ(Value("p", "ExDwnResize"), "w1280");
  // Another section is not the profile's; its keys are left alone.
  EXPECT_EQ(IniText(fs.Content(P("p"))).Get("other", "ExUnknown").value_or(""), "8");
  // A second pass finds nothing left to repair.
  EXPECT_EQ(ValidateProfile(fs, &log, folders.profileCfgDir, folders.mvAllPath, P("p")), ProfileCheck::Unchanged);
}

// A UTF-16LE method file is read correctly. A repaired UTF-8 BOM profile keeps that encoding. In
// the signature, the four empty values after 13 (ExPel, ExBlockSize, ExSadml, ExBlend) give five
// spaces before NO_PARAM, and four more empties follow it.
TEST_F(ProfileStoreTest, UnicodeProfilesAndMethodFilesAreCheckedAndRepairedInTheirOwnEncoding) {
  auto utf16 = [](const std::string& utf8) { return "\xFF\xFE" + Utf8ToUtf16Le(utf8); };
  fs.AddFile(kProgram + "ProfileCfg\\abc", utf16(kAbc));  // saved again from Notepad as "Unicode"
  fs.AddFile(P("1280x720@25"), utf16(kValid));
  fs.AddFile(P("p"), "\xEF\xBB\xBF[main]\r\nExMethod=abc_1\r\nExAlgo=99\r\nExUnknown=1\r\n");
  ProfileValidator v(fs, &log, folders.profileCfgDir, folders.mvAllPath);
  EXPECT_EQ(v.Validate(P("1280x720@25")), ProfileCheck::Unchanged);
  ASSERT_EQ(v.Validate(P("p")), ProfileCheck::Repaired);
  const std::string repaired = fs.Content(P("p"));
  EXPECT_EQ(IniText(repaired).Encoding(), TextEncoding::Utf8Bom);
  EXPECT_EQ(Value("p", "ExAlgo"), "13");
  EXPECT_EQ(Value("p", "ExUnknown"), "<absent>");
  EXPECT_EQ(ProfileSignature(fs, P("1280x720@25")), "abc_1 5:2 13     NO_PARAM    ");
}

// The part after '#' is set aside for the check. 5#2 and 13#1 keep their tags because 5 and 13 are
// ExAlgo values. 7#2, a bare #2 and an empty value fall back to the default 13, and "13 " is
// expected back as 13.
TEST_F(ProfileStoreTest, TaggedValueIsCheckedWithoutItsTag) {
  struct Case { const char* stored; const char* after; };
  const Case cases[] = {{"5#2", "5#2"}, {"13#1", "13#1"}, {"7#2", "13"}, {"#2", "13"}, {"", "13"}, {"13 ", "13"}};
  for (const Case& c : cases) {
    fs.AddFile(P("p"), std::string("[main]\r\nExMethod=abc_1\r\nExAlgo=") + c.stored + "\r\n");
    ValidateProfile(fs, &log, folders.profileCfgDir, folders.mvAllPath, P("p"));
    EXPECT_EQ(Value("p", "ExAlgo"), c.after) << c.stored;
  }
}

TEST_F(ProfileStoreTest, KeyRemovalIsAPlainSubstringTest) {
  // "Ex" and "Multi" occur inside declared keys and so survive; the removal is literal, letter case counts.
  fs.AddFile(P("p"), "[main]\r\nExMethod=abc_1\r\nEx=1\r\nMulti=2\r\nexalgo=1\r\nExAlgoX=4\r\n");
  ValidateProfile(fs, &log, folders.profileCfgDir, folders.mvAllPath, P("p"));
  EXPECT_EQ(Value("p", "Ex"), "1");
  EXPECT_EQ(Value("p", "Multi"), "2");
  // ExAlgoX is removed because no declaration text contains it, even though ExAlgo is declared.
  EXPECT_EQ(Value("p", "ExAlgoX"), "<absent>");
  // "exalgo" is not in the declarations as written, so it goes, and ExAlgo comes back with its default.
  EXPECT_EQ(Value("p", "ExAlgo"), "13");
}

TEST_F(ProfileStoreTest, KeysOfOtherSectionsDoNotTouchTheProfilesKeys) {
  // "exalgo" is mentioned nowhere as written; in [other] it is no parameter, so [main]'s ExAlgo keeps the
  // user's 5 (and is not reset at every start).
  fs.AddFile(P("p"), "[main]\r\nExMethod=abc_1\r\nExAlgo=5\r\n[other]\r\nexalgo=1\r\n");
  ValidateProfile(fs, &log, folders.profileCfgDir, folders.mvAllPath, P("p"));
  EXPECT_EQ(Value("p", "ExAlgo"), "5");
  EXPECT_EQ(ValidateProfile(fs, &log, folders.profileCfgDir, folders.mvAllPath, P("p")), ProfileCheck::Unchanged);
}

TEST_F(ProfileStoreTest, ExMethodInAnyLetterCaseIsNeverRemoved) {
  fs.AddFile(P("p"), "[main]\r\nexmethod=abc_1\r\n");
  ValidateProfile(fs, &log, folders.profileCfgDir, folders.mvAllPath, P("p"));
  EXPECT_EQ(Value("p", "ExMethod"), "abc_1");
}

// gone_1 leads to a ProfileCfg file named gone, which does not exist. A value holding a path is
// treated the same way rather than reaching MVAll. Both profiles are deleted.
TEST_F(ProfileStoreTest, MissingMethodFileDeletesTheProfile) {
  fs.AddFile(P("a"), "[main]\r\nExMethod=gone_1\r\nExAlgo=13\r\n");
  fs.AddFile(P("b"), "[main]\r\nExMethod=..\\ProfileCfgAll\\MVAll\r\n");  // a path names no method file
  EXPECT_EQ(ValidateProfile(fs, &log, folders.profileCfgDir, folders.mvAllPath, P("a")), ProfileCheck::Deleted);
  EXPECT_EQ(ValidateProfile(fs, &log, folders.profileCfgDir, folders.mvAllPath, P("b")), ProfileCheck::Deleted);
  EXPECT_FALSE(fs.FileExists(P("a")));
  EXPECT_FALSE(fs.FileExists(P("b")));
}

// Only the first underscore counts. The file lookup for ABC ignores letter case, but ABC is not
// itself a header value, so it is replaced and abc_2 is expected.
TEST_F(ProfileStoreTest, MethodNameIsTheTextBeforeTheUnderscore) {
  EXPECT_EQ(MethodNameOf("abc_2"), "abc");
  EXPECT_EQ(MethodNameOf("abc"), "abc");
  EXPECT_EQ(MethodNameOf("a_b_c"), "a");
  fs.AddFile(P("p"), "[main]\r\nExMethod=ABC\r\n");  // file names ignore letter case; value not in header
  ValidateProfile(fs, &log, folders.profileCfgDir, folders.mvAllPath, P("p"));
  EXPECT_EQ(Value("p", "ExMethod"), "abc_2");
}

// Files that are not profiles we can judge are kept as they are, and nothing crashes.
TEST_F(ProfileStoreTest, BadProfilesAreKeptUntouched) {
  // The array holds NUL bytes, so the string takes the array size minus the terminator instead of
  // stopping at the first NUL. The huge case is 2 << 20 bytes. In the _2 case nothing precedes the
  // underscore, so that file is kept rather than deleted.
  const char raw[] = "\x00\xff\xfe[main\x00]\r\nExMethod\x00=abc_1";
  const std::string binary(raw, sizeof raw - 1);
  const std::pair<const char*, std::string> bad[] = {
      {"empty", ""},
      {"binary", binary},
      {"no-main", "ExMethod=abc_1\r\nExAlgo=99\r\n"},
      {"other-section", "[settings]\r\nExMethod=abc_1\r\n"},
      {"huge", "[main]\r\nExMethod=abc_1\r\n" + std::string(2 << 20, 'a')},
      {"no-method-name", "[main]\r\nExMethod=_2\r\nExAlgo=99\r\n"},
  };
  for (auto& [name, bytes] : bad) fs.AddFile(P(name), bytes);
  for (auto& [name, bytes] : bad) {
    EXPECT_EQ(ValidateProfile(fs, &log, folders.profileCfgDir, folders.mvAllPath, P(name)), ProfileCheck::LeftAsIs)
        << name;
    EXPECT_EQ(fs.Content(P(name)), bytes) << name;
  }
}

// A value is split at its first '='. ExFree's x=y resets to empty, and 2:1=3 is no ExMulti value,
// so ExMulti falls back to 1.
TEST_F(ProfileStoreTest, DuplicateKeysAndEqualsSignsInValues) {
  fs.AddFile(P("p"),
             "[main]\r\nExMethod=abc_1\r\nExAlgo=1\r\nExAlgo=99\r\nExUnknown=a=b\r\nExFree=x=y\r\nExMulti=2:1=3\r\n");
  EXPECT_EQ(ValidateProfile(fs, &log, folders.profileCfgDir, folders.mvAllPath, P("p")), ProfileCheck::Repaired);
  EXPECT_EQ(Value("p", "ExAlgo"), "1");  // the first of two equal keys is the one read
  EXPECT_EQ(Value("p", "ExUnknown"), "<absent>");
  EXPECT_EQ(Value("p", "ExFree"), "");
  EXPECT_EQ(Value("p", "ExMulti"), "1");
}

// The profile holds an undeclared key and a disallowed value, so any repair would be visible; none
// must happen.
TEST_F(ProfileStoreTest, DamagedDeclarationsLeaveProfilesAlone) {
  const char* const profile = "[main]\r\nExMethod=abc_1\r\nExUnknown=1\r\nExAlgo=99\r\n";
  // The explicit length 16 keeps two NUL bytes that a C string would cut off.
  const std::pair<const char*, std::string> damaged[] = {
      {"empty method file", ""},
      {"binary method file", std::string("abc_1;x\r\n---\r\n\0\0\0", 16)},
      {"no separator", "abc_1;x\r\nExAlgo;y\r\n"},
      {"no method values", "---\r\nExAlgo;y\r\n-1;1\r\n"},
      {"huge", "abc_1;x\r\n---\r\n" + std::string(2 << 20, 'E')},
  };
  for (auto& [what, text] : damaged) {
    fs.AddFile(kProgram + "ProfileCfg\\abc", text);
    fs.AddFile(P("p"), profile);
    EXPECT_EQ(ValidateProfile(fs, &log, folders.profileCfgDir, folders.mvAllPath, P("p")), ProfileCheck::LeftAsIs)
        << what;
    EXPECT_EQ(fs.Content(P("p")), profile) << what;
  }
}

TEST_F(ProfileStoreTest, MissingCommonDeclarationsOrMethodFolderLeaveProfilesAlone) {
  const char* const profile = "[main]\r\nExMethod=abc_1\r\nExMulti=5:2\r\n";
  fs.AddFile(P("p"), profile);
  fs.DeleteFile(folders.mvAllPath);
  EXPECT_EQ(ValidateProfile(fs, &log, folders.profileCfgDir, folders.mvAllPath, P("p")), ProfileCheck::LeftAsIs);
  EXPECT_EQ(fs.Content(P("p")), profile);
  // A program folder without ProfileCfg at all is a broken installation: no profile is deleted for it.
  fs.AddFile(P("q"), "[main]\r\nExMethod=gone_1\r\n");
  EXPECT_EQ(ValidateProfile(fs, &log, kProgram + "NoSuchFolder\\", folders.mvAllPath, P("q")),
            ProfileCheck::LeftAsIs);
  EXPECT_TRUE(fs.FileExists(P("q")));
}

// A rewrite that fails is reported as LeftAsIs, and the old 99 stays.
TEST_F(ProfileStoreTest, FailedWriteKeepsTheOldFile) {
  fs.AddFile(P("p"), "[main]\r\nExMethod=abc_1\r\nExAlgo=99\r\n");
  fs.SetReadOnly(P("p"));
  EXPECT_EQ(ValidateProfile(fs, &log, folders.profileCfgDir, folders.mvAllPath, P("p")), ProfileCheck::LeftAsIs);
  EXPECT_EQ(Value("p", "ExAlgo"), "99");
}

// An old name uses X for both separators: the first becomes x and the second @, with spaces
// removed. Names with a single X, an @ already in place or a lowercase x give an empty result,
// meaning no rename. aXbXcXd shows that only the first two X are touched.
TEST_F(ProfileStoreTest, NameMigration) {
  struct Case { const char* name; const char* renamed; };
  const Case cases[] = {
      {"1280X720X25", "1280x720@25"},   {"1280X720@25", ""}, {"1280x720x25", ""},
      {" 1280 X 720 X 23.976 ", "1280x720@23.976"}, {"1280X720", ""}, {"aXbXcXd", "axb@cXd"},
  };
  for (const Case& c : cases) EXPECT_EQ(MigratedProfileName(c.name), c.renamed) << c.name;
}

// 1280X720X25 is renamed. 720X576X25 stays because 720x576@25 already exists, and that file gains
// its absent keys. 640x480@30 is deleted. The Ref sub-folder file is neither listed nor removed.
// The expected list puts 720x576@25 before 720X576X25, which plain byte order would not.
TEST_F(ProfileStoreTest, PrepareRenamesValidatesAndKeepsSubFolders) {
  fs.AddFile(P("1280X720X25"), kValid);
  fs.AddFile(P("1920X1080@25"), kValid);
  fs.AddFile(P("720X576X25"), kValid);
  fs.AddFile(P("720x576@25"), "[main]\r\nExMethod=abc_2\r\n");  // the new name is taken: no rename
  fs.AddFile(P("640x480@30"), "[main]\r\nExMethod=gone\r\n");
  fs.AddFile(P("Ref\\1920x1080@50"), "[main]\r\nExMethod=gone\r\n");
  ProfileFolderResult r = PrepareProfileFolder(fs, log, folders);
  EXPECT_EQ(r.renamed, 1);
  EXPECT_EQ(r.deleted, 1);
  EXPECT_EQ(r.repaired, 1);  // 720x576@25 gets its missing keys
  EXPECT_EQ(r.seeded, 0);
  EXPECT_EQ(r.profiles, (std::vector<std::string>{"1280x720@25", "1920X1080@25", "720x576@25", "720X576X25"}));
  EXPECT_EQ(fs.Content(P("1280x720@25")), kValid);
  EXPECT_TRUE(fs.FileExists(P("Ref\\1920x1080@50")));  // a sub-folder is not a profile
}

TEST_F(ProfileStoreTest, EmptyFolderIsSeededFromTheShippedSet) {
  fs.AddFile(kProgram + "Resources\\Profiles\\1280x720@25", kValid);
  fs.AddFile(kProgram + "Resources\\Profiles\\1920x1080@25", kValid);
  fs.AddFile(kProgram + "Resources\\Profiles\\Ref 3\\gpu\\1920x1080@25", "[main]\r\nExMethod=abc_2\r\n");
  ProfileFolderResult r = PrepareProfileFolder(fs, log, folders);
  EXPECT_EQ(r.seeded, 2);
  EXPECT_EQ(r.profiles, (std::vector<std::string>{"1280x720@25", "1920x1080@25"}));
  EXPECT_EQ(fs.Content(P("1920x1080@25")), kValid);
}

TEST_F(ProfileStoreTest, FolderWithOneProfileIsNotSeeded) {
  fs.AddFile(kProgram + "Resources\\Profiles\\1280x720@25", kValid);
  fs.AddFile(P("own"), kValid);
  ProfileFolderResult r = PrepareProfileFolder(fs, log, folders);
  EXPECT_EQ(r.seeded, 0);
  EXPECT_EQ(r.profiles, (std::vector<std::string>{"own"}));
}

// The folder's only profile is deleted for its absent method file, and the emptied folder then
// receives the shipped profile.
TEST_F(ProfileStoreTest, FolderEmptiedByTheMethodRuleIsSeeded) {
  fs.AddFile(kProgram + "Resources\\Profiles\\1280x720@25", kValid);
  fs.AddFile(P("old"), "[main]\r\nExMethod=gone_1\r\n");
  ProfileFolderResult r = PrepareProfileFolder(fs, log, folders);
  EXPECT_EQ(r.deleted, 1);
  EXPECT_EQ(r.profiles, (std::vector<std::string>{"1280x720@25"}));
}

// Names outside code page 1251 are still repaired and migrated: 日本X720X25 becomes 日本x720@25.
TEST_F(ProfileStoreTest, NamesOutsideTheCodePageAndOddNames) {
  fs.AddFile(P("1280x720@25 ★ мой"), "[main]\r\nExMethod=abc_1\r\nExAlgo=99\r\n");
  fs.AddFile(P("日本X720X25"), kValid);
  ProfileFolderResult r = PrepareProfileFolder(fs, log, folders);
  EXPECT_EQ(r.renamed, 1);
  EXPECT_EQ(r.repaired, 1);
  EXPECT_EQ(Value("1280x720@25 ★ мой", "ExAlgo"), "13");
  EXPECT_TRUE(fs.FileExists(P("日本x720@25")));
}

TEST_F(ProfileStoreTest, MethodFilesWithRussianAndForeignNames) {
  // Profiles are single-byte text: a Cyrillic method name arrives as Windows-1251 bytes.
  fs.AddFile(kProgram + "ProfileCfg\\Метод", Utf8ToAnsi("Метод_1;Русский метод\r\n---\r\nExAlgo;Шейдер\r\n-1;1;default\r\n"));
  fs.AddFile(kProgram + "ProfileCfg\\★", "x_1;x\r\n---\r\n");  // no profile can name it; listed harmlessly
  fs.AddFile(P("p"), Utf8ToAnsi("[main]\r\nExMethod=Метод_1\r\nExAlgo=7\r\n"));
  EXPECT_EQ(ValidateProfile(fs, &log, folders.profileCfgDir, folders.mvAllPath, P("p")), ProfileCheck::Repaired);
  EXPECT_EQ(Value("p", "ExMethod"), "Метод_1");
  EXPECT_EQ(Value("p", "ExAlgo"), "1");
  // The row name is compared as UTF-8 text, although the profile holds 1251 bytes.
  std::vector<MenuItm> rows = BuildParameterRows(fs, folders, "p", 0);
  ASSERT_GE(rows.size(), 4u);
  bool methodShown = false;
  for (const MenuItm& r : rows) methodShown = methodShown || (r.name == "Метод_1" && r.state == "default");
  EXPECT_TRUE(methodShown);
}

// The folder preparation loads each declaration file once, however many profiles use it, and its result
// equals checking each profile on its own.
class CountingFileSystem : public MemoryFileSystem {
 public:
  // Counts every read whose path contains ProfileCfg, and that includes ProfileCfgAll\MVAll.
  bool ReadFile(const std::string& path, std::string& bytes) override {
    if (path.find("ProfileCfg") != std::string::npos) ++declarationReads;
    return MemoryFileSystem::ReadFile(path, bytes);
  }
  int declarationReads = 0;
};

// Forty profiles mix two methods (xyz_1 when i is a multiple of 3), ExAlgo values 0 to 13 and one
// of five undeclared ExK keys. The folder pass must read abc, xyz and MVAll once each. Every
// resulting file must match what validating it alone, with no log, produces.
TEST_F(ProfileStoreTest, DeclarationsAreReadOncePerFolderAndGiveTheSameResult) {
  CountingFileSystem cached, single;
  // Both pointers are cast to the base type so that the braced list deduces a single element type.
  for (MemoryFileSystem* m : {static_cast<MemoryFileSystem*>(&cached), static_cast<MemoryFileSystem*>(&single)}) {
    m->AddFile(kProgram + "ProfileCfg\\abc", Utf8ToAnsi(kAbc));
    m->AddFile(kProgram + "ProfileCfg\\xyz", "xyz_1;x\r\n---\r\nExAlgo;a\r\n-1;1;default\r\n");
    m->AddFile(kProgram + "ProfileCfgAll\\MVAll", Utf8ToAnsi(kMVAll));
    m->AddDir(kProfiles);
    for (int i = 0; i < 40; ++i) {
      std::string body = "[main]\r\nExMethod=" + std::string(i % 3 == 0 ? "xyz_1" : "abc_1") +
                         "\r\nExAlgo=" + std::to_string(i % 14) + "\r\nExK" + std::to_string(i % 5) + "=1\r\n";
      m->AddFile(kProfiles + "p" + std::to_string(i), body);
    }
  }
  Log quiet(cached, clock);
  PrepareProfileFolder(cached, quiet, folders);
  EXPECT_EQ(cached.declarationReads, 3);  // abc, xyz and MVAll
  for (const std::string& name : single.ListFiles(kProfiles))
    ValidateProfile(single, nullptr, folders.profileCfgDir, folders.mvAllPath, kProfiles + name);
  for (const std::string& name : single.ListFiles(kProfiles))
    EXPECT_EQ(cached.Content(kProfiles + name), single.Content(kProfiles + name)) << name;
}

// Values follow the twelve-key order, joined by single spaces, and other keys such as ExOther are
// left out. In nopel, the absent ExPel makes the double space, and the seven absent keys after
// ExBlockSize give seven trailing spaces.
TEST_F(ProfileStoreTest, Signature) {
  fs.AddFile(P("full"),
             "[main]\r\nExMethod=abc_1\r\nExMulti=5:2\r\nExAlgo=13\r\nExPel=2\r\nExBlockSize=16\r\nExSadml=0\r\n"
             "ExBlend=true\r\nExDwnResize=NO_PARAM\r\nExConvertFps=1\r\nExRecalc=false\r\nTypeDist=0\r\n"
             "Badsad=2000:24\r\nExOther=9\r\n");
  EXPECT_EQ(ProfileSignature(fs, P("full")), "abc_1 5:2 13 2 16 0 true NO_PARAM 1 false 0 2000:24");
  fs.AddFile(P("nopel"), "[main]\r\nExMethod=abc_1\r\nExMulti=1\r\nExAlgo=13\r\nExBlockSize=16\r\n");
  EXPECT_EQ(ProfileSignature(fs, P("nopel")), "abc_1 1 13  16       ");
  EXPECT_EQ(ProfileSignature(fs, P("missing")), "");
}

// Sub-folders are not listed, and names come back in order. ReadProfileKey returns its last
// argument when the key or the whole file is absent.
TEST_F(ProfileStoreTest, ListAndReadKeys) {
  EXPECT_TRUE(ListProfiles(fs, kProfiles).empty());
  fs.AddFile(P("1920x1080@25"), kValid);
  fs.AddFile(P("1280x720@25"), kValid);
  fs.AddDir(P("sub"));
  EXPECT_EQ(ListProfiles(fs, kProfiles), (std::vector<std::string>{"1280x720@25", "1920x1080@25"}));
  EXPECT_EQ(ReadProfileKey(fs, kProfiles, "1280x720@25", "ExMulti", "1"), "5:2");
  EXPECT_EQ(ReadProfileKey(fs, kProfiles, "1280x720@25", "ExPel", "x"), "x");
  EXPECT_EQ(ReadProfileKey(fs, kProfiles, "nothing", "ExMulti", "1"), "1");
}

// A name reads as width x height @ rate. Spaces around the rate are allowed. A part that is absent
// or not a number reads as 0, and the parts before it still parse.
TEST_F(ProfileStoreTest, ProfileNameParts) {
  struct Case { const char* name; double w, h, f; };
  const Case cases[] = {
      {"1280x720@23.976", 1280, 720, 23.976}, {"720x576@ 25 ", 720, 576, 25}, {"1280x720", 1280, 720, 0},
      {"abc", 0, 0, 0},                        {"x@", 0, 0, 0},                {"1920x1080@abc", 1920, 1080, 0},
  };
  for (const Case& c : cases) {
    ProfileNameParts p = ParseProfileName(c.name);
    EXPECT_DOUBLE_EQ(p.width, c.w) << c.name;
    EXPECT_DOUBLE_EQ(p.height, c.h) << c.name;
    EXPECT_DOUBLE_EQ(p.rate, c.f) << c.name;
  }
}

// State "default" marks the profile's current value, not the declared default, so 5#2 is marked
// and 13 is not. A stored switch of 1 shows as true. The text after // in a caption becomes the
// hint. MVAll's values appear among the rows too.
TEST_F(ProfileStoreTest, ParameterRowsShowTheProfilesValues) {
  fs.AddFile(P("p"), "[main]\r\nExMethod=abc_2\r\nExAlgo=5#2\r\nExFix=1\r\nExMulti=5:2\r\n");
  std::vector<MenuItm> rows = BuildParameterRows(fs, folders, "p", 1);
  auto find = [&](const std::string& name) -> const MenuItm* {
    for (const MenuItm& r : rows)
      if (r.name == name) return &r;
    return nullptr;
  };
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "abc_1");
  EXPECT_EQ(rows[0].state, "");
  EXPECT_EQ(rows[1].name, "abc_2");
  EXPECT_EQ(rows[1].state, "default");
  EXPECT_EQ(rows[2].name, "---");
  ASSERT_NE(find("5#2"), nullptr);
  EXPECT_EQ(find("5#2")->state, "default");
  EXPECT_EQ(find("5#2")->shown, 0);  // interface 1 does not show a #2 row
  EXPECT_EQ(find("13")->state, "");
  EXPECT_EQ(find("ExFix")->state, "true");
  EXPECT_EQ(find("ExAlgo")->hint, "подсказка");
  EXPECT_EQ(find("5:2")->state, "default");
  EXPECT_EQ(find("NO_PARAM")->state, "");
}

}  // namespace
}  // namespace zir
