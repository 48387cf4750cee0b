// The watcher against the in-process decoder emulator, on a clock the tests move: each sleep of the
// watcher moves the clock and lets the emulated players deliver their frames.
#include "watcher/playback_watcher.h"
#include "watcher/export_video_opener.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "common/codepage.h"
#include "common/text.h"
#include "emulator/model/decoder.h"
#include "media/crop_detector.h"
#include "media/edge_light.h"
#include "playerlink/pipe_record.h"
#include "common/decoder_vocabulary.h"
#include "platform/memory_filesystem.h"

namespace zir {
namespace {

const char kRoot[] = "C:\\users\\u\\AppData\\Roaming\\ZIR 3.1\\";
constexpr uint64_t kOwnWindow = 0x100;

struct Player {
  Player(const emu::DecoderConfig& c, Clock& clock, FileSystem& fs, emu::ReplySink& sink)
      : journal(fs, clock, ""), decoder(c, clock, fs, sink, journal) {}
  emu::Journal journal;
  emu::Decoder decoder;
  bool closed = false;
};

// The player link over emulated players: window n is players[n - 1].
class EmuLink : public DecoderLink, public emu::ReplySink {
 public:
  EmuLink(Clock& clock, FileSystem& fs) : clock_(clock), fs_(fs) {}

  Player& Add(const emu::DecoderConfig& c) {
    players.push_back(std::make_unique<Player>(c, clock_, fs_, *this));
    return *players.back();
  }
  emu::Decoder& D(uint64_t w) { return players[w - 1]->decoder; }
  emu::Decoder& Current() { return D(current); }
  bool Exists(uint64_t w) { return w >= 1 && w <= players.size() && !players[w - 1]->closed; }
  void Tick() {
    for (auto& p : players)
      if (!p->closed) p->decoder.Tick();
  }

  // ReplySink
  bool SendText(uint64_t, uint32_t, const std::u16string& text) override {
    reply = Utf16ToUtf8(text);
    return true;
  }

  bool Alive() override { return current != 0 && Exists(current); }
  int64_t GetParam(int id) override {
    // The player closes between the tick's liveness check and this request: the request gets no answer.
    if (closeOnFrameRead && id == ffparam::kFrameCounter && Alive()) players[current - 1]->closed = true;
    return Alive() ? Current().OnRemote(emu::code::kGet, id) : 0;
  }
  void SetParam(int id, int64_t v) override {
    if (!Alive()) return;
    Current().OnRemote(emu::code::kSelect, id);
    Current().OnRemote(emu::code::kSet, v);
  }
  void PutParamText(int id, const std::string& utf8) override {
    if (!Alive()) return;
    Current().OnRemote(emu::code::kSelect, id);
    const std::string bytes = EncodeRemoteText(utf8, text8Bit);
    Current().OnCopyData(kOwnWindow, emu::kCopyPutText, bytes);
    if (id == ffparam::kAvsScript) scripts.push_back(utf8);
  }
  int64_t Position() override { return Alive() ? Current().OnRemote(emu::code::kPosition, 0) : 0; }
  void Seek(int64_t s) override {
    if (Alive()) Current().OnRemote(emu::code::kSeek, s);
  }
  std::string GetParamText(int id) override {
    if (!Alive()) return "";
    reply.clear();
    Current().OnRemote(emu::code::kSelect, id);
    Current().OnCopyData(kOwnWindow, emu::kCopyGetText, std::string(1024, '\0'));
    return reply;
  }
  int64_t FrameRateX1000() override { return Alive() ? Current().OnRemote(emu::code::kFps, 0) : 0; }
  void Grab() override {
    if (Alive()) Current().OnRemote(emu::code::kGrab, 1);
  }
  uint64_t CurrentWindow() override { return current; }
  void SetTextIs8Bit(bool on) override { text8Bit = on; }

  int Score(uint64_t w) {
    int s = 1;
    if (D(w).OnRemote(emu::code::kGet, 7) == 513) s += 1;
    if (D(w).OnRemote(emu::code::kState, 0) == 2) s += 2;
    return s;
  }
  DecoderSearch PlayerSearch() override {
    ++searches;
    current = 0;
    int best = 0;
    for (uint64_t w = 1; w <= players.size(); ++w) {
      if (!Exists(w)) continue;
      D(w).OnRemote(emu::code::kSelect, 1251);
      D(w).OnRemote(emu::code::kSet, 0);
      const int s = Score(w);
      if (s > best) {
        best = s;
        current = w;
      }
    }
    return current ? DecoderSearch::Found : DecoderSearch::None;
  }
  bool SecondPlayerProbe() override {
    int best = 2;
    uint64_t candidate = 0;
    for (uint64_t w = 1; w <= players.size(); ++w) {
      if (!Exists(w)) continue;
      const int s = Score(w);
      if (s > best) {
        best = s;
        candidate = w;
      }
    }
    return candidate != 0 && candidate != current;
  }
  void ReopenTrick() override {
    ++reopens;
    PutParamText(ffparam::kAvsScript, "ffdShow_source()");
  }
  void ExclusiveAviSynth() override {}
  void ForgetCurrent() override { current = 0; }
  std::string SourceFileName() override {
    if (!Alive()) return "";
    reply.clear();
    Current().OnSourceFileName(kOwnWindow, 22);
    return reply;
  }
  void SetOsdClearedMark() override {}
  bool VideoWindowExists() override { return Alive(); }
  bool PlayerIs64Bit() override { return is64; }
  void RaisePlayerPriority() override {}
  int MemoryReminder() override { return memoryReminder; }
  void SetMemoryReminder(int n) override { memoryReminder = n; }

  std::vector<std::unique_ptr<Player>> players;
  uint64_t current = 0;
  bool text8Bit = false;
  bool is64 = false;
  int memoryReminder = 0;
  int searches = 0, reopens = 0;
  bool closeOnFrameRead = false;
  std::string reply;
  std::vector<std::string> scripts;

 private:
  Clock& clock_;
  FileSystem& fs_;
};

class ClockPump : public TimedMessagePump {
 public:
  ClockPump(ManualClock& c, EmuLink& l) : TimedMessagePump(c), clock(c), link(l) {}
  void Sleep(int ms) override {
    clock.Advance(ms);
    link.Tick();
  }
  void ProcessMessages() override {}
  ManualClock& clock;
  EmuLink& link;
};

class Boxes : public MessageBoxes {
 public:
  explicit Boxes(std::vector<Timer*> t) : timers(std::move(t)) {}
  int Show(const std::string& text, unsigned) override {
    shown.push_back(text);
    for (Timer* t : timers) anyTimerOnDuringBox |= t->Enabled();
    return answer;
  }
  std::vector<Timer*> timers;
  std::vector<std::string> shown;
  bool anyTimerOnDuringBox = false;
  int answer = mb::kIdYes;
};

// The "play" command: it writes the script unless told not to.
class FakeCommands : public NullCommandRunner {
 public:
  explicit FakeCommands(FileSystem& fs) : fs_(fs) {}
  bool RunManagerCommand(const std::string& args) override {
    playArgs = args;
    ++playCount;
    if (writesScript) fs_.WriteFile(std::string(kRoot) + "AVS\\ffdShow.avs", "# smooth\r\n");
    return ends;
  }
  // The player started to open a video: id 77 while it runs.
  uint64_t StartPlayer(const std::string& file, const std::string& args) override {
    started.push_back(file + " " + args);
    playerRuns = startsPlayer;
    return startsPlayer ? 77 : 0;
  }
  bool OpenedPlayerExists(uint64_t player) override { return player == 77 && playerRuns; }
  void CloseOpenedPlayer(uint64_t player) override {
    if (OpenedPlayerExists(player)) ++closes;
    playerRuns = false;
  }
  std::string playArgs;
  int playCount = 0;
  std::vector<std::string> started;
  bool startsPlayer = true, playerRuns = false;
  int closes = 0;
  bool writesScript = true;
  bool ends = true;  // false: it did not start or outlived its limit (the runner has stopped smoothing)

