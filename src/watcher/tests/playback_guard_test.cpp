// Timer2's guard: the exports, the videos the manager opens itself, and the filter switched off under
// a playing video.
#include "watcher/tests/watcher_fixture.h"
#include "watcher/export_video_opener.h"

namespace zir {
namespace watchertest {
namespace {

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
  ports.guard.encode = &exporter;
  link.Add(Video());
  W().OnWaitTick();
  ASSERT_EQ(W().State(), WatchState::Playing) << LogText();
  W().OnGuardTick();
  EXPECT_EQ(exporter.exports, 0);
  exporter.Request(exportmode::kXviD4PSP);
  W().OnGuardTick();
  EXPECT_EQ(exporter.exports, 1);
  W().OnGuardTick();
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

// The system's video extensions, as the registry gives them.
class MasksEnvironment : public NullEnvironmentCheck {
 public:
  std::string VideoExtensionMasks() override { return masks; }
  std::string masks = "*.avi;*.mkv;*.zzz;";
};

class OpenerTest : public WatcherTest {
 protected:
  OpenerTest() {
    ports.guard.encode = &exporter;
    fs.AddDir("C:\\Program Files\\ZIR\\MPC-HC");
    fs.WriteFile(kPlayer, "MZ");
  }
  void Open(int mode) { opener.Open(mode, W()); }
  const std::string kPlayer = "C:\\Program Files\\ZIR\\MPC-HC\\mpc-hc.exe";
  CountingExport exporter;
  ScriptedOpenDialog dialog;
  MasksEnvironment environment;
  ExportVideoOpener opener{
      ExportVideoOpenerParts{cfg.folders, fs, log, boxes, tr, dialog, commands, exporter, environment}};
};

// The dialog offers the extensions the system classifies as video, a kind the player's own list lacks
// included; a system that names none still gets the player's kinds.
TEST_F(OpenerTest, TheDialogOffersTheSystemsVideoExtensions) {
  struct Case {
    const char* masks;
    const char* filter;
  } cases[] = {
      {"*.avi;*.mkv;*.zzz;", "Видео файлы|*.avi;*.mkv;*.zzz"},
      {"*.evo;", "Видео файлы|*.evo"},
      {"", "Видео файлы|*.avi;*.mkv;*.mp4;"},
  };
  for (const Case& c : cases) {
    environment.masks = c.masks;
    dialog.asked.clear();
    Open(exportmode::kFile);
    ASSERT_EQ(dialog.asked.size(), 1u);
    EXPECT_EQ(dialog.asked[0].filter.rfind(c.filter, 0), 0u) << c.masks << ": " << dialog.asked[0].filter;
    if (*c.masks) {
      EXPECT_EQ(dialog.asked[0].filter, c.filter);
    }
  }
}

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
  W().OnWaitTick();
  ASSERT_EQ(W().State(), WatchState::Playing) << LogText();
  EXPECT_EQ(exporter.exports, 0);
  W().OnGuardTick();
  EXPECT_EQ(commands.closes, 1);
  EXPECT_EQ(exporter.exports, 1);
  W().OnGuardTick();
  EXPECT_EQ(exporter.exports, 1);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(OpenerTest, ACancelledDialogStartsNothing) {
  Open(exportmode::kFile);
  EXPECT_EQ(dialog.asked.size(), 1u);
  EXPECT_TRUE(commands.started.empty());
  link.Add(Video());
  W().OnWaitTick();
  W().OnGuardTick();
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
  W().OnWaitTick();
  W().OnGuardTick();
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

TEST_F(WatcherTest, SwitchingTheFilterOffUnderAPlayingVideoIsUndoneAndReportedWithTheTimersOff) {
  link.Add(Video());
  Run(1000);
  ASSERT_EQ(W().State(), WatchState::Playing);
  link.Current().SetParam(1251, 0);
  W().OnGuardTick();
  EXPECT_EQ(link.Current().GetParam(1251), 1);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_TRUE(StartsWith(boxes.shown[0], "Обнаружено отключение AviSynth"));
  EXPECT_FALSE(boxes.anyTimerOnDuringBox);
  EXPECT_TRUE(t2.Enabled());
}

// Timer2 looks for the engine's pipe while it is missing, and the manual crop window is refreshed after
// each look, so that its live preview follows the pipe; a connected pipe costs neither.
TEST_F(WatcherTest, WithoutTheEnginesPipeEachGuardTickLooksForItAndRefreshesTheCropWindow) {
  struct Pipe : NullEnginePipe {
    void Poll() override {
      ++polls;
      if (serverUp) connected = true;
    }
    bool Connected() const override { return connected; }
    int polls = 0;
    bool serverUp = false, connected = false;
  } pipe;
  struct Crop : NullCropAndStereo {
    void RefreshManualCropWindow() override { ++refreshes; }
    int refreshes = 0;
  } crop;
  ports.guard.pipe = &pipe;
  ports.guard.crop = &crop;
  link.Add(Video());
  W().OnWaitTick();
  ASSERT_EQ(W().State(), WatchState::Playing) << LogText();
  W().OnGuardTick();
  W().OnGuardTick();
  EXPECT_EQ(pipe.polls, 2);
  EXPECT_EQ(crop.refreshes, 2);
  pipe.serverUp = true;
  W().OnGuardTick();  // this look finds it, and the window shows it
  EXPECT_EQ(pipe.polls, 3);
  EXPECT_EQ(crop.refreshes, 3);
  W().OnGuardTick();
  W().OnGuardTick();
  EXPECT_EQ(pipe.polls, 3);
  EXPECT_EQ(crop.refreshes, 3);
}

}  // namespace
}  // namespace watchertest
}  // namespace zir
