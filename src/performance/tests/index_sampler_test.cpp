/*
 * Drives an IndexSampler through simulated seconds of playback and checks what it reports:
 * warnings and the too-slow event, the history ring, pauses with their log block, tolerance of bad
 * counter and memory readings, and the memory guard's script restart. The fixture wires fakes for
 * the playback figures, the event sink and the hardware (fixed at two threads), plus a log on an
 * in-memory file system and a manual clock. Make builds the sampler from these parts, and Second
 * advances the clock by one second, adds frames to both counters and takes a sample. Tests read
 * the results back through the fakes' recorded calls and the log file's text.
 */
#include "performance/index_sampler.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/codepage.h"
#include "platform/memory_filesystem.h"

namespace zir {
namespace {

// Public fields let each test steer what the sampler reads. With a source rate of 24 and an output
// rate of 60, decoder frames are measured against 24 fps and script frames against 60 fps.
class FakeFigures : public PlaybackFigures {
 public:
  bool Playing() override { return playing; }
  int64_t DecoderFrames() override { return decoderFrames; }
  int64_t ScriptFrames() override { return scriptFrames; }
  double SourceFps() override { return sourceFps; }
  double OutputFps() override { return outputFps; }
  uint32_t PlayerProcessId() override { return pid; }
  bool PlayerLimitedTo2Gb() override { return false; }
  bool SmoothingStoppedByUser() override { return stopped; }
  double SpeedFactor() override { return 1.0; }
  std::string StatusText() override { return "1920x1080@24"; }
  // Both media values come back as 3, which the pause test reads from the filed period record.
  void MediaValues(int32_t& a, int32_t& b) override { a = b = 3; }

  bool playing = true;
  int64_t decoderFrames = 0;
  int64_t scriptFrames = 0;
  double sourceFps = 24, outputFps = 60;
  uint32_t pid = 42;
  bool stopped = false;
};

// Records every callback so tests can count warnings, hides, samples and restarts and inspect
// their texts.
class FakeEvents : public LoadEvents {
 public:
  void ShowWarning(const std::string& text) override { warnings.push_back(text); }
  void HideWarning() override { ++hides; }
  void Sampled() override { ++samples; }
  void PausedChanged(bool p) override { paused.push_back(p); }
  void RestartScript(const std::string& message) override { restarts.push_back(message); }
  void PlaybackTooSlow() override { ++tooSlow; }
  std::vector<std::string> warnings, restarts;
  std::vector<bool> paused;
  int hides = 0, samples = 0, tooSlow = 0;
};

class FixedHardware : public NullHardwareInfo {
 public:
  // Two threads are reported, so a reading that later carries one thread is logged as a mismatch.
  int ThreadCount() override { return 2; }
};

class IndexSamplerTest : public ::testing::Test {
 protected:
  IndexSamplerTest() {
    // The log is written in the ANSI code page, so it must be set before any logging for LogText
    // to convert the Cyrillic text back to UTF-8.
    SetAnsiCodePage(1251);
    // The log directory must exist in the memory file system before the log can create its file
    // there.
    fs.AddDir("C:\\r\\Logs");
    log.SetPath("C:\\r\\Logs\\Log.txt");
  }
  IndexSampler& Make(bool control = false) {
    // The control flag goes into the settings before the sampler is built from them. With the flag
    // off, the sampler keeps its history but shows no warnings.
    settings.indexCpuControl = control;
    sampler = std::make_unique<IndexSampler>(IndexSamplerParts{clock, log, tr, hardware, readings, figures, events, settings});
    return *sampler;
  }
  // One second of playback at `fps` decoder frames and `scriptFps` script frames.
  void Second(int fps, int scriptFps = 60) {
    clock.Advance(1000);
    figures.decoderFrames += fps;
    figures.scriptFrames += scriptFps;
    sampler->TakeSample();
  }
  std::string LogText() {
    std::string text;
    fs.ReadFile("C:\\r\\Logs\\Log.txt", text);
    return AnsiToUtf8(text);  // the log is kept in the ANSI code page
  }