 private:
  FileSystem& fs_;
};

class FakeView : public NullPlaybackView {
 public:
  void TrayState(int s, const std::string& text) override {
    state = s;
    this->text = text;
  }
  void SuspendChecked(bool on) override { suspendChecked = on; }
  void ShowOsd(const std::string& text, OsdKind kind) override { osd.push_back({text, kind}); }
  int state = -1;
  std::string text;
  bool suspendChecked = false;
  std::vector<std::pair<std::string, OsdKind>> osd;
};

class FakeFfdshow : public NullFfdshowSetup {
 public:
  std::string VersionText() override { return version; }
  void RemoteSetup() override { ++remoteSetups; }
  std::string version;
  int remoteSetups = 0;
};

// The monitor of the video window refreshes at `hz` (0: unknown).
class FakeMonitors : public NullMonitors {
 public:
  void Refresh(VideoSession& s) override { s.media.MonFreqD3D = hz; }
  double hz = 0;
};

class WatcherTest : public ::testing::Test {
 protected:
  WatcherTest() {
    SetAnsiCodePage(1251);
    for (const char* d : {"", "Settings", "Profiles", "AVS", "Logs", "temp"}) fs.AddDir(std::string(kRoot) + d);
    fs.AddDir("C:\\Video");
    fs.WriteFile(std::string(kRoot) + "Settings\\settings.ini", "[main]\r\n");
    fs.WriteFile(std::string(kRoot) + "Profiles\\1280x720@23.976", "[main]\r\nExMulti=5:2:0\r\n");
    fs.WriteFile(std::string(kRoot) + "AVS\\prepare.avs", "ffdShow_source()\r\n");
    cfg.folders.settingsRoot = kRoot;
    cfg.folders.program = "C:\\Program Files\\ZIR\\";
    cfg.logicalProcessors = 4;
    log.SetPath(std::string(kRoot) + "Logs\\Log.txt");
    pump.AttachTimers({&t1, &t2, &t3});
    ports.commands = &commands;
    ports.view = &view;
    ports.ffdshow = &ffdshow;
    ports.monitors = &monitors;
  }
  void Ini(const std::string& text) { fs.WriteFile(std::string(kRoot) + "Settings\\settings.ini", "[main]\r\n" + text); }
  PlaybackWatcher& W() {
    if (!watcher) {
      settings.Open(std::string(kRoot) + "Settings\\settings.ini", std::string(kRoot) + "Settings", "ZIRMgr");
      watcher = std::make_unique<PlaybackWatcher>(link, t1, t2, t3, pump, fs, clock, log, reporter, settings, tr,
                                                  profile, cfg, ports);
      watcher->ResetToIdle();
      t1.SetEnabled(true);
    }
    return *watcher;
  }
  emu::DecoderConfig Video(bool playing = true) {
    emu::DecoderConfig c;
    c.video.file = "C:\\Video\\sample.mkv";
    c.video.playing = playing;
    return c;
  }
  // Runs the enabled timers for `ms` of emulated time, as the message loop would.
  void Run(int ms) {
    W();
    for (int t = 0; t < ms; t += 10) {
      pump.Sleep(10);
      const int64_t now = clock.MonotonicMs();
      if (t1.Enabled() && now - last1 >= 500) { last1 = now; W().Timer1Timer(); }
      if (t2.Enabled() && now - last2 >= 300) { last2 = now; W().Timer2Timer(); }
      if (t3.Enabled() && now - last3 >= 90) { last3 = now; W().Timer3Timer(); }
    }
  }
  std::string LogText() {
    std::string bytes;
    fs.ReadFile(std::string(kRoot) + "Logs\\Log.txt", bytes);
    return AnsiToUtf8(bytes);
  }
  std::string File(const std::string& rel) {
    std::string bytes;
    fs.ReadFile(std::string(kRoot) + rel, bytes);
    return bytes;
  }

