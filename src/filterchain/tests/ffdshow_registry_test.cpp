/*
 * Tests the ffdshow registry handling over an in-memory registry and filesystem. Configure writes
 * the manager's values only into ffdshow keys that already exist and returns the window message
 * number that was agreed on. Save takes a snapshot of the user's decoder and raw-video values, and
 * Restore writes them back with their original types; when the snapshot holds the manager's own
 * AviSynth wrapper, Restore empties the script instead. Other tests cover when the first-use
 * configuration command runs, how version text is formatted, and a table showing how the remote
 * message number is agreed between the manager's settings and ffdshow's values.
 */
#include "filterchain/ffdshow_registry.h"

#include <gtest/gtest.h>

#include "platform/memory_filesystem.h"
#include "platform/memory_registry.h"

namespace zir {
namespace {

// kDec is the per-user default decoder key, kBase is the base key that holds the remote-control
// switches, and kRaw is the raw-video flavour's default key. These tests use them under
// CurrentUser only.
const std::string kDec = "Software\\GNU\\ffdshow\\default\\";
const std::string kBase = "Software\\GNU\\ffdshow\\";
const std::string kRaw = "Software\\GNU\\ffdshow_raw\\default\\";

// Builds a value with an explicit type, so the tests can check that Restore brings back the type
// as well as the text, including a MultiString with an embedded NUL.
RegValue Str(const std::string& s, RegType t = RegType::String) {
  RegValue v;
  v.type = t;
  v.text = s;
  return v;
}

class FfdshowRegistryTest : public ::testing::Test {
 protected:
  // ffd keeps the registry it is given, and members are built in declaration order, so reg must
  // stay declared before ffd.
  FfdshowRegistryTest() : ffd(reg) {
    config.settingsRoot = "C:\\Users\\u\\AppData\\Roaming\\ZIR 3.1\\";
    // Configure returns this number whenever the agreed message is the registered one, so the
    // expectations compare against 0xC123.
    config.registeredMessage = 0xC123;
  }
  // Returns nullopt when the value is absent, which is how the tests check that nothing was
  // written.
  std::optional<uint32_t> Dword(const std::string& key, const std::string& name) {
    return reg.ReadDword(RegRoot::CurrentUser, key, name);
  }
  std::optional<RegValue> Value(const std::string& key, const std::string& name) {
    return reg.Read(RegRoot::CurrentUser, key, name);
  }
  // An installed ffdshow's keys: the base key with its default settings key.
  void InstallKeys() {
    reg.AddKey(RegRoot::CurrentUser, kBase);
    reg.AddKey(RegRoot::CurrentUser, kDec);
  }
  MemoryRegistry reg;
  FfdshowRegistry ffd;
  FfdshowConfig config;
};

TEST_F(FfdshowRegistryTest, ConfigureWritesTheManagersValuesIntoExistingKeysOnly) {
  InstallKeys();
  // With the default config, Configure writes dropOnDelay 0 and grabPath, which is settingsRoot
  // plus "temp\\", into the decoder key. It writes isRemote and rawv as 1 into the base key.
  EXPECT_EQ(ffd.Configure("32", config), 0xC123u);
  EXPECT_EQ(Dword(kDec, "dropOnDelay"), 0u);
  EXPECT_EQ(reg.ReadString(RegRoot::CurrentUser, kDec, "grabPath"), config.settingsRoot + "temp\\");
  EXPECT_EQ(Dword(kBase, "isRemote"), 1u);
  EXPECT_EQ(Dword(kBase, "rawv"), 1u);
  EXPECT_EQ(Dword(kBase, "remoteMessageMode"), std::nullopt);  // from the registry: nothing written
  EXPECT_FALSE(reg.KeyExists(RegRoot::CurrentUser, kRaw));      // never created

  // Without ffdshow's keys, Configure returns nullopt and creates nothing.
  MemoryRegistry bare;
  FfdshowRegistry none(bare);
  EXPECT_EQ(none.Configure("32", config), std::nullopt);
  EXPECT_FALSE(bare.KeyExists(RegRoot::CurrentUser, kBase));
}

TEST_F(FfdshowRegistryTest, RawFlagOnlyWithForceRawOne) {
  InstallKeys();
  // rawv is written only when forceRawInDecoder is 1; a value of 0 leaves it absent.
  config.forceRawInDecoder = 0;
  ffd.Configure("", config);
  EXPECT_EQ(Dword(kBase, "rawv"), std::nullopt);
  config.forceRawInDecoder = 1;
  // The manager picks its own number, 32786. Configure returns that number and sets
  // remoteMessageMode to 1, as in the last row of the agreement table.
  config.message = {false, 32786};
  EXPECT_EQ(ffd.Configure("", config), 32786u);
  EXPECT_EQ(Dword(kBase, "rawv"), 1u);
  EXPECT_EQ(Dword(kBase, "remoteMessageMode"), 1u);
}

TEST_F(FfdshowRegistryTest, ExitRestoresTheUsersValuesWithTheirTypes) {
  InstallKeys();
  reg.WriteDword(RegRoot::CurrentUser, kDec, "dropOnDelay", 1);
  reg.WriteDword(RegRoot::CurrentUser, kDec, "isAvisynth", 1);
  reg.Write(RegRoot::CurrentUser, kDec, "AvisynthScript", Str("LanczosResize(1280,720)"));
  reg.Write(RegRoot::CurrentUser, kDec, "avisynthScriptMULTI_SZ", Str(std::string("a\0b", 3), RegType::MultiString));
  reg.WriteDword(RegRoot::CurrentUser, kRaw, "dropOnDelay", 1);
  reg.Write(RegRoot::CurrentUser, kRaw, "grabPath", Str("D:\\grabs\\", RegType::ExpandString));
  // The snapshot is taken before Configure overwrites the values. Values changed afterwards, even
  // one whose type changed to String, are still put back as they were saved.
  ffd.Save("32");
  ffd.Configure("32", config);
  reg.Write(RegRoot::CurrentUser, kDec, "AvisynthScript", Str("global zirpath=...\r\n import(zirpath+\"AVS\\ffdshow.avs\")"));
  reg.Write(RegRoot::CurrentUser, kDec, "avisynthScriptMULTI_SZ", Str("x", RegType::String));
  ffd.Restore();
  EXPECT_EQ(Dword(kDec, "dropOnDelay"), 1u);
  EXPECT_EQ(Dword(kDec, "isAvisynth"), 1u);
  EXPECT_EQ(Value(kDec, "AvisynthScript")->text, "LanczosResize(1280,720)");
  EXPECT_EQ(Value(kDec, "avisynthScriptMULTI_SZ")->type, RegType::MultiString);
  EXPECT_EQ(Value(kDec, "avisynthScriptMULTI_SZ")->text, std::string("a\0b", 3));
  // A value the user did not have goes away again.
  EXPECT_EQ(Value(kDec, "grabPath"), std::nullopt);
  EXPECT_EQ(Dword(kRaw, "dropOnDelay"), 1u);
  EXPECT_EQ(Value(kRaw, "grabPath")->type, RegType::ExpandString);
  EXPECT_EQ(Value(kRaw, "grabPath")->text, "D:\\grabs\\");
  // The base key's switches are ffdshow's own remote set-up and stay.
  EXPECT_EQ(Dword(kBase, "isRemote"), 1u);
}

TEST_F(FfdshowRegistryTest, ALeftOverManagerWrapperIsSanitisedAway) {
  // No InstallKeys is called here; the writes create the decoder key. The saved script is the
  // manager's wrapper with leading blanks and different letter case. Restore empties the script
  // and its MultiString copy, keeps the MultiString type, and switches isAvisynth off.
  reg.WriteDword(RegRoot::CurrentUser, kDec, "isAvisynth", 1);
  reg.Write(RegRoot::CurrentUser, kDec, "AvisynthScript",
            Str("  \r\nglobal zirpath=\"C:\\ZIR 3.1\\\"\r\nTry {\r\n import(zirpath+\"AVS\\ffdShow.avs\")\r\n}"));
  reg.Write(RegRoot::CurrentUser, kDec, "avisynthScriptMULTI_SZ", Str("import", RegType::MultiString));
  ffd.Save("");
  ffd.Restore();
  EXPECT_EQ(Value(kDec, "AvisynthScript")->text, "");
  EXPECT_EQ(Value(kDec, "avisynthScriptMULTI_SZ")->text, "");
  EXPECT_EQ(Value(kDec, "avisynthScriptMULTI_SZ")->type, RegType::MultiString);
  EXPECT_EQ(Dword(kDec, "isAvisynth"), 0u);
}

TEST_F(FfdshowRegistryTest, NothingIsRestoredWithoutASaveOrForOtherFlavours) {
  // Restore without an earlier Save leaves the value as it was. Save("64") records nothing, unlike
  // the "32" and "" calls above.
  reg.WriteDword(RegRoot::CurrentUser, kDec, "dropOnDelay", 0);
  ffd.Restore();
  EXPECT_EQ(Dword(kDec, "dropOnDelay"), 0u);
  ffd.Save("64");
  EXPECT_FALSE(ffd.Decoder().saved);
}

TEST(FfdshowFirstUse, ConfigurationStartsOnlyWhenInstalledWithoutUserKey) {
  MemoryFileSystem fs;
  fs.AddDir("C:\\Program Files\\ffdshow");
  fs.AddFile("C:\\Program Files\\ffdshow\\ffdshow.ax", "MZ");
  // Records each command instead of running it.
  struct Runs : FfdshowConfiguration {
    void Run(const std::string& cmd) override { lines.push_back(cmd); }
    std::vector<std::string> lines;
  } run;
  const std::vector<std::string>& runs = run.lines;
  MemoryRegistry reg;
  // No pth value under LocalMachine means ffdshow is not installed. The call still returns true,
  // and no command runs.
  EXPECT_TRUE(EnsureFfdshowDefaults(reg, fs, run));  // not installed
  // pth gives the install folder. ffdshow.ax is there and there is no user decoder key, so exactly
  // one rundll32 "...ffdshow.ax",configure command runs.
  reg.WriteString(RegRoot::LocalMachine, "SOFTWARE\\GNU\\ffdshow\\", "pth", "C:\\Program Files\\ffdshow");
  EXPECT_TRUE(EnsureFfdshowDefaults(reg, fs, run));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], "rundll32 \"C:\\Program Files\\ffdshow\\ffdshow.ax\",configure");
  // Once the user's decoder key exists, no further command runs.
  reg.AddKey(RegRoot::CurrentUser, kDec);
  EXPECT_TRUE(EnsureFfdshowDefaults(reg, fs, run));
  EXPECT_EQ(runs.size(), 1u);
}

