// The watcher against the in-process decoder emulator, on a clock the tests move: each sleep of the
// watcher moves the clock and lets the emulated players deliver their frames. The tests of the state
// machine, the set-up, Timer2's guard and Timer3's watch share this fixture.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "common/codepage.h"
#include "common/decoder_vocabulary.h"
#include "common/text.h"
#include "emulator/model/decoder.h"
#include "platform/memory_filesystem.h"
#include "playerlink/pipe_record.h"
#include "watcher/playback_watcher.h"

namespace zir {
namespace watchertest {

// Ends in a backslash: every path below is built by appending a relative name to it, as kRoot +
// "Settings\\settings.ini".
const char kRoot[] = "C:\\users\\u\\AppData\\Roaming\\ZIR 3.1\\";
// The window id the link gives the emulated decoder as the sender of its copy-data and file-name
// requests.
constexpr uint64_t kOwnWindow = 0x100;

// The decoder is given the journal when it is built, and members are built in declaration order,
// so journal must stay declared before decoder.
struct Player {
  Player(const emu::DecoderConfig& c, Clock& clock, FileSystem& fs, emu::ReplySink& sink)
      : journal(fs, clock, ""), decoder(c, clock, fs, sink, journal) {}
  emu::Journal journal;
  emu::Decoder decoder;
  // Set only by the frame-read close in GetParam; a closed player no longer ticks and no longer
  // Exists.
  bool closed = false;
};

// The player link over emulated players: window n is players[n - 1].
class EmuLink : public DecoderLink, public emu::ReplySink {
 public:
  EmuLink(Clock& clock, FileSystem& fs) : clock_(clock), fs_(fs) {}

  // Window numbers are 1-based positions, so the first player added is window 1. The players sit
  // behind unique_ptr, so the returned reference stays valid when the vector grows.
  Player& Add(const emu::DecoderConfig& c) {
    players.push_back(std::make_unique<Player>(c, clock_, fs_, *this));
    return *players.back();
  }
  // No bounds check: callers pass a window that Exists, or current once Alive holds.
  emu::Decoder& D(uint64_t w) { return players[w - 1]->decoder; }
  emu::Decoder& Current() { return D(current); }
  bool Exists(uint64_t w) { return w >= 1 && w <= players.size() && !players[w - 1]->closed; }
  // Called on every pump sleep; only players that are not closed advance.
  void Tick() {
    for (auto& p : players)
      if (!p->closed) p->decoder.Tick();
  }

  // ReplySink
  bool SendText(uint64_t, uint32_t, const std::u16string& text) override {
    // Holds the last text the decoder sent back. GetParamText and SourceFileName clear it before
    // their request and return it after, so a request that gets no answer yields an empty string.
    reply = Utf16ToUtf8(text);
    return true;
  }

  // Window 0 means no decoder is chosen, so every request below does nothing, or returns 0 or "",
  // until a search picks one.
  bool Alive() override { return current != 0 && Exists(current); }
  int64_t GetParam(int id) override {
    // The player closes between the tick's liveness check and this request: the request gets no answer.
    if (closeOnFrameRead && id == ffparam::kFrameCounter && Alive()) players[current - 1]->closed = true;
    return Alive() ? Current().OnRemote(emu::code::kGet, id) : 0;
  }
  void SetParam(int id, int64_t v) override {
    if (!Alive()) return;
    // A set takes two remote calls: select the parameter id, then send the value.
    Current().OnRemote(emu::code::kSelect, id);
    Current().OnRemote(emu::code::kSet, v);
  }
  void PutParamText(int id, const std::string& utf8) override {
    if (!Alive()) return;
    Current().OnRemote(emu::code::kSelect, id);
    // The text is encoded as SetTextIs8Bit last chose, so the decoder's text mode must be set
    // before any text goes out.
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
    // The 1024 zero bytes are the buffer the decoder is asked to fill; its answer arrives through
    // SendText into reply.
    Current().OnCopyData(kOwnWindow, emu::kCopyGetText, std::string(1024, '\0'));
    return reply;
  }
  int64_t FrameRateX1000() override { return Alive() ? Current().OnRemote(emu::code::kFps, 0) : 0; }
  void Grab() override {
    if (Alive()) Current().OnRemote(emu::code::kGrab, 1);
  }
  uint64_t CurrentWindow() override { return current; }
  void SetTextIs8Bit(bool on) override { text8Bit = on; }