  MemoryFileSystem fs;
  ManualClock clock;
  EmuLink link{clock, fs};
  ClockPump pump{clock, link};
  FakeTimer t1, t2, t3;
  Log log{fs, clock};
  Boxes boxes{{&t1, &t2, &t3}};
  Reporter reporter{log, boxes};
  SettingsFiles settings{fs};
  IdentityTranslator tr;
  CurrentProfile profile{fs, std::string(kRoot) + "Profiles"};
  WatcherConfig cfg;
  FakeCommands commands{fs};
  FakeView view;
  FakeFfdshow ffdshow;
  FakeMonitors monitors;
  WatcherPorts ports;
  std::unique_ptr<PlaybackWatcher> watcher;
  int64_t last1 = 0, last2 = 0, last3 = 0;
};

TEST_F(WatcherTest, AGrabMeasuredVideoIsConfiguredAndPlays) {
  Ini("VDelay=40\r\nzir_libflowgpu=1\r\nExBuffAheadAdd=2\r\n");
  link.Add(Video());
  W().Timer1Timer();
  EXPECT_EQ(W().State(), WatchState::Playing) << LogText();
  EXPECT_EQ(W().Session().media.Xish, 1280);
  EXPECT_EQ(W().Session().media.Yish, 720);
  EXPECT_DOUBLE_EQ(W().Session().media.FPS, 23.976);
  EXPECT_EQ(W().Session().optProfile, "1280x720@23.976");
  // Media parameters before the "play" command, with the standard arguments.
  std::string ini = File("Settings\\MediaInfo.ini");
  EXPECT_EQ(ini.substr(0, 72), "[main]\r\nFileName=sample.mkv\r\nFilePath=C:\\Video\r\nXish=1280\r\nYish=720\r\nAut");
  EXPECT_NE(ini.find("\r\nFPS=23.976\r\nnum=5\r\nden=2\r\nframeorder=0\r\nFres=59.94\r\n"), std::string::npos) << ini;
  EXPECT_EQ(commands.playArgs, std::string("play \"") + kRoot + "\" avs x86");
  // Prepare wrapper (empty first line), then the main one; the filter on with the delay.
  ASSERT_GE(link.scripts.size(), 2u);
  EXPECT_EQ(link.scripts[link.scripts.size() - 2], WrapperText(kRoot, "AVS\\prepare.avs", "", true));
  EXPECT_EQ(link.scripts.back(), WrapperText(kRoot, "AVS\\ffdshow.avs", "  ", true));
  emu::Decoder& d = link.Current();
  EXPECT_EQ(d.GetParam(1251), 1);
  EXPECT_EQ(d.GetParam(1801), 40);
  EXPECT_EQ(d.GetParam(1263), 9);  // 2 + round(4 x 1.823)
  EXPECT_EQ(d.GetParam(3322), 4);
  EXPECT_TRUE(d.Avs().On());
  EXPECT_EQ(d.Avs().LastError(), "");
  EXPECT_FALSE(t1.Enabled());
  EXPECT_TRUE(t2.Enabled());
  EXPECT_EQ(view.state, tray::kPlaying);
  // The grab settings go back on Timer2's first tick.
  EXPECT_EQ(d.GetParam(2013), 1);
  W().Timer2Timer();
  EXPECT_TRUE(t3.Enabled());
  EXPECT_EQ(d.GetParam(2013), 0);
  EXPECT_EQ(d.GetText(2005), "");
  std::string log = LogText();
  EXPECT_NE(log.find("GetDimensionAndFPS_Grab result: 1280x720 23.976"), std::string::npos) << log;
  EXPECT_LT(log.find("T1T: WriteAllMediaParamsToIni"), log.find("===== Воспроизведение\r\n23.976 * (5 : 2) = 59.94 fps"))
      << log;
}

// The flavour of the player's avisynth.dll, as the environment check last found it, reaches the command.
class PlusEnvironment : public NullEnvironmentCheck {
 public:
  bool AvisynthPlus() override { return true; }
};

TEST_F(WatcherTest, AnAvisynthPlusPlayerIsPlayedWithTheAvsPlusArgument) {
  PlusEnvironment environment;
  ports.environment = &environment;
  link.Add(Video());
  W().Timer1Timer();
  ASSERT_EQ(W().State(), WatchState::Playing) << LogText();
  EXPECT_EQ(commands.playArgs, std::string("play \"") + kRoot + "\" avs+ x86");
}

class CountingExport : public EncodeExport {
 public:
  void Request(int m) override { mode = m, pending = true; }
  bool Pending() override { return pending; }
  void Export() override { pending = false, ++exports; }
  void Prepare(int m) override { mode = m; }
  int mode = 0, exports = 0;
  bool pending = false;
};

TEST_F(WatcherTest, TheTraysExportRequestRunsOnTheNextTickOfThePlayingVideo) {
  CountingExport exporter;
  ports.encode = &exporter;
  link.Add(Video());
  W().Timer1Timer();
  ASSERT_EQ(W().State(), WatchState::Playing) << LogText();
  W().Timer2Timer();
  EXPECT_EQ(exporter.exports, 0);
  exporter.Request(exportmode::kXviD4PSP);
  W().Timer2Timer();
  EXPECT_EQ(exporter.exports, 1);
  W().Timer2Timer();
  EXPECT_EQ(exporter.exports, 1);
  EXPECT_EQ(W().State(), WatchState::Playing);
}

// The export items when nothing plays: a video the user picks is played by the shipped player, exported
// once it plays smoothed, and the player is closed again.
class ScriptedOpenDialog : public OpenFileDialog {
 public:
  bool Choose(const OpenDialogRequest& request, std::string& file) override {
    asked.push_back(request);
    file = answer;
    return !answer.empty();
  }
  std::vector<OpenDialogRequest> asked;
  std::string answer;  // empty: cancelled
};

class OpenerTest : public WatcherTest {
 protected:
  OpenerTest() {
    ports.encode = &exporter;
    fs.AddDir("C:\\Program Files\\ZIR\\MPC-HC");
    fs.WriteFile(kPlayer, "MZ");
  }
  void Open(int mode) { opener.Open(mode, W()); }
  const std::string kPlayer = "C:\\Program Files\\ZIR\\MPC-HC\\mpc-hc.exe";
  CountingExport exporter;
  ScriptedOpenDialog dialog;
  ExportVideoOpener opener{ExportVideoOpenerParts{cfg.folders, fs, log, boxes, tr, dialog, commands, exporter}};
};

TEST_F(OpenerTest, TheChosenVideoIsPlayedExportedOnceSmoothedAndItsPlayerClosed) {
  dialog.answer = "C:\\Video\\my clip.mkv";
  Open(exportmode::kXviD4PSP);
  ASSERT_EQ(dialog.asked.size(), 1u);
  EXPECT_EQ(dialog.asked[0].title, "Открыть видео файл");
  EXPECT_EQ(dialog.asked[0].filter.rfind("Видео файлы|*.avi;", 0), 0u) << dialog.asked[0].filter;
  EXPECT_EQ(commands.started, std::vector<std::string>{kPlayer + " /play /minimized \"C:\\Video\\my clip.mkv\""});
  EXPECT_EQ(exporter.mode, exportmode::kXviD4PSP);
  EXPECT_FALSE(exporter.pending);
  // The player brings its decoder; the set-up runs first, the export on the playing video's first tick.
  link.Add(Video());
  W().Timer1Timer();
  ASSERT_EQ(W().State(), WatchState::Playing) << LogText();
  EXPECT_EQ(exporter.exports, 0);
  W().Timer2Timer();
  EXPECT_EQ(commands.closes, 1);
  EXPECT_EQ(exporter.exports, 1);
  W().Timer2Timer();
  EXPECT_EQ(exporter.exports, 1);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(OpenerTest, ACancelledDialogStartsNothing) {
  Open(exportmode::kFile);
  EXPECT_EQ(dialog.asked.size(), 1u);
  EXPECT_TRUE(commands.started.empty());
  link.Add(Video());
  W().Timer1Timer();
  W().Timer2Timer();
  EXPECT_EQ(exporter.exports, 0);
  EXPECT_EQ(exporter.mode, 0);
}

TEST_F(OpenerTest, AMissingPlayerIsReportedBeforeAnyVideoIsAskedFor) {
  fs.DeleteFile(kPlayer);
  dialog.answer = "C:\\Video\\clip.mkv";
  Open(exportmode::kFile);
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"В составе ZIR отсутствует Media Player Classic!"});
  EXPECT_TRUE(dialog.asked.empty());
  EXPECT_TRUE(commands.started.empty());
}

TEST_F(OpenerTest, APlayerThatDoesNotStartLeavesNothingWaiting) {
  commands.startsPlayer = false;
  dialog.answer = "C:\\Video\\clip.mkv";
  Open(exportmode::kFile);
  EXPECT_EQ(commands.started.size(), 1u);
  link.Add(Video());
  W().Timer1Timer();
  W().Timer2Timer();
  EXPECT_EQ(exporter.exports, 0);
}

// The opened player never brings a decoder: after ExWaitSec it is closed and the user told; the next video
// the user plays is not exported by a leftover request.
TEST_F(OpenerTest, APlayerWithoutDecoderIsClosedAfterTheWaitAndLeavesNoExportBehind) {
  cfg.exWaitMs = 2000;
  dialog.answer = "C:\\Video\\clip.mkv";
  Open(exportmode::kFile);
  Run(3000);
  EXPECT_EQ(commands.closes, 1);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].find("Превышено время ожидания открытия видео!"), 0u) << boxes.shown[0];
  link.Add(Video());
  Run(2000);
  ASSERT_EQ(W().State(), WatchState::Playing) << LogText();
  EXPECT_EQ(exporter.exports, 0);
}

