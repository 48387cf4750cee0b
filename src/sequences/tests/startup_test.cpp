/*
 * Runs Startup against an in-memory file system and registry, a fixed host, recorded message boxes
 * and one StepLog that serves as seven ports and records their calls in order. RunOnce builds a
 * fresh start over the same files, so consecutive calls behave like consecutive starts of the
 * program. The tests cover seeding of the settings root, the command line, the choice of settings
 * folder, the untranslated folder failures, the previous run's error log and the order of the port
 * calls.
 */
#include "sequences/startup.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/codepage.h"
#include "platform/memory_filesystem.h"
#include "platform/memory_registry.h"

namespace zir {
namespace {

// Fixed host answers: version 3,1,0,7 appears in the log as "3.1 (7)" and names the settings root
// "ZIR 3.1"; the mutex and the arguments are set per test.
struct FakeHost : StartupHost {
  bool mutexFree = true;
  std::vector<std::string> args;
  std::vector<std::string> opened, urls;
  std::string roaming = "C:\\users\\u\\AppData\\Roaming", common = "C:\\ProgramData";
  std::string roamingShort;
  bool AcquireSingleInstance() override { return mutexFree; }
  std::string ProgramFolder() override { return "C:\\Program Files\\ZIR\\"; }
  std::string ExeBaseName() override { return "ZIRMgr"; }
  std::vector<int> FileVersion() override { return {3, 1, 0, 7}; }
  std::string ExeDateText() override { return "12.12.26"; }
  std::string ProgramFilesFolder() override { return "C:\\Program Files"; }
  // The roaming base gives roamingShort as its short form, empty unless a test sets it; the
  // all-users base gives ProgramData in all three forms.
  Folder AppDataBase(bool r) override {
    return r ? Folder{roaming, roaming, roamingShort} : Folder{common, common, common};
  }
  // No short form here, so a fallback in LocateFolders would take the wide documents path.
  Folder DocumentsFolder() override { return {"C:\\users\\u\\Documents", "C:\\users\\u\\Documents", ""}; }
  void SetCurrentFolder(const std::string&) override {}
  void OpenInNotepad(const std::string& p) override { opened.push_back(p); }
  void OpenUrl(const std::string& u) override { urls.push_back(u); }
  void SetHighPriority() override {}
  int ScreenPixelsPerInch() override { return 96; }
  std::vector<std::string> Arguments() override { return args; }
};

struct FakeBoxes : MessageBoxes {
  std::vector<std::string> shown;
  std::vector<unsigned> flags;
  // Every box returns this value; kIdNo unless a test changes it.
  int answer = mb::kIdNo;
  int Show(const std::string& text, unsigned f) override {
    shown.push_back(text);
    flags.push_back(f);
    return answer;
  }
};

// The other subsystems' start-up steps, noted in the order they are asked for.
struct StepLog : NullLanguageLoader, NullHardwareInfo, NullProfileFolder, NullFfdshowSetup, NullTrayMenu,
                 NullWatchControl, NullCommandRunner {
  // One list for all the recorded port calls, so their relative order can be compared across
  // subsystems.
  std::vector<std::string> order;
  std::string profileSet;
  std::vector<std::pair<std::string, std::string>> scans;
  bool Load(const std::string& l) override {
    order.push_back("language:" + l);
    return true;
  }
  void DetectCpu() override { order.push_back("cpu"); }
  // Empty by default, so SeedFolders copies the Profiles resources root itself.
  std::string ProfileSetSubfolder() override { return profileSet; }
  void Prepare(const std::string& cfg, const std::string& dir) override {
    order.push_back("scan");
    scans.push_back({cfg, dir});
  }
  void SaveAndConfigure() override { order.push_back("registry"); }
  void Build() override { order.push_back("menu"); }
  void BeginWaiting() override { order.push_back("timer1"); }
  void ReturnToWaiting() override { order.push_back("waiting"); }
  void RunVersionInfo(const std::string& folder) override { order.push_back("versioninfo:" + folder); }
};

class StartupTest : public ::testing::Test {
 protected:
  StartupTest() {
    // A fixed ANSI code page, so the Russian log lines convert the same way through AnsiToUtf8 and
    // Utf8ToAnsi on any machine.
    SetAnsiCodePage(1251);
    fs.AddDir("C:\\users\\u\\AppData\\Roaming");
    fs.AddDir("C:\\ProgramData");
    // Only the shipped settings.ini exists at first, so Run opens the Resources copy and
    // SeedFolders later copies it into the settings root and reopens it there.
    fs.AddFile(kProg + "Resources\\Settings\\settings.ini", "[main]\r\nLNGFile=Russian\r\n");
    fs.AddFile(kProg + "Resources\\Settings\\ZIRMgr.ini", "[main]\r\nScaleFactor=100\r\n");
    fs.AddFile(kProg + "Resources\\Profiles\\1280x720.ini", "[main]\r\n");
    fs.AddFile(kProg + "Resources\\Avisynth\\versions.txt", "2.6\r\n");
    fs.AddDir(kProg + "ProfileCfg");
    // Seven ports point at the one StepLog; the remaining ports keep their Null defaults, whose
    // step lines are still logged.
    ports.language = &steps;
    ports.hardware = &steps;
    ports.profiles = &steps;
    ports.ffdshow = &steps;
    ports.menu = &steps;
    ports.watcher = &steps;
    ports.commands = &steps;
  }
  // A fresh Log, Reporter, SettingsFiles and AppState each time over the same fs, registry and
  // fakes: a second call sees the files the first one left, as a later start would.
  bool RunOnce() {
    MemoryFileSystem& f = fs;
    Log log(f, clock);
    Reporter reporter(log, boxes);
    SettingsFiles settings(f);
    state = AppState();
    Startup s(host, f, reg, log, boxes, reporter, settings, tr, state, ports);
    return s.Run();
  }
  // The log is written in the ANSI code page; converting it back lets tests search for Russian
  // text.
  std::string LogText() { return AnsiToUtf8(fs.Content(kRoot + "Logs\\Log.txt")); }