  MemoryFileSystem fs;
  ManualClock clock{13000000000000};
  Log log{fs, clock};
  IdentityTranslator tr;
  FixedHardware hardware;
  FakeLoadReadings readings;
  FakeFigures figures;
  FakeEvents events;
  GlobalSettings settings;
  std::unique_ptr<IndexSampler> sampler;
};

TEST_F(IndexSamplerTest, HalfSpeedWarnsAboutTheIndexOnTheSixthSlowSample) {
  Make(true);
  Second(24);  // the counter's first reading
  for (int i = 0; i < 5; ++i) Second(12, 30);
  EXPECT_TRUE(events.warnings.empty());
  // The sixth slow sample reaches the vote's majority: 12 of 24 decoder frames and 30 of 60 script
  // frames put both indexes at 0.5.
  Second(12, 30);
  ASSERT_EQ(events.warnings.size(), 1u);
  EXPECT_EQ(events.warnings[0], "Внимание\nZIR-индекс=0.5x");
  EXPECT_EQ(events.tooSlow, 1);
  EXPECT_DOUBLE_EQ(sampler->LatestIndex(), 0.5);
  EXPECT_DOUBLE_EQ(sampler->LatestScriptIndex(), 0.5);
}

TEST_F(IndexSamplerTest, WithoutControlNothingIsShownButTheHistoryIsKept) {
  Make();
  Second(24);
  // One initial reading plus twelve slow seconds make 13 samples, each writing one record, so the
  // ring position is 13.
  for (int i = 0; i < 12; ++i) Second(12, 30);
  EXPECT_TRUE(events.warnings.empty());
  EXPECT_EQ(events.tooSlow, 0);
  EXPECT_EQ(sampler->History().Position(), 13);
  // The history stores the index in percent, so 0.5 is kept as 50.
  EXPECT_EQ(sampler->History().Latest().index, 50);
  EXPECT_EQ(sampler->History().Latest().kind, SampleKind::Playback);
}

TEST_F(IndexSamplerTest, ASlowDecoderIsNotReportedWhileTheScriptKeepsItsPace) {
  Make(true);
  Second(24);
  for (int i = 0; i < 8; ++i) Second(12, 60);  // the script keeps its 60 fps
  EXPECT_TRUE(events.warnings.empty());
  EXPECT_EQ(events.tooSlow, 0);  // a lighter script would not help
}

TEST_F(IndexSamplerTest, APauseClosesThePeriodWithItsLogBlock) {
  Make();
  Second(24);
  for (int i = 0; i < 5; ++i) Second(24);
  // Zero decoder frames give index 0, which counts as a pause and files the running period.
  Second(0);
  // The first notification reports playback as not paused, and the zero-frame second then reports
  // the pause.
  EXPECT_EQ(events.paused, (std::vector<bool>{false, true}));
  EXPECT_TRUE(sampler->Paused());
  const std::string text = LogText();
  EXPECT_NE(text.find("===== Пауза"), std::string::npos) << text;
  // Five full-speed intervals give a duration of 0:05 and an index of 1x, and the fake readings
  // give a load of 0 %.
  EXPECT_NE(text.find("Показатели производительности:\r\n  1920x1080@24\r\n  Загрузка ЦП 0%  Длительность: 0:05  "
                      "ZIR-индекс 1x"),
            std::string::npos)
      << text;
  // At(1) is the period just filed, and it carries the media value 3 from the figures.
  EXPECT_EQ(sampler->PeriodRecords().At(1).media1, 3);
}

TEST_F(IndexSamplerTest, BadReadingsKeepTheSamplerGoing) {
  Make();
  Second(24);
  // A sample at the same instant measures nothing.
  sampler->TakeSample();
  EXPECT_EQ(sampler->History().Position(), 1);  // nothing recorded
  // A counter that runs backwards or leaps counts no frames.
  Second(24);
  // A negative frame count and, below, an implausibly large jump are both recorded as index 0.
  Second(-30);
  EXPECT_EQ(sampler->History().Latest().index, 0);
  Second(5000000);
  EXPECT_EQ(sampler->History().Latest().index, 0);
  // The player's memory cannot be read; the processor loses a thread.
  readings.memoryReadable = false;
  readings.threads.resize(1);
  // An idle share of 20 makes the remaining thread's group load 80, while the group with no thread
  // reads 0.
  readings.threads[0].idle = 20;
  Second(24);
  EXPECT_EQ(sampler->History().Latest().memory, 0);
  EXPECT_EQ(sampler->History().Latest().groupLoad[0], 80);
  EXPECT_EQ(sampler->History().Latest().groupLoad[1], 0);
  EXPECT_NE(LogText().find("1 processor threads instead of 2"), std::string::npos);
  EXPECT_NE(LogText().find("frame counter jumped"), std::string::npos);
  // Said once for the player, not once a second.
  Second(24);
  const std::string text = LogText();
  // The message is found once, and searching again after that point must fail.
  const size_t first = text.find("memory of the player's process");
  EXPECT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find("memory of the player's process", first + 1), std::string::npos) << text;
}

TEST_F(IndexSamplerTest, TheMemoryGuardRestartsTheScriptOncePerVideo) {
  Make();
  Second(24);
  for (int i = 0; i < 8; ++i) Second(24);  // a steady 300 MB: the baseline
  // Eight steady 300 MB samples make the memory windows steady, and their mean becomes the running
  // period's baseline.
  EXPECT_DOUBLE_EQ(sampler->PeriodRecords().Running().baselineMemory, 300);
  readings.memoryMb = 1100;  // the cap is 1700: 600 left of 1400 above the baseline
  Second(24);
  ASSERT_EQ(events.restarts.size(), 1u);
  // The rfind call from position 0 is a prefix check: the restart message must begin with the
  // growth line.
  EXPECT_EQ(events.restarts[0].rfind("Обнаружен рост памяти, используемой плеером: 1100 МБ\r\n", 0), 0u);
  readings.memoryMb = 1500;
  // The guard has already fired for this video, so further growth triggers no second restart.
  Second(24);
  EXPECT_EQ(events.restarts.size(), 1u);
  // Clearing the mark resets the fired state, so the guard can act again.
  sampler->ClearMemoryGrowthMark();
  EXPECT_FALSE(sampler->MemoryGuardFired());
}

}  // namespace
}  // namespace zir