TEST_F(WatcherTest, StartDelayOfTwoSecondsConfiguresOnTheFifthTick) {
  Ini("DelayOnPlayStart=2000\r\n");
  link.Add(Video());
  for (int tick = 1; tick <= 4; ++tick) {
    W().Timer1Timer();
    EXPECT_EQ(W().State(), WatchState::Delaying) << tick;
    pump.Sleep(500);
  }
  W().Timer1Timer();
  EXPECT_EQ(W().State(), WatchState::Playing);
}

TEST_F(WatcherTest, ALibraryFailureMakesTheNextDelayAtLeast5001) {
  W().MarkLibraryLoadFailure();
  EXPECT_EQ(W().StartDelayTarget(), 5001);
  Ini("DelayOnPlayStart=8000\r\n");
  EXPECT_EQ(W().StartDelayTarget(), 8000);
}

TEST_F(WatcherTest, TheDisplayDumpMethodMeasuresTheAspectAndLeavesItOutOfTheWrapper) {
  Ini("VarChkDimAndFps=2\r\n");
  emu::DecoderConfig c = Video();
  c.video.sarNum = 64;
  c.video.sarDen = 45;
  link.Add(c);
  ffdshow.version = "1.3.4533";
  W().Timer1Timer();
  ASSERT_EQ(W().State(), WatchState::Playing) << LogText();
  EXPECT_EQ(W().Session().media.Xish, 1280);
  EXPECT_EQ(W().Session().media.sarText, "64/45");
  EXPECT_EQ(W().Session().media.measuredWindow, 1u);
  EXPECT_EQ(Split(link.scripts.back(), '\n').size(), 9u);
  EXPECT_EQ(link.Current().GetParam(1501), 0);  // the display is back to normal
  EXPECT_NE(LogText().find("GetDimensionAndFPS_fromOSD result: 1280x720 23.976 64/45"), std::string::npos);
  // An old decoder always grabs.
  EXPECT_EQ(ChooseMeasureMethod(2, "1.0.7.3101"), MeasureMethod::Grab);
}

TEST_F(WatcherTest, APausedPlayerIsLoggedAndRetriedUntilItPlays) {
  Player& p = link.Add(Video(false));
  Run(3000);
  EXPECT_NE(W().State(), WatchState::Playing);
  EXPECT_TRUE(t1.Enabled());
  std::string log = LogText();
  EXPECT_NE(log.find("===== Плеер находится на паузе\r\n"), std::string::npos) << log;
  p.decoder.Control("resume");
  Run(3000);
  EXPECT_EQ(W().State(), WatchState::Playing) << LogText();
}

TEST_F(WatcherTest, AGrabThatNeverArrivesFailsAtItsDeadlineAndIsRetried) {
  fs.DeleteTree(std::string(kRoot) + "temp");  // the decoder cannot write its grab
  link.Add(Video());
  const int64_t start = clock.MonotonicMs();
  W().Timer1Timer();
  EXPECT_NE(W().State(), WatchState::Playing);
  EXPECT_TRUE(t1.Enabled());
  EXPECT_LE(clock.MonotonicMs() - start, 9000);
  EXPECT_NE(LogText().find("GetDimensionAndFPS_Grab: no frame grab after 11 resends"), std::string::npos) << LogText();
  fs.AddDir(std::string(kRoot) + "temp");
  Run(1000);
  EXPECT_EQ(W().State(), WatchState::Playing);
}

TEST_F(WatcherTest, ClosingThePlayerReturnsToWaitingWithTheSeparatorLine) {
  Player& p = link.Add(Video());
  Run(1000);
  ASSERT_EQ(W().State(), WatchState::Playing);
  p.closed = true;
  Run(1000);
  EXPECT_EQ(W().State(), WatchState::Waiting);
  EXPECT_TRUE(t1.Enabled());
  EXPECT_FALSE(t2.Enabled());
  EXPECT_FALSE(t3.Enabled());
  EXPECT_NE(LogText().find("RefreshZIR\r\n"), std::string::npos);
  EXPECT_NE(LogText().find("; ===== Ожидание появления ffdshow video\r\n"), std::string::npos) << LogText();
  EXPECT_EQ(view.state, tray::kWaiting);
  std::vector<WatchState> want = {WatchState::Configuring, WatchState::Playing, WatchState::Waiting};
  EXPECT_EQ(W().Machine().History(), want);
}

TEST_F(WatcherTest, APlayerClosedDuringATickIsGoneNotSeekingBack) {
  link.Add(Video());
  Run(3000);
  ASSERT_EQ(W().State(), WatchState::Playing);
  link.closeOnFrameRead = true;
  W().Timer3Timer();
  EXPECT_EQ(LogText().find("перемотка назад"), std::string::npos) << LogText();
  EXPECT_EQ(W().State(), WatchState::Waiting);
}

TEST_F(WatcherTest, ASecondPlayingPlayerTakesOverFromAPausedOne) {
  link.Add(Video(false));
  Run(2000);
  EXPECT_EQ(link.current, 1u);
  emu::DecoderConfig c = Video();
  c.video.file = "C:\\Video\\second.mkv";
  link.Add(c);
  Run(2000);
  EXPECT_EQ(W().State(), WatchState::Playing);
  EXPECT_EQ(link.current, 2u);
  EXPECT_GE(link.reopens, 1);
  EXPECT_EQ(W().Session().media.fileName, "second.mkv");
}

TEST_F(WatcherTest, ScriptErrorsSetTheFailedStateButAFrameSizeNoteIsOnlyLogged) {
  link.Add(Video());
  Run(1000);
  ASSERT_EQ(W().State(), WatchState::Playing);
  fs.WriteFile(std::string(kRoot) + "Logs\\AVSError.txt", "Frame size 1280x720 rounded\r\n");
  Run(200);
  EXPECT_FALSE(W().Failed());
  EXPECT_FALSE(fs.FileExists(std::string(kRoot) + "Logs\\AVSError.txt"));
  EXPECT_NE(LogText().find("Frame size 1280x720 rounded"), std::string::npos);
  fs.WriteFile(std::string(kRoot) + "Logs\\AVSError.txt", "Script error: there is no function named \"Foo\"\r\n");
  Run(400);
  EXPECT_TRUE(W().Failed());
  EXPECT_EQ(view.state, tray::kStopped);
  EXPECT_EQ(view.text, "Повысить плавность не удалось");
}

