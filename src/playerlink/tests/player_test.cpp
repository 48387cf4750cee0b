/*
 * Checks how player images and windows are read: PE header marks, device paths turned into drive
 * paths, and the record PlayerTracker builds when NoteRemoteWindow is given a remote window made
 * by FakeDesktop. Fixture tests add windows and processes to the fake desktop, note a remote
 * window, then inspect Current() and the log text, which is read back from the in-memory file
 * through code page 1251.
 */
#include "playerlink/player.h"

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "playerlink/tests/fake_desktop.h"

namespace zir {
namespace {

using testing::FakeDesktop;
using testing::PeImage;

TEST(PeMarks, MachineAndLargeAddressFlag) {
  struct Case {
    uint16_t machine;
    bool laa, x64;
  } cases[] = {{0x14C, true, false}, {0x14C, false, false}, {0x8664, true, true}, {0x200, false, true}};
  for (const auto& c : cases) {
    const PeMarks m = ReadPeMarks(PeImage(c.machine, c.laa));
    EXPECT_TRUE(m.readable);
    EXPECT_EQ(m.x64, c.x64) << c.machine;
    EXPECT_EQ(m.largeAddressAware, c.laa) << c.machine;
  }
  // Cut to 100 bytes, the image ends before the header offset 0x80, so the marks are not readable.
  std::string truncated = PeImage(0x8664, true).substr(0, 100);
  EXPECT_FALSE(ReadPeMarks(truncated).readable);
  EXPECT_FALSE(ReadPeMarks("MZ").readable);
  std::string farHeader = PeImage(0x14C, true);
  // Byte 63 is the high byte of the four-byte offset at 60, so the offset becomes 0x7F000080.
  farHeader[63] = 0x7F;  // header offset beyond any sane image
  EXPECT_EQ(PeHeadSize(farHeader.substr(0, 64)), 0u);
}

TEST(DevicePath, DriveLetterForTheWholeDeviceName) {
  struct Devices : DriveDevices {
    std::string DriveDevice(const std::string& d) override {
      // Volume1 is a prefix of Volume10, so the Volume10 path must map to c: and not to
      // e:\0\p.exe.
      if (d == "c:") return "\\Device\\HarddiskVolume10";
      if (d == "e:") return "\\Device\\HarddiskVolume1";
      return "";
    }
  } devices;
  EXPECT_EQ(TranslateDevicePath("\\Device\\HarddiskVolume1\\Players\\p.exe", devices), "e:\\Players\\p.exe");
  EXPECT_EQ(TranslateDevicePath("\\Device\\HarddiskVolume10\\p.exe", devices), "c:\\p.exe");
  // A device no drive maps yields an empty path.
  EXPECT_EQ(TranslateDevicePath("\\Device\\Mup\\server\\p.exe", devices), "");
}

class PlayerTest : public ::testing::Test {
 protected:
  PlayerTest() : log(logFs, clock), players(desk, desk, log, tr) {
    SetAnsiCodePage(1251);
    logFs.AddDir("C:\\Logs");
    log.SetPath("C:\\Logs\\Log.txt");
  }
  std::string LogText() { return AnsiToUtf8(logFs.Content("C:\\Logs\\Log.txt")); }
  FakeDesktop desk;
  MemoryFileSystem logFs;
  ManualClock clock;
  Log log;
  IdentityTranslator tr;
  PlayerTracker players;
};

// The windows are added in z-order; of all of them only the 640x360 one and MPC-Video qualify, and
// the later one is expected.
TEST_F(PlayerTest, VideoWindowIsTheLastQualifyingWindowInZOrder) {
  const uint32_t pid = 40;
  const WindowId hiddenBig = desk.AddWindow(pid, "Hidden", 800, 600, false);
  const WindowId remote = desk.AddPlayer(pid, "p.exe", true);  // adds the 640x360 video window
  const WindowId later = desk.AddWindow(pid, "MPC-Video", 320, 200, true);
  desk.AddWindow(pid, "BSPlayer", 1920, 1080, true);
  desk.AddWindow(pid, "BlankWindowClass", 1920, 1080, true);
  desk.AddWindow(pid, "Tiny", 10, 400, true);
  desk.AddWindow(pid, "HiddenLater", 800, 600, false);
  desk.AddWindow(41, "OtherProcess", 800, 600, true);
  players.NoteRemoteWindow(remote);
  EXPECT_EQ(players.Current().videoWindow, later);
  EXPECT_FALSE(players.Current().reclockPresent);
  // The first candidate may be hidden.
  FakeDesktop d;
  const WindowId only = d.AddWindow(7, "Hidden", 800, 600, false);
  EXPECT_EQ(FindVideoWindow(d, 7).window, only);
  (void)hiddenBig;
}

TEST_F(PlayerTest, ReclockWindowInThePlayerIsNoticed) {
  const WindowId remote = desk.AddPlayer(40, "p.exe", true);
  // A hidden, zero-sized window of the player's process is still found by its class.
  desk.AddWindow(40, "ReClock Tray Window", 0, 0, false);
  struct Told : NullDecoderEvents {
    void ReClockInPlayer() override { ++count; }
    int count = 0;
  } told;
  players.Listen(told);
  players.NoteRemoteWindow(remote);
  EXPECT_TRUE(players.Current().reclockPresent);
  EXPECT_EQ(told.count, 1);
}

TEST_F(PlayerTest, NameFromTheProcessListFolderFromTheImagePathThenFromTheCache) {
  const WindowId remote = desk.AddPlayer(40, "Player.exe", true);
  players.NoteRemoteWindow(remote);
  EXPECT_EQ(players.Current().appName, "Player.exe");
  EXPECT_EQ(players.Current().appFolder, "d:\\Players\\");
  EXPECT_EQ(players.Current().pid, 40u);
  // The cache answers for the same process and video window, even once the process list changed.
  desk.Processes()[40].name = "renamed.exe";
  players.NoteRemoteWindow(remote);
  EXPECT_EQ(players.Current().appName, "Player.exe");
  // A path no drive maps comes from the system's own form; a closed process leaves the folder empty.
  const WindowId other = desk.AddPlayer(41, "net.exe", true);
  desk.Processes()[41].devicePath = "\\Device\\Mup\\srv\\share\\net.exe";
  desk.Processes()[41].dosPath = "\\\\srv\\share\\net.exe";
  players.NoteRemoteWindow(other);
  EXPECT_EQ(players.Current().appFolder, "\\\\srv\\share\\");
  const WindowId closed = desk.AddPlayer(42, "locked.exe", true);
  // With no device path the folder stays empty; the image check still expects the 2GB note right
  // after "поддерживает ", which is 12 Cyrillic letters at two UTF-8 bytes each plus a space, 25
  // bytes.
  desk.Processes()[42].devicePath = "";
  players.NoteRemoteWindow(closed);
  EXPECT_EQ(players.Current().appName, "locked.exe");
  EXPECT_EQ(players.Current().appFolder, "");
  EXPECT_EQ(players.CheckPlayerImage().find("2GB RAM ONLY"), std::string("поддерживает ").size());
  EXPECT_EQ(players.Current().x64Mark, 0);
}

TEST_F(PlayerTest, PriorityIsSetOnlyForKnownPlayersAndListedLevels) {
  const WindowId remote = desk.AddPlayer(40, "p.exe", true);
  players.NoteRemoteWindow(remote);
  // Level 0 is logged but leaves the priority unchanged, and window 0 with level 3 changes nothing
  // either.
  players.SetPriorityPlayer(0, remote);
  EXPECT_EQ(desk.Processes()[40].priority, 0);
  players.SetPriorityPlayer(3, 0);
  EXPECT_EQ(desk.Processes()[40].priority, 0);
  players.SetPriorityPlayer(2, remote);
  EXPECT_EQ(desk.Processes()[40].priority, 2);
  EXPECT_NE(LogText().find("SetPriorityPlayer: 0"), std::string::npos);
  EXPECT_NE(LogText().find("SetPriorityPlayer: 2"), std::string::npos);
}

}  // namespace
}  // namespace zir