TEST(FfdshowVersion, TrailingZeroGroupsDroppedAtMostTwice) {
  // Trailing zero groups are dropped at most twice, so {1,0,0,0} keeps "1.0". Zeros before a
  // non-zero group stay, as in 1.3.0.10.
  EXPECT_EQ(FormatFfdshowVersion({1, 2, 0, 0}), "1.2");
  EXPECT_EQ(FormatFfdshowVersion({1, 0, 0, 0}), "1.0");
  EXPECT_EQ(FormatFfdshowVersion({1, 0, 7, 3101}), "1.0.7.3101");
  EXPECT_EQ(FormatFfdshowVersion({1, 3, 0, 10}), "1.3.0.10");
  EXPECT_EQ(FormatFfdshowVersion({}), "");
  MemoryRegistry reg;
  // Returns numbers only for ffdshow.ax in C:\ffdshow. FfdshowVersionText finds that file through
  // LocalMachine's pth value and returns "" while pth is absent.
  struct Versions : FileVersionReader {
    std::vector<int> Numbers(const std::string& path) override {
      return path == "C:\\ffdshow\\ffdshow.ax" ? std::vector<int>{1, 0, 7, 3101} : std::vector<int>{};
    }
  } version;
  EXPECT_EQ(FfdshowVersionText(reg, version), "");
  reg.WriteString(RegRoot::LocalMachine, "SOFTWARE\\GNU\\ffdshow\\", "pth", "C:\\ffdshow");
  EXPECT_EQ(FfdshowVersionText(reg, version), "1.0.7.3101");
}