TEST_F(WatcherTest, AMissingScriptFailsInTheDecoderAndIsReported) {
  commands.writesScript = false;
  link.Add(Video());
  Run(1500);
  EXPECT_NE(link.Current().Avs().LastError().find("AVS\\ffdshow.avs"), std::string::npos);
  EXPECT_TRUE(W().Failed());
}

TEST_F(WatcherTest, APlayCommandThatDidNotEndLeavesTheVideoUnplayed) {
  commands.ends = false;
  link.Add(Video());
  Run(1500);
  EXPECT_FALSE(commands.playArgs.empty());
  EXPECT_NE(W().State(), WatchState::Playing);
}

TEST_F(WatcherTest, AChangedSampleAspectSetsTheVideoUpAgain) {
  emu::DecoderConfig c = Video();
  c.video.sarNum = 8;
  c.video.sarDen = 9;
  link.Add(c);
  Run(1000);
  ASSERT_EQ(W().State(), WatchState::Playing);
  Run(1500);
  EXPECT_EQ(W().Session().media.sarText, "8/9");
  EXPECT_EQ(W().State(), WatchState::Playing);
  size_t mains = 0;
  for (const std::string& s : link.scripts) mains += s.find("AVS\\ffdshow.avs") != std::string::npos;
  EXPECT_EQ(mains, 2u);  // configured twice: the second time with the aspect known
  EXPECT_NE(LogText().find("RefreshZIR"), std::string::npos);
}

TEST_F(WatcherTest, ASlowVideoIsSetUpLighterStepByStepOnlyWithTheSwitchOn) {
  fs.AddDir(cfg.folders.program + "ProfileCfgAll");
  fs.WriteFile(cfg.folders.program + "ProfileCfgAll\\MVAll",
               "ExMulti;x\r\n-1;x;default\r\n-2:1;x\r\n-5:2;x\r\nExDwnResize;x\r\n-NO_PARAM;x;default\r\n-75;x\r\n");
  const std::string profile = File("Profiles\\1280x720@23.976");
  link.Add(Video());
  Run(1000);
  ASSERT_EQ(W().State(), WatchState::Playing);
  auto mains = [&] {
    size_t n = 0;
    for (const std::string& s : link.scripts) n += s.find("AVS\\ffdshow.avs") != std::string::npos;
    return n;
  };
  // Off (the default): the warning changes nothing.
  W().PlaybackTooSlow();
  Run(1500);
  EXPECT_EQ(mains(), 1u);
  EXPECT_EQ(LogText().find("AutoLighten"), std::string::npos);

  settings.Manager().WriteString("main", "AutoLighten", "1");
  W().PlaybackTooSlow();  // a smaller frame first
  Run(1500);
  ASSERT_EQ(W().State(), WatchState::Playing) << LogText();
  EXPECT_EQ(mains(), 2u);
  EXPECT_EQ(W().Session().media.ResWidth, 960);
  EXPECT_EQ(W().Session().media.ResHeight, 544);
  EXPECT_EQ(W().Session().media.num, 5);
  EXPECT_NE(File("Settings\\MediaInfo.ini").find("ResWidth=960\r\nResHeight=544"), std::string::npos);
  EXPECT_NE(LogText().find("AutoLighten: Не хватает производительности, видео настраивается легче: 960x544 (ExDwnResize=75), "
                           "5:2 (ExMulti=5:2:0)"),
            std::string::npos)
      << LogText();
  bool said = false;
  for (const auto& shown : view.osd) said = said || shown.first.rfind("Не хватает производительности\r\nвидео настраивается легче: 960x544", 0) == 0;
  EXPECT_TRUE(said);

  W().PlaybackTooSlow();  // then a lower ratio, the smaller frame kept
  Run(1500);
  EXPECT_EQ(mains(), 3u);
  EXPECT_EQ(W().Session().media.ResWidth, 960);
  EXPECT_EQ(W().Session().media.num, 2);
  EXPECT_EQ(W().Session().media.den, 1);

  W().PlaybackTooSlow();  // 1:1 is the lightest
  Run(1500);
  W().PlaybackTooSlow();  // nothing left: said once, no more set-ups
  W().PlaybackTooSlow();
  Run(1500);
  EXPECT_EQ(mains(), 4u);
  const std::string log = LogText();
  const size_t none = log.find("облегчать настройку видео больше некуда");
  EXPECT_NE(none, std::string::npos) << log;
  EXPECT_EQ(log.find("облегчать настройку видео больше некуда", none + 1), std::string::npos) << log;
  EXPECT_EQ(File("Profiles\\1280x720@23.976"), profile);  // the user's profile is never written

  // Switched off, the same video is set up with its profile's own values again.
  settings.Manager().WriteString("main", "AutoLighten", "0");
  W().StopWatching();
  Run(1500);
  EXPECT_EQ(W().Session().media.ResWidth, 1280);
  EXPECT_EQ(W().Session().media.num, 5);
  // Switched on again (the menu sets the video up again), the steps taken for this video hold again.
  settings.Manager().WriteString("main", "AutoLighten", "1");
  W().StopWatching();
  Run(1500);
  EXPECT_EQ(W().Session().media.ResWidth, 960);
  EXPECT_EQ(W().Session().media.num, 1);
  // A video that ends takes its steps with it.
  W().DecoderGone();
  EXPECT_EQ(W().Session().lighterSteps, 0);
}

TEST_F(WatcherTest, GpuFallbackSwitchesTheLibraryOffUntilTheVideoEnds) {
  Ini("zir_libflowgpu=1\r\n");
  Player& p = link.Add(Video());
  Run(1000);
  ASSERT_EQ(W().State(), WatchState::Playing);
  fs.WriteFile(std::string(kRoot) + "Logs\\AVSError.txt",
               "Avisynth error: ZRSmoothFps: unable to init FlowLib [code 0x3FFFA]\r\n");
  Run(300);
  EXPECT_EQ(settings.Settings().ReadString("main", "zir_libflowgpu", ""), "0");
  Run(1500);
  EXPECT_EQ(W().State(), WatchState::Playing);  // set up again, without the GPU
  EXPECT_EQ(link.Current().GetParam(1263), 5);  // 4 + 1 threads
  p.closed = true;
  Run(1000);
  EXPECT_EQ(settings.Settings().ReadString("main", "zir_libflowgpu", ""), "1");
  EXPECT_NE(LogText().find("GPU-ускорение отключено"), std::string::npos);
}

TEST_F(WatcherTest, PauseDelayOutsideTenToThreeHundredIsOff) {
  for (auto [text, want] : std::vector<std::pair<std::string, int>>{{"5", 0}, {"400", 0}, {"10", 10}, {"", 30}}) {
    Ini(text.empty() ? "" : "DisableSmoothnessOnPauseDelay=" + text + "\r\n");
    watcher.reset();
    link.players.clear();
    link.current = 0;
    t1.SetEnabled(false);
    t2.SetEnabled(false);
    link.Add(Video());
    W().Timer1Timer();
    EXPECT_EQ(W().DisableSmoothnessOnPauseDelay(), want) << text;
  }
}