  const std::string kProg = "C:\\Program Files\\ZIR\\";
  const std::string kRoot = "C:\\users\\u\\AppData\\Roaming\\ZIR 3.1\\";
  MemoryFileSystem fs;
  MemoryRegistry reg;
  // The clock's 10:00 gives the "10:00:00.000" stamp that the first log line must start with.
  ManualClock clock{FromLocalTime({2026, 12, 12, 10, 0, 0, 0})};
  FakeHost host;
  FakeBoxes boxes;
  IdentityTranslator tr;
  StepLog steps;
  StartupPorts ports;
  AppState state;
};

TEST_F(StartupTest, FirstStartSeedsTheSettingsRoot) {
  ASSERT_TRUE(RunOnce());
  for (const char* d : {"Settings", "Profiles", "AVS", "Logs", "temp"}) EXPECT_TRUE(fs.DirExists(kRoot + d)) << d;
  EXPECT_TRUE(fs.FileExists(kRoot + "Settings\\settings.ini"));
  EXPECT_TRUE(fs.FileExists(kRoot + "Profiles\\1280x720.ini"));
  using Scan = std::pair<std::string, std::string>;
  // Prepare is called once, with the program's ProfileCfg folder and the newly seeded Profiles
  // folder, both ending in a backslash.
  EXPECT_EQ(steps.scans, (std::vector<Scan>{{kProg + "ProfileCfg\\", kRoot + "Profiles\\"}}));
  std::string log = LogText();
  EXPECT_EQ(log.rfind("10:00:00.000; Start: ZIRMgr 3.1 (7) starts...", 0), 0u) << log;
  EXPECT_NE(log.find("AppDataPath: C:\\users\\u\\AppData\\Roaming (ANSI)"), std::string::npos);
  EXPECT_NE(log.find("Start: подготовка к работе завершена"), std::string::npos);
  EXPECT_NE(log.find("Start: чтение файла настроек ZIRMgr.ini"), std::string::npos);
  // ZIRMgr.ini is copied from the resources and then gets Timer=ON near the end of Run.
  EXPECT_EQ(fs.Content(kRoot + "Settings\\ZIRMgr.ini").find("Timer=ON") != std::string::npos, true);
  // There was no previous log, so no error question was shown.
  EXPECT_TRUE(boxes.shown.empty());
}

// On the second start Settings exists, so only files it lacks are copied and the user's
// settings.ini stays; Profiles exists too, so the deleted profile is never copied back, and the
// language comes from the user's edited file.
TEST_F(StartupTest, LaterStartCopiesOnlyMissingSettingsAndNeverReseedsProfiles) {
  ASSERT_TRUE(RunOnce());
  fs.WriteFile(kRoot + "Settings\\settings.ini", "[main]\r\nLNGFile=English\r\n");
  fs.DeleteFile(kRoot + "Profiles\\1280x720.ini");
  fs.AddFile(kProg + "Resources\\Settings\\hotkey.ini", "[main]\r\n");
  ASSERT_TRUE(RunOnce());
  EXPECT_EQ(fs.Content(kRoot + "Settings\\settings.ini"), "[main]\r\nLNGFile=English\r\n");
  EXPECT_TRUE(fs.FileExists(kRoot + "Settings\\hotkey.ini"));
  EXPECT_FALSE(fs.FileExists(kRoot + "Profiles\\1280x720.ini"));
  EXPECT_EQ(state.settings.lngFile, "English");
}

// ProfileSetSubfolder names a folder that exists under Resources\Profiles, so only its files are
// seeded instead of the root's.
TEST_F(StartupTest, ProfileSetFromTheSelectedReferenceFolder) {
  fs.AddFile(kProg + "Resources\\Profiles\\Ref 2\\gpu\\ref.ini", "[main]\r\n");
  steps.profileSet = "Ref 2\\gpu\\";
  ASSERT_TRUE(RunOnce());
  EXPECT_TRUE(fs.FileExists(kRoot + "Profiles\\ref.ini"));
  EXPECT_FALSE(fs.FileExists(kRoot + "Profiles\\1280x720.ini"));
}

// The mutex is taken: Run returns false before any folder is made or box shown.
TEST_F(StartupTest, SecondInstanceEndsSilently) {
  host.mutexFree = false;
  EXPECT_FALSE(RunOnce());
  EXPECT_TRUE(state.closing);
  EXPECT_FALSE(fs.DirExists(kRoot));
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(StartupTest, CopyProfilesAndExitOnlyAsFirstArgument) {
  // Matched without regard to case; the profiles are seeded because SeedFolders runs before the
  // arguments are read, and the start ends before the monitor step.
  host.args = {"/COPYPROFILESANDEXIT"};
  EXPECT_FALSE(RunOnce());
  EXPECT_TRUE(fs.FileExists(kRoot + "Profiles\\1280x720.ini"));
  EXPECT_NE(LogText().find("Start: закрытие ZIRMgr"), std::string::npos);
  EXPECT_EQ(LogText().find("Start: определение числа и параметров мониторов"), std::string::npos);
  // Only the first argument is looked at: /x64 sets x64Mode and the later /CopyProfilesAndExit has
  // no effect.
  host.args = {"/x64", "/CopyProfilesAndExit"};
  EXPECT_TRUE(RunOnce());
  EXPECT_TRUE(state.x64Mode);
}

TEST_F(StartupTest, SettingsFolderTypeMachineWinsOverUser) {
  // Only the user value 2 exists, so AppDataBase gets false and the root is made under
  // ProgramData; once the machine value 1 is written, it is read first and wins.
  reg.WriteDword(RegRoot::CurrentUser, "Software\\ZIR-Team\\ZIR", "SettingsFolderType", 2);
  ASSERT_TRUE(RunOnce());
  EXPECT_TRUE(fs.DirExists("C:\\ProgramData\\ZIR 3.1\\Settings"));
  reg.WriteDword(RegRoot::LocalMachine, "Software\\ZIR-Team\\ZIR", "SettingsFolderType", 1);
  ASSERT_TRUE(RunOnce());
  EXPECT_TRUE(fs.DirExists(kRoot + "Settings"));
}

TEST_F(StartupTest, UnreachableAnsiPathFallsBackToTheShortForm) {
  // This ANSI path does not exist in the fake file system, so LocateFolders takes the short form,
  // which does exist, and logs both AppDataPath lines.
  host.roaming = "C:\\users\\???\\AppData\\Roaming";
  host.roamingShort = "C:\\users\\AB~1\\AppData\\Roaming";
  fs.AddDir(host.roamingShort);
  ASSERT_TRUE(RunOnce());
  EXPECT_TRUE(fs.DirExists("C:\\users\\AB~1\\AppData\\Roaming\\ZIR 3.1\\Logs"));
  std::string log = AnsiToUtf8(fs.Content("C:\\users\\AB~1\\AppData\\Roaming\\ZIR 3.1\\Logs\\Log.txt"));
  EXPECT_NE(log.find("(ANSI)\r\nAppDataPath: C:\\users\\AB~1\\AppData\\Roaming (UTF8)"), std::string::npos);
}

TEST_F(StartupTest, FolderFailuresEndWithUntranslatedMessages) {
  // A read-only parent makes creating the settings root fail, giving the first of the three
  // messages.
  fs.SetReadOnly("C:\\users\\u\\AppData\\Roaming");
  EXPECT_FALSE(RunOnce());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0], "Cannot create folder " + kRoot + "\r\nPlease reinstall ZIR.");
  fs.SetReadOnly("C:\\users\\u\\AppData\\Roaming", false);
  fs.AddDir(kRoot);
  // The root exists but refuses writes, so its Logs folder cannot be made.
  fs.SetReadOnly(kRoot);
  EXPECT_FALSE(RunOnce());
  EXPECT_EQ(boxes.shown.back(), "Cannot create folder " + kRoot + "Logs\r\nPlease reinstall ZIR.");
  fs.SetReadOnly(kRoot, false);
  // A read-only old log survives DeleteFile, which gives the third message, and its content stays
  // unread by anything else.
  fs.AddFile(kRoot + "Logs\\Log.txt", "old");
  fs.SetReadOnly(kRoot + "Logs\\Log.txt");
  EXPECT_FALSE(RunOnce());
  EXPECT_EQ(boxes.shown.back(), "You have not rights to write to folder " + kRoot + "Logs\r\nPlease reinstall ZIR.");
  EXPECT_EQ(fs.Content(kRoot + "Logs\\Log.txt"), "old");
  // Fail sets exit code 1 each time.
  EXPECT_EQ(state.exitCode, 1);
}

// A seeded /CopyProfilesAndExit run returns false with exit code 0, because only the closing flag
// is set; a folder failure in the same mode goes through Fail and gives 1.
TEST_F(StartupTest, CopyProfilesAndExitReportsFailureThroughTheExitCode) {
  host.args = {"/CopyProfilesAndExit"};
  EXPECT_FALSE(RunOnce());
  EXPECT_EQ(state.exitCode, 0);  // seeded and ended as asked
  EXPECT_TRUE(fs.FileExists(kRoot + "Settings\\settings.ini"));
  fs.DeleteTree(kRoot);
  fs.SetReadOnly("C:\\users\\u\\AppData\\Roaming");
  EXPECT_FALSE(RunOnce());
  EXPECT_EQ(state.exitCode, 1);  // an installer must not take this for success
}

TEST_F(StartupTest, ReadOnlyManagerIniIsKeptAndTheRefusalLoggedOnce) {
  ASSERT_TRUE(RunOnce());
  const std::string ini = kRoot + "Settings\\ZIRMgr.ini";
  fs.WriteFile(ini, "[main]\r\nScaleFactor=150\r\n");
  // A read-only ZIRMgr.ini: its values are still read, writes such as Timer=ON leave it unchanged,
  // and the ReadOnlyFile note is logged once, so find and rfind must agree.
  fs.SetReadOnly(ini);
  ASSERT_TRUE(RunOnce());
  EXPECT_EQ(fs.Content(ini), "[main]\r\nScaleFactor=150\r\n");
  EXPECT_EQ(state.settings.scaleFactor, 150);  // still read
  const std::string log = LogText();
  const std::string note = "изменения в него не записываются: " + ini;
  ASSERT_NE(log.find(note), std::string::npos) << log;
  EXPECT_EQ(log.find(note), log.rfind(note));
}

TEST_F(StartupTest, PreviousErrorsAreShownAndOffered) {
  ASSERT_TRUE(RunOnce());
  // An "; Error: " line appended to the last log makes the next run save the old log as
  // LastErrorLog.txt, open it and show the box; the stale file in Logs is deleted with the rest.
  fs.AppendFile(kRoot + "Logs\\Log.txt", Utf8ToAnsi("\r\n1:00:00.000; Error: что-то"));
  fs.AddFile(kRoot + "Logs\\stale.txt", "x");
  boxes.answer = mb::kIdYes;
  ASSERT_TRUE(RunOnce());
  EXPECT_NE(AnsiToUtf8(fs.Content(kRoot + "Logs\\LastErrorLog.txt")).find("; Error: что-то"), std::string::npos);
  EXPECT_FALSE(fs.FileExists(kRoot + "Logs\\stale.txt"));
  ASSERT_EQ(host.opened.size(), 1u);
  EXPECT_EQ(host.opened[0], kRoot + "Logs\\LastErrorLog.txt");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].rfind("В журнале предыдущего сеанса работы ZIR-менеджера зарегистрированы ошибки.", 0), 0u);
  // This build names no forum: the box tells of the errors and asks nothing, and no page opens.
  EXPECT_EQ(boxes.shown[0].find("форум"), std::string::npos) << boxes.shown[0];
  // The low bits of the flags hold the buttons: kOk alone since SupportForumUrl is empty, so the
  // Yes answer opens no page.
  EXPECT_EQ(boxes.flags[0] & 0xF, mb::kOk);
  EXPECT_TRUE(host.urls.empty());
  // The next run's previous log has no error line: no question.
  ASSERT_TRUE(RunOnce());
  EXPECT_EQ(boxes.shown.size(), 1u);
  EXPECT_FALSE(fs.FileExists(kRoot + "Logs\\LastErrorLog.txt"));
}