TEST(RemoteMessage, AgreementTable) {
  const std::string key = "Software\\GNU\\ffdshow\\";
  // fromReg and ffdRemoteMsg form the manager's settings. mode and user are the DWORDs present
  // beforehand, where nullopt means absent. expected is the agreed number, and modeAfter is
  // remoteMessageMode after the call.
  struct Case {
    bool fromReg;
    int64_t ffdRemoteMsg;
    std::optional<uint32_t> mode, user;
    uint32_t expected;
    std::optional<uint32_t> modeAfter;
  } cases[] = {
      {true, 32786, 0u, 40000u, 0xC123, 0u},         // registered number
      {true, 32786, std::nullopt, std::nullopt, 0xC123, std::nullopt},
      {true, 0, 1u, 40000u, 40000, 1u},              // ffdshow's user number
      {true, 0, 1u, std::nullopt, 32786, 1u},        // ffdshow's own default when it has none
      {false, 0, 1u, 40000u, 0xC123, 0u},            // the manager chooses the registered number
      {false, -5, std::nullopt, std::nullopt, 0xC123, 0u},
      {false, 32786, 0u, 40000u, 32786, 1u},         // ... or its own
  };
  // Traced from the rows: when fromReg is set, mode 0 gives the registered number, mode 1 with a
  // user number gives 40000, and mode 1 without one gives 32786. When the manager chooses, 0 or -5
  // give the registered number with mode 0, while 32786 is used as is with mode 1.
  for (const auto& c : cases) {
    // A fresh registry per row keeps each row's writes from reaching the next.
    MemoryRegistry reg;
    reg.AddKey(RegRoot::CurrentUser, key);
    if (c.mode) reg.WriteDword(RegRoot::CurrentUser, key, "remoteMessageMode", *c.mode);
    if (c.user) reg.WriteDword(RegRoot::CurrentUser, key, "remoteMessageUser", *c.user);
    RemoteMessageSettings s{c.fromReg, c.ffdRemoteMsg};
    EXPECT_EQ(AgreeRemoteMessage(reg, key, s, 0xC123), c.expected) << c.fromReg << " " << c.ffdRemoteMsg;
    EXPECT_EQ(reg.ReadDword(RegRoot::CurrentUser, key, "remoteMessageMode"), c.modeAfter);
    // The manager never writes ffdshow's own number.
    EXPECT_EQ(reg.ReadDword(RegRoot::CurrentUser, key, "remoteMessageUser"), c.user);
  }
}

}  // namespace
}  // namespace zir