TEST_F(WatcherTest, TheRefreshRateQuestionSuspendsOnNoWithTheTimersOff) {
  Ini("ChkDeltaFPS=5\r\n");
  link.Add(Video());
  monitors.hz = 50;
  boxes.answer = mb::kIdNo;
  W().Timer1Timer();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].find("на 9.94 fps"), std::string::npos) << boxes.shown[0];
  EXPECT_FALSE(boxes.anyTimerOnDuringBox);
  EXPECT_TRUE(W().Suspended());
  EXPECT_TRUE(view.suspendChecked);
  EXPECT_TRUE(t1.Enabled());
  // The stop ends with its player.
  link.players[0]->closed = true;
  W().Timer1Timer();
  EXPECT_FALSE(W().Suspended());
  EXPECT_FALSE(view.suspendChecked);
}

TEST_F(WatcherTest, A64BitPlayerWithoutX64ModeIsRefused) {
  link.is64 = true;
  link.Add(Video());
  W().Timer1Timer();
  EXPECT_EQ(W().State(), WatchState::Refused);
  EXPECT_NE(LogText().find("x64 applications are not supported"), std::string::npos);
  EXPECT_EQ(link.Current().GetParam(1251), 0);
  W().Timer1Timer();
  EXPECT_EQ(W().State(), WatchState::Refused);  // not measured again while it plays
  link.players[0]->closed = true;
  W().Timer1Timer();
  EXPECT_EQ(W().State(), WatchState::Waiting);
  link.is64 = false;
  link.Add(Video());
  W().Timer1Timer();
  EXPECT_EQ(W().State(), WatchState::Playing);
}

TEST_F(WatcherTest, AMediaInfoWriteThatFailsFailsTheVideoAndRunsNoPlayCommand) {
  const std::string settingsDir = std::string(kRoot) + "Settings";
  const std::string earlier = "[main]\r\nFileName=earlier.mkv\r\nXish=1920\r\nYish=1080\r\nFPS=25\r\n";
  fs.WriteFile(settingsDir + "\\MediaInfo.ini", earlier);
  W();
  fs.SetReadOnly(settingsDir);
  link.Add(Video());
  W().Timer1Timer();
  EXPECT_EQ(W().State(), WatchState::Refused);
  EXPECT_EQ(commands.playArgs, "");  // the scripts would have read the earlier film
  EXPECT_EQ(File("Settings\\MediaInfo.ini"), earlier);
  const std::string log = LogText();
  EXPECT_NE(log.find("T1T: Не удалось записать файл " + settingsDir + "\\MediaInfo.ini: access denied"),
            std::string::npos) << log;
  EXPECT_EQ(log.find("T1T: WriteAllMediaParamsToIni"), std::string::npos) << log;
  EXPECT_EQ(log.find("===== Воспроизведение"), std::string::npos) << log;
  EXPECT_EQ(view.text, "Повысить плавность не удалось");
  ASSERT_FALSE(view.osd.empty());
  EXPECT_EQ(view.osd.back().second, OsdKind::Error);
  EXPECT_NE(view.osd.back().first.find("MediaInfo.ini"), std::string::npos);
  EXPECT_EQ(link.Current().GetParam(1251), 0);  // no smoothing on stale data
  // Not tried again while the same video plays; the next video, with the folder writable again, plays.
  W().Timer1Timer();
  EXPECT_EQ(W().State(), WatchState::Refused);
  EXPECT_EQ(commands.playArgs, "");
  link.players[0]->closed = true;
  W().Timer1Timer();
  EXPECT_EQ(W().State(), WatchState::Waiting);
  fs.SetReadOnly(settingsDir, false);
  link.Add(Video());
  W().Timer1Timer();
  EXPECT_EQ(W().State(), WatchState::Playing);
  EXPECT_NE(File("Settings\\MediaInfo.ini").find("FileName=sample.mkv"), std::string::npos);
}

TEST_F(WatcherTest, SuspendDropsSmoothingAndResumeSetsTheSameVideoUpAgain) {
  link.Add(Video());
  Run(1000);
  ASSERT_EQ(W().State(), WatchState::Playing);
  const size_t scripts = link.scripts.size();
  W().SetSuspended(true);
  EXPECT_EQ(W().State(), WatchState::Suspended);
  EXPECT_EQ(link.Current().GetParam(1251), 0);
  EXPECT_EQ(link.scripts.back(), "ffdShow_source()");
  EXPECT_EQ(view.state, tray::kStopped);
  W().SetSuspended(false);
  EXPECT_EQ(W().State(), WatchState::Playing);
  EXPECT_EQ(link.Current().GetParam(1251), 1);
  EXPECT_EQ(link.scripts.size(), scripts + 2);
  EXPECT_NE(link.scripts.back().find("AVS\\ffdshow.avs"), std::string::npos);
}

TEST_F(WatcherTest, SwitchingTheFilterOffUnderAPlayingVideoIsUndoneAndReportedWithTheTimersOff) {
  link.Add(Video());
  Run(1000);
  ASSERT_EQ(W().State(), WatchState::Playing);
  link.Current().SetParam(1251, 0);
  W().Timer2Timer();
  EXPECT_EQ(link.Current().GetParam(1251), 1);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_TRUE(StartsWith(boxes.shown[0], "Обнаружено отключение AviSynth"));
  EXPECT_FALSE(boxes.anyTimerOnDuringBox);
  EXPECT_TRUE(t2.Enabled());
}

TEST_F(WatcherTest, ARefusedPlayerGoneShowsWaitingOrSuspendedAndIsLogged) {
  W().RefusedPlayerGone();
  EXPECT_EQ(view.state, tray::kWaiting);
  EXPECT_EQ(view.text, "Ожидание появления ffdshow video");
  EXPECT_NE(LogText().find("; ===== Ожидание появления ffdshow video"), std::string::npos) << LogText();
  W().SetSuspended(true);
  W().RefusedPlayerGone();
  EXPECT_EQ(view.state, tray::kStopped);
  EXPECT_NE(LogText().find("; ===== Работа ZIR временно остановлена"), std::string::npos) << LogText();
}

TEST_F(WatcherTest, ADecoderGoneClearsThePlayingMarks) {
  link.Add(Video());
  Run(1000);
  fs.WriteFile(std::string(kRoot) + "Logs\\AVSError.txt", "Script error: there is no function named \"Foo\"\r\n");
  Run(400);
  ASSERT_TRUE(W().Failed());
  W().DecoderGone();
  EXPECT_FALSE(W().Failed());
  EXPECT_FALSE(W().Seeking());
}