TEST(StartupErrorLog, QuestionNamesTheForumOnlyWhenTheBuildHasOne) {
  IdentityTranslator tr;
  // The static builder needs no Startup object; with a forum the text names it and ends in a
  // question, without one it is only the notice.
  const std::string asked = Startup::ErrorLogQuestion(tr, "http://forum.example/");
  EXPECT_NE(asked.find("форум поддержки ZIR: http://forum.example/\r\n"), std::string::npos) << asked;
  EXPECT_NE(asked.find("Перейти на форум поддержки ZIR?"), std::string::npos) << asked;
  const std::string told = Startup::ErrorLogQuestion(tr, "");
  EXPECT_EQ(told, "В журнале предыдущего сеанса работы ZIR-менеджера зарегистрированы ошибки.\r\n"
                  "Окно с журналом Вы видите на экране: LastErrorLog.txt");
}

TEST_F(StartupTest, MissingResourcesFolderStillStartsWithDefaults) {
  // Without Resources, the fallback settings.ini is missing too, so the readers' defaults apply
  // and nothing is seeded beyond the written ZIRMgr.ini.
  fs.DeleteTree(kProg + "Resources");
  ASSERT_TRUE(RunOnce());
  EXPECT_TRUE(fs.DirExists(kRoot + "Settings"));
  EXPECT_TRUE(fs.ListFiles(kRoot + "Settings").size() == 1u);  // only ZIRMgr.ini: Timer=ON
  EXPECT_EQ(state.settings.lngFile, "Russian");
  EXPECT_EQ(state.settings.osdLeft, 10);
  EXPECT_EQ(state.settings.exWaitMs, 30000);
  EXPECT_TRUE(state.avisynthVersions.empty());
  EXPECT_NE(LogText().find("Start: подготовка к работе завершена"), std::string::npos);
}