  // Every window scores 1, plus 1 when parameter 7 reads 513, plus 2 when its state reads 2; with
  // both, 1 + 1 + 2 = 4.
  int Score(uint64_t w) {
    int s = 1;
    if (D(w).OnRemote(emu::code::kGet, 7) == 513) s += 1;
    if (D(w).OnRemote(emu::code::kState, 0) == 2) s += 2;
    return s;
  }
  // Keeps the highest-scoring window that Exists and was not passed by. Only a strictly greater
  // score replaces the pick, so on a tie the lower window wins. Each scanned window gets parameter
  // 1251 set to 0 before it is scored.
  DecoderSearch PlayerSearch() override {
    ++searches;
    current = 0;
    int best = 0;
    for (uint64_t w = 1; w <= players.size(); ++w) {
      // A window passed by stays so here: its pauses are the link's.
      if (!Exists(w) || std::find(passedBy.begin(), passedBy.end(), w) != passedBy.end()) continue;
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
  // The bar starts at 2, so only a window scoring 3 or more counts. Passed-by windows are not
  // skipped here. The result is true only when that best window is not the current one.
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
    // Goes through PutParamText, so the script lands in scripts and nothing is sent without a live
    // decoder, though reopens still counts the call.
    PutParamText(ffparam::kAvsScript, "ffdShow_source()");
  }
  void ExclusiveAviSynth() override {}
  void ForgetCurrent() override { current = 0; }
  // Pushes current even when it is 0. PlayerSearch then skips every listed window for the rest of
  // the test.
  void PassBy() override {
    passedBy.push_back(current);
    current = 0;
  }
  std::string SourceFileName() override {
    if (!Alive()) return "";
    reply.clear();
    // The decoder's answer comes back through SendText into reply.
    Current().OnSourceFileName(kOwnWindow, 22);
    return reply;
  }
  void SetOsdClearedMark() override {}
  bool VideoWindowExists() override { return Alive(); }
  bool PlayerIs64Bit() override { return is64; }
  void RaisePlayerPriority(int level) override { priorities.push_back(level); }
  int MemoryReminder() override { return memoryReminder; }
  void SetMemoryReminder(int n) override { memoryReminder = n; }

  std::vector<std::unique_ptr<Player>> players;
  uint64_t current = 0;
  bool text8Bit = false;
  bool is64 = false;
  int memoryReminder = 0;
  int searches = 0, reopens = 0;
  std::vector<uint64_t> passedBy;  // the windows passed by, in order
  std::vector<int> priorities;  // each priority the set-up gave the player
  // When set, the next frame-counter read closes the current player, and that read returns 0.
  bool closeOnFrameRead = false;
  std::string reply;
  std::vector<std::string> scripts;

 private:
  Clock& clock_;
  FileSystem& fs_;
};

// Each sleep moves the manual clock first and then ticks the players, so they tick at the advanced
// time.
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

// Records each message box and whether any of the given timers was enabled while one showed; Show
// returns answer, Yes unless a test changes it.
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
    // The script is written to the path the set-up clears before each video; with writesScript
    // false the file stays absent.
    if (writesScript) fs_.WriteFile(std::string(kRoot) + "AVS\\ffdShow.avs", "# smooth\r\n");
    return ends;
  }
  // The player started to open a video: id 77 while it runs.
  uint64_t StartPlayer(const std::string& file, const std::string& args) override {
    started.push_back(file + " " + args);
    playerRuns = startsPlayer;
    // A started player has id 77 and runs until CloseOpenedPlayer; 0 means none started.
    return startsPlayer ? 77 : 0;
  }
  bool OpenedPlayerExists(uint64_t player) override { return player == 77 && playerRuns; }
  // Counts a close only when the player was running, and marks it stopped either way.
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

 protected:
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
  void Refresh(VideoSession& s) override {
    s.media.MonFreqD3D = hz;
    // Width and height change together, and only when a width above 0 was set.
    if (width > 0) s.media.screenWidth = width, s.media.screenHeight = height;
  }
  double hz = 0;
  int width = 0, height = 0;  // the monitor's size (0: left as the session has it)
};

class WatcherTest : public ::testing::Test {
 protected:
  // Sets ANSI code page 1251, which LogText relies on to decode the log. It also builds the
  // settings tree, with a bare settings file that Ini replaces and one profile file.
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
    ports.setUp.commands = ports.guard.commands = &commands;
    ports.shared.view = &view;
    ports.waiting.ffdshow = ports.setUp.ffdshow = &ffdshow;
    ports.waiting.monitors = ports.setUp.monitors = ports.guard.monitors = &monitors;
  }
  void Ini(const std::string& text) { fs.WriteFile(std::string(kRoot) + "Settings\\settings.ini", "[main]\r\n" + text); }
  // The watcher is built on first use, so a test can change the settings, cfg, ports or players
  // before that. Building it resets it to idle and turns on Timer1 only.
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
    // Time moves in 10 ms slices. Each slice sleeps, which moves the clock and ticks the players,
    // and then fires each enabled timer whose period has passed since it last fired: 500 ms for
    // the wait tick, 300 for the guard, 90 for the watch. From clock 0, Run(1000) fires the watch
    // 11 times, at 90 through 990, and the wait tick at 500 and 1000.
    for (int t = 0; t < ms; t += 10) {
      pump.Sleep(10);
      const int64_t now = clock.MonotonicMs();
      if (t1.Enabled() && now - last1 >= 500) { last1 = now; W().OnWaitTick(); }
      if (t2.Enabled() && now - last2 >= 300) { last2 = now; W().OnGuardTick(); }
      if (t3.Enabled() && now - last3 >= 90) { last3 = now; W().OnWatchTick(); }
    }
  }
  std::string LogText() {
    std::string bytes;
    fs.ReadFile(std::string(kRoot) + "Logs\\Log.txt", bytes);
    // The log is written in the ANSI code page, so it is converted to UTF-8 before tests search
    // it.
    return AnsiToUtf8(bytes);
  }
  std::string File(const std::string& rel) {
    std::string bytes;
    fs.ReadFile(std::string(kRoot) + rel, bytes);
    return bytes;
  }

  MemoryFileSystem fs;
  ManualClock clock;
  // Members are built in declaration order: link needs clock and fs, pump needs clock and link,
  // and boxes takes the timers' addresses, so each must stay declared after what it uses.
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
  // Emulated times at which each timer last fired. They persist across Run calls, so a timer's
  // period runs on from where the last call left it.
  int64_t last1 = 0, last2 = 0, last3 = 0;
};

}  // namespace watchertest
}  // namespace zir