TEST_F(WatcherTest, EachStateRunsTheTimersItsRowNames) {
  // Waiting: Timer1 alone; playing: Timer2, Timer3 from Timer2's first tick; back to waiting: Timer1 alone.
  link.Add(Video());
  W().Timer1Timer();
  ASSERT_EQ(W().State(), WatchState::Playing);
  EXPECT_FALSE(t1.Enabled());
  EXPECT_TRUE(t2.Enabled());
  EXPECT_FALSE(t3.Enabled());
  W().Timer2Timer();
  EXPECT_TRUE(t3.Enabled());
  // Suspending keeps the playing timers: Timer2 still guards the video.
  W().SetSuspended(true);
  EXPECT_TRUE(t2.Enabled());
  EXPECT_FALSE(t1.Enabled());
  W().SetSuspended(false);
  EXPECT_EQ(W().State(), WatchState::Playing);
  link.players[0]->closed = true;
  W().Timer2Timer();
  EXPECT_EQ(W().State(), WatchState::Waiting);
  EXPECT_TRUE(t1.Enabled());
  EXPECT_FALSE(t2.Enabled());
  EXPECT_FALSE(t3.Enabled());
  for (WatchState s : {WatchState::Waiting, WatchState::Delaying, WatchState::Refused})
    EXPECT_EQ(TimersOf(s).timer1, TimerRun::On) << WatchStateName(s);
  EXPECT_EQ(TimersOf(WatchState::Configuring).timer1, TimerRun::Off);
}

TEST(PrepareScript, CopiedFromTheProgramFolderOnlyWhenMissing) {
  MemoryFileSystem fs;
  Folders f;
  f.program = "C:\\Program Files\\ZIR\\";
  f.settingsRoot = kRoot;
  fs.AddDir(std::string(kRoot));
  fs.AddDir(f.program + "Resources\\AVS");
  fs.WriteFile(f.program + "Resources\\AVS\\prepare.avs", "shipped");
  ASSERT_TRUE(EnsurePrepareScript(fs, f));
  std::string bytes;
  fs.ReadFile(f.Avs() + "prepare.avs", bytes);
  EXPECT_EQ(bytes, "shipped");
  fs.WriteFile(f.Avs() + "prepare.avs", "mine");
  EXPECT_TRUE(EnsurePrepareScript(fs, f));
  fs.ReadFile(f.Avs() + "prepare.avs", bytes);
  EXPECT_EQ(bytes, "mine");
}

TEST(WatchStates, TheMovesTheWatcherMakes) {
  using S = WatchState;
  EXPECT_TRUE(WatchMachine::Allowed(S::Waiting, S::Delaying));
  EXPECT_TRUE(WatchMachine::Allowed(S::Delaying, S::Configuring));
  EXPECT_TRUE(WatchMachine::Allowed(S::Configuring, S::Playing));
  EXPECT_TRUE(WatchMachine::Allowed(S::Configuring, S::Refused));
  EXPECT_TRUE(WatchMachine::Allowed(S::Playing, S::Waiting));
  EXPECT_TRUE(WatchMachine::Allowed(S::Suspended, S::Playing));
  EXPECT_FALSE(WatchMachine::Allowed(S::Waiting, S::Playing));
  EXPECT_FALSE(WatchMachine::Allowed(S::Delaying, S::Playing));
  EXPECT_FALSE(WatchMachine::Allowed(S::Refused, S::Playing));
  WatchMachine m;
  EXPECT_FALSE(m.MoveTo(S::Playing));
  EXPECT_EQ(m.State(), S::Waiting);
}

// The engine as the watcher sees it: reports handed out once, every record sent kept.
class ScriptedEngine : public NullEnginePipe {
 public:
  EngineReports ReadReports() override { return std::exchange(next, {}); }
  void Send(uint8_t command, const std::vector<int32_t>& args) override { sent.push_back(PipeRecord(command, args)); }
  EngineReports next;
  std::vector<std::string> sent;
};

class CropWatcherTest : public WatcherTest {
 protected:
  CropWatcherTest() {
    ports.crop = &crop;
    ports.light = &light;
    ports.pipe = &engine;
  }
  // One tick's reports of a frame with black bars of `bar` pixels above and below.
  void PlayFullHd(const std::string& file) {
    emu::DecoderConfig c = Video();
    c.video.file = file;
    c.video.width = 1920;
    c.video.height = 1080;
    link.Add(c);
    W().Timer1Timer();
  }
  void Bars(int32_t frame, int32_t bar) {
    engine.next.frames.push_back(frame);
    engine.next.crops.push_back({frame, bar, bar, 0, 0});
  }
  NullCropScripts scripts;
  CropDetector crop{settings, fs, log, cfg.folders, scripts};
  EdgeLight light{settings};
  ScriptedEngine engine;
};