TEST_F(StartupTest, StepsRunInOrder) {
  // language from the settings load, cpu, scan from SeedFolders, registry from SaveAndConfigure,
  // menu, then BeginWaiting and ReturnToWaiting at the very end.
  ASSERT_TRUE(RunOnce());
  EXPECT_EQ(steps.order,
            (std::vector<std::string>{"language:Russian", "cpu", "scan", "registry", "menu", "timer1", "waiting"}));
}

TEST_F(StartupTest, VersionInfoRunsFirstWhenTheProgramFolderHasIt) {
  // With VersionInfo.cmd in the program folder, RunVersionInfo is the first port call and is made
  // only once.
  fs.AddFile(kProg + "VersionInfo.cmd", "@echo off\r\n");
  ASSERT_TRUE(RunOnce());
  ASSERT_FALSE(steps.order.empty());
  EXPECT_EQ(steps.order[0], "versioninfo:" + kProg);
  EXPECT_EQ(std::count(steps.order.begin(), steps.order.end(), "versioninfo:" + kProg), 1);
}

TEST_F(StartupTest, TheLogsFolderAndARedirectedOldInstallAreClearedButTheSettingsStay) {
  // A first run leaves its settings; the next run starts with an empty Logs folder, keeps the previous
  // log's text, and removes what the system's virtualisation kept of an older install.
  ASSERT_TRUE(RunOnce());
  fs.WriteFile(kRoot + "Settings\\settings.ini", "[main]\r\nLNGFile=Russian\r\nVDelay=40\r\n");
  fs.AddFile(kRoot + "Logs\\debuginfo.txt", "old report");
  // Parent of the application-data base, then Local\VirtualStore, then the last names of
  // ProgramFilesFolder and the program folder.
  const std::string store = "C:\\users\\u\\AppData\\Local\\VirtualStore\\Program Files\\ZIR\\";
  fs.AddFile(store + "Settings\\settings.ini", "[main]\r\nstale\r\n");
  ASSERT_TRUE(RunOnce());
  EXPECT_FALSE(fs.DirExists(store));
  // Only the tree for this program is deleted; its parent remains.
  EXPECT_TRUE(fs.DirExists("C:\\users\\u\\AppData\\Local\\VirtualStore\\Program Files"));
  EXPECT_FALSE(fs.FileExists(kRoot + "Logs\\debuginfo.txt"));
  EXPECT_NE(state.previousLog.find("Start: ZIRMgr 3.1 (7) starts..."), std::string::npos);
  EXPECT_NE(fs.Content(kRoot + "Settings\\settings.ini").find("VDelay=40"), std::string::npos);
}

}  // namespace
}  // namespace zir