TEST_F(CropWatcherTest, BlackBarsAreAcceptedOnceAndTheVideoIsSetUpAgain) {
  Ini("AutoCrop=1\r\n");
  PlayFullHd("C:\\Video\\bars.mkv");
  ASSERT_EQ(W().State(), WatchState::Playing) << LogText();
  EXPECT_EQ(W().Session().media.CropParams, "0:0:0:0");
  commands.playArgs.clear();
  // Nine reports are too few to judge; the dots show the measuring. Reports that come faster than the
  // animation's pace leave the icon as it is.
  int moves = 0, last = view.state;
  for (int32_t f = 0; f < 9; ++f) {
    Bars(f, 140);
    W().Timer3Timer();
    if (view.state != last) ++moves, last = view.state;
  }
  EXPECT_EQ(moves, 1);
  EXPECT_TRUE(engine.sent.empty());
  EXPECT_EQ(W().Session().autoCrop, ".........");
  EXPECT_EQ(view.state, tray::kConfiguring);
  // Timer2's status refresh leaves the animation's icon alone while the detection runs.
  W().Timer2Timer();
  EXPECT_EQ(view.state, tray::kConfiguring);
  Bars(9, 140);
  W().Timer3Timer();
  ASSERT_EQ(engine.sent, std::vector<std::string>{std::string("\x01\x03\x00", 3)});
  EXPECT_EQ(W().Session().autoCrop, "0:144:0:144");  // rounded up to CropMultipleOf 8
  EXPECT_EQ(W().Session().media.CropParams, "0:144:0:144");
  EXPECT_EQ(W().Session().media.CBHHeight, 792);
  const std::string ini = File("Settings\\MediaInfo.ini");
  EXPECT_NE(ini.find("AutoCrop=0:144:0:144\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("CropParams=0:144:0:144\r\n"), std::string::npos) << ini;
  EXPECT_EQ(commands.playArgs.substr(0, 5), "play ");
  EXPECT_EQ(view.state, tray::kPlaying);
  // One result per decoder window: later reports are not judged again.
  for (int32_t f = 10; f < 40; ++f) {
    Bars(f, 100);
    W().Timer3Timer();
  }
  EXPECT_EQ(engine.sent.size(), 1u);
  EXPECT_EQ(W().Session().media.CropParams, "0:144:0:144");
}

TEST_F(CropWatcherTest, AHalfSideBySideNameSetsModeThreeAndHalvesTheView) {
  PlayFullHd("C:\\Video\\movie.h-sbs.mkv");
  ASSERT_EQ(W().State(), WatchState::Playing) << LogText();
  EXPECT_EQ(W().Session().media.stereoMode, 3);
  EXPECT_EQ(W().Session().media.viewWidth, 960);
  EXPECT_NE(File("Settings\\settings.ini").find("StereoMode=3"), std::string::npos);
  EXPECT_NE(LogText().find("### CorrectStereoModeByAppAndFilename: movie.h-sbs.mkv"), std::string::npos);
}

TEST_F(WatcherTest, AWakeUpWithoutASleepIsStillLoggedAndMarked) {
  W().OnResume();
  EXPECT_NE(LogText().find("===== Обнаружен выход из спящего режима"), std::string::npos);
  W().OnSuspend();
  EXPECT_NE(LogText().find("===== Обнаружен переход в спящий режим\r\n"), std::string::npos);
}

// ---- Timer3's watch: seeks, long pauses, the rate during playback ------------------------------------

class FakeLoad : public NullLoadSampler {
 public:
  double RunningPeriodSeconds() const override { return periodSeconds; }
  void Restart() override { ++restarts; }
  double periodSeconds = 0;
  int restarts = 0;
};

class FakeReClock : public NullReClock {
 public:
  bool Active() override { return true; }
  double SlowdownPercent() override { return 4; }
  double SpeedupPercent() override { return 4; }
};

class Timer3Test : public WatcherTest {
 protected:
  Timer3Test() { ports.load = &load; }
  // A video playing for `ms` with Timer3 running.
  emu::Decoder& Playing(const std::string& ini, int ms = 5000) {
    Ini(ini);
    link.Add(Video());
    Run(ms);
    EXPECT_EQ(W().State(), WatchState::Playing) << LogText();
    EXPECT_TRUE(t3.Enabled());
    return link.Current();
  }
  FakeLoad load;
};

TEST_F(Timer3Test, ASeekBackDropsSmoothingAndRestoresItAfterTheDelay) {
  emu::Decoder& d = Playing("StopSmoothDelayOnRewind=2\r\n");
  d.Control("seek 1");
  Run(200);
  EXPECT_TRUE(W().Seeking());
  EXPECT_EQ(d.GetParam(1251), 0);
  EXPECT_EQ(view.text, "Отключение плавности на перемотке");
  const std::string log = LogText();
  EXPECT_NE(log.find("===== перемотка назад 0:00:01 / "), std::string::npos) << log;
  Run(1500);
  EXPECT_TRUE(W().Seeking()) << "restored before the delay";
  Run(700);
  EXPECT_FALSE(W().Seeking());
  EXPECT_EQ(d.GetParam(1251), 1);
  EXPECT_EQ(view.state, tray::kPlaying);
}

TEST_F(Timer3Test, AJumpForwardFasterThanAThousandFramesASecondIsASeek) {
  emu::Decoder& d = Playing("");
  d.Control("seek 100");
  Run(200);
  EXPECT_TRUE(W().Seeking());
  EXPECT_NE(LogText().find("===== перемотка вперед 0:01:40 / "), std::string::npos) << LogText();
}

TEST_F(Timer3Test, WithoutADelayASeekOnlyIssuesTheWrapperAgain) {
  emu::Decoder& d = Playing("StopSmoothDelayOnRewind=0\r\n");
  const size_t before = link.scripts.size();
  d.Control("seek 1");
  Run(200);
  EXPECT_FALSE(W().Seeking());
  EXPECT_EQ(d.GetParam(1251), 1);
  ASSERT_EQ(link.scripts.size(), before + 1);
  EXPECT_NE(link.scripts.back().find("import(zirpath+\"AVS\\ffdshow.avs\")"), std::string::npos);
}

TEST_F(Timer3Test, AScriptErrorIsClearedByTheNextSeek) {
  emu::Decoder& d = Playing("");
  fs.WriteFile(std::string(kRoot) + "Logs\\AVSError.txt", "Script error: there is no function named Foo");
  Run(200);
  ASSERT_TRUE(W().Failed());
  d.Control("seek 1");
  Run(200);
  EXPECT_FALSE(W().Failed());
}

TEST_F(Timer3Test, APauseLongerThanTheDelayGivesTheDecoderItsPlainSource) {
  Playing("DisableSmoothnessOnPauseDelay=20\r\n");
  link.Current().Control("pause");
  W().SetPaused(true);
  load.periodSeconds = 15;
  Run(500);
  EXPECT_EQ(link.reopens, 0);
  load.periodSeconds = 21;
  Run(100);
  EXPECT_EQ(link.reopens, 1);
  EXPECT_EQ(link.scripts.back(), "ffdShow_source()");
  EXPECT_EQ(link.current, 0u) << "the paused decoder is forgotten";
}

TEST_F(Timer3Test, ARateChangeDuringPlaybackSetsTheVideoUpAgain) {
  RateMonitor monitor(log, clock, tr);
  ports.rateMonitor = &monitor;
  fs.WriteFile(std::string(kRoot) + "Profiles\\1280x720@29.97", "[main]\r\nExMulti=2:1:0\r\n");
  emu::Decoder& d = Playing("deltaFPS=1\r\n");
  const int plays = commands.playCount;
  // Two steps, each longer than one averaging window: the second is a change of the same episode.
  d.Control("rate 27");
  Run(2000);
  d.Control("rate 29.97");
  Run(6000);
  const std::string log = LogText();
  EXPECT_NE(log.find("это изменение #"), std::string::npos) << log;
  EXPECT_NE(log.find("ffdShow-частота стабилизировалась: 29.97 fps."), std::string::npos) << log;
  EXPECT_DOUBLE_EQ(W().Session().media.FPS, 29.97);
  EXPECT_EQ(W().Session().optProfile, "1280x720@29.97");
  EXPECT_GT(commands.playCount, plays);
  EXPECT_NE(File("Settings\\MediaInfo.ini").find("\r\nFPS=29.97\r\nnum=2\r\nden=1\r\n"), std::string::npos);
  // The change counts for this video's choices, not for the next video's.
  EXPECT_TRUE(monitor.RateChanged());
  link.players[0]->closed = true;
  Run(1000);
  EXPECT_FALSE(monitor.RateChanged());
}

TEST_F(Timer3Test, ReClockSpeedLimitsReachTheChoiceThroughTheWatcher) {
  // A monitor-rate profile under ReClock: 23.976 on 60 Hz within 4 % is 5:2. Without the limits the
  // window would be empty and the search would run to its largest divider.
  FakeReClock reclock;
  ports.reclock = &reclock;
  monitors.hz = 60;
  fs.WriteFile(std::string(kRoot) + "Profiles\\1280x720@23.976", "[main]\r\nExMulti=MON:1:0\r\n");
  Playing("");
  EXPECT_EQ(W().Session().media.num, 5);
  EXPECT_EQ(W().Session().media.den, 2);
}

}  // namespace
}  // namespace zir
