// The emulator's own video (known motion, exact pictures between frames), the output clock of its
// filter chain, and the decoder's frame counter when a real engine runs the chain.
#include <gtest/gtest.h>

#include <cmath>

#include "emulator/model/decoder.h"
#include "emulator/model/output_clock.h"
#include "emulator/model/synthetic_video.h"
#include "platform/memory_filesystem.h"

namespace zir::emu {
namespace {

struct Picture {
  Picture(int w, int h) : w(w), h(h), y(static_cast<size_t>(w) * h), u(y.size() / 4), v(y.size() / 4) {}
  void Render(const SyntheticVideo& video, double t) {
    video.Render(t, {y.data(), w, w, h}, {u.data(), w / 2, w / 2, h / 2}, {v.data(), w / 2, w / 2, h / 2});
  }
  ConstPlane Luma() const { return {y.data(), w, w, h}; }
  int w, h;
  std::vector<uint8_t> y, u, v;
};

TEST(EmuRates, DecimalRatesBecomeTheRatesADecoderAnnounces) {
  const struct {
    double fps;
    uint32_t num, den;
  } cases[] = {{23.976, 24000, 1001}, {29.97, 30000, 1001}, {59.94, 60000, 1001}, {47.952, 48000, 1001},
               {25, 25, 1},           {50, 50, 1},          {24, 24, 1},          {12.5, 25, 2},
               {30, 30, 1},           {0, 25, 1}};
  for (const auto& c : cases) {
    const FrameRate r = RateOf(c.fps);
    EXPECT_EQ(r.num, c.num) << c.fps;
    EXPECT_EQ(r.den, c.den) << c.fps;
  }
}

TEST(EmuRates, OutputFramesMapToTheSourceFramesTheyCover) {
  const FrameRate ntsc{24000, 1001}, doubled{48000, 1001}, film52{60000, 1001}, pal{25, 1}, pal2{50, 1};
  EXPECT_EQ(SourceFramesFor(50, pal, pal2), 25);
  EXPECT_EQ(SourceFramesFor(51, pal, pal2), 25);
  EXPECT_EQ(SourceFramesFor(5, ntsc, film52), 2);  // 5:2
  EXPECT_EQ(SourceFramesFor(7, ntsc, film52), 2);
  EXPECT_EQ(SourceFramesFor(0, ntsc, doubled), 0);
  // Hours of output at a fine ratio stay exact (no overflow of the products).
  EXPECT_EQ(SourceFramesFor(5184000, ntsc, film52), 2073600);
}

TEST(EmuSyntheticVideo, TheTruePictureScoresNoErrorAndItsNeighboursAreOffByTheMotion) {
  const SyntheticVideo video(320, 180);
  Picture exact(320, 180), before(320, 180), after(320, 180);
  const double t = 40.5;
  exact.Render(video, t);
  before.Render(video, std::floor(t));
  after.Render(video, std::ceil(t));

  const FrameError self = MeasureFrame(video, t, exact.Luma());
  EXPECT_TRUE(self.found);
  EXPECT_LT(self.mae, 0.01);
  EXPECT_LT(self.motionMae, 0.01);
  EXPECT_LT(self.positionError, 0.01);
  EXPECT_NEAR(self.area, 1.0, 1e-9);

  // The object moves every frame, so the frame before shows it half a step behind: about the motion's half.
  const double step = std::hypot(video.ObjectX(t + 0.5) - video.ObjectX(t - 0.5), video.ObjectY(t + 0.5) - video.ObjectY(t - 0.5));
  ASSERT_GT(step, 2.0);
  const FrameError repeat = MeasureFrame(video, t, before.Luma());
  EXPECT_NEAR(repeat.positionError, step / 2, 0.75);
  EXPECT_GT(repeat.mae, 1.0);
  EXPECT_GT(repeat.motionMae, 4 * repeat.mae);  // the error is where the object moves

  // A blend of the two neighbours puts the object's centre right but smears it: its pixels are wrong.
  Picture blend(320, 180);
  for (size_t i = 0; i < blend.y.size(); ++i) blend.y[i] = static_cast<uint8_t>((before.y[i] + after.y[i] + 1) / 2);
  const FrameError blended = MeasureFrame(video, t, blend.Luma());
  EXPECT_LT(blended.positionError, 1.0);
  EXPECT_GT(blended.motionMae, repeat.motionMae / 4);
}

TEST(EmuSyntheticVideo, TheObjectStaysInsideTheFrameAndKeepsItsTexture) {
  const SyntheticVideo video(96, 64);
  Picture p(96, 64);
  for (double t = 0; t < 400; t += 7.25) {
    EXPECT_GE(video.ObjectX(t), 0) << t;
    EXPECT_LE(video.ObjectX(t) + video.ObjectSize(), video.Width()) << t;
    EXPECT_GE(video.ObjectY(t), 0) << t;
    EXPECT_LE(video.ObjectY(t) + video.ObjectSize(), video.Height()) << t;
    p.Render(video, t);
    const FrameError e = MeasureFrame(video, t, p.Luma());
    EXPECT_TRUE(e.found) << t;
    EXPECT_LT(e.mae, 0.01) << t;
  }
  // Odd and tiny sizes become even ones of at least 16.
  EXPECT_EQ(SyntheticVideo(17, 9).Width(), 16);
  EXPECT_EQ(SyntheticVideo(17, 9).Height(), 16);
}

TEST(EmuOutputClock, FramesFallDueAtTheOutputRateAndMoveTheCounterAsDelivered) {
  OutputClock c;
  c.Start(1000, 40.0, {25, 1}, {50, 1});
  EXPECT_EQ(c.Due(40.0), 1);  // the first frame at once
  EXPECT_EQ(c.Due(41.0), 51);
  EXPECT_EQ(c.Due(39.0), 0);
  EXPECT_EQ(c.FrameCounter(), 1000);
  for (int i = 0; i < 51; ++i) c.Delivered();
  EXPECT_EQ(c.FrameCounter(), 1025);  // a chain that keeps up moves the counter with the clock
  // A chain that delivers half of what is due holds the counter back by the frames it did not make.
  OutputClock slow;
  slow.Start(0, 0, {24000, 1001}, {48000, 1001});
  const int64_t due = slow.Due(10.0);
  for (int64_t i = 0; i < due / 2; ++i) slow.Delivered();
  EXPECT_EQ(slow.FrameCounter(), SourceFramesFor(due / 2, {24000, 1001}, {48000, 1001}));
  EXPECT_NEAR(static_cast<double>(slow.FrameCounter()), 10 * 23.976 / 2, 1.0);
}

TEST(EmuRateMeter, MeasuresTheDeliveredRateOverWholeWindowsWhateverTheTickJitter) {
  // Frames fall due at `fps` and leave on the next tick; ticks come every 10..40 ms (a busy GUI thread).
  const struct {
    double fps;
    double share;  // of the due frames the chain manages to make
    double want;
  } cases[] = {{50, 1, 50}, {59.94, 1, 59.94}, {23.976, 1, 23.976}, {50, 0.8, 40}};
  for (const auto& c : cases) {
    RateMeter m(5000);
    const int64_t now = 7000;
    int windows = 0;
    int64_t delivered = 0;
    uint32_t jitter = 12345;
    for (int64_t t = 0; t <= 11000;) {
      const auto due = static_cast<int64_t>(t * c.fps * c.share / 1000.0) + 1;
      for (; delivered < due; ++delivered)
        if (m.Delivered(now + t)) {
          ++windows;
          EXPECT_NEAR(m.Last().fps, c.want, c.want * 0.002) << c.fps << " window " << windows;
          EXPECT_GE(m.Last().ms, 5000);
        }
      jitter = jitter * 1103515245u + 12345u;
      t += 10 + (jitter >> 16) % 31;
    }
    EXPECT_EQ(windows, 2) << c.fps;
  }
  // A pause forgets the open window: the pause's time is not counted as a slow delivery.
  RateMeter m(5000);
  m.Delivered(0);
  m.Reset();
  EXPECT_FALSE(m.Delivered(60000));
  EXPECT_FALSE(m.Delivered(60020));
  EXPECT_FALSE(m.Delivered(64990));
}

// A real engine behind the decoder's AviSynth filter: what the decoder hands it and takes from it.
class FakeEngine : public AvsEngine {
 public:
  std::string Build(const std::string& script, const char* reason, Fields& f) override {
    builds.push_back(std::string(reason) + ":" + script);
    running = true;
    f.emplace_back("result", refuse.empty() ? "ok" : "error");
    return refuse;
  }
  void Stop() override {
    running = false;
    ++stops;
  }
  bool FrameCounter(int64_t& frame) override {
    if (!running) return false;
    frame = counter;
    return true;
  }
  std::vector<std::string> builds;
  std::string refuse;
  bool running = false;
  int stops = 0;
  int64_t counter = 0;
};

TEST(EmuAvsEngine, TheEngineRunsTheScriptsAndItsDeliveredFramesAreTheCounter) {
  ManualClock clock;
  MemoryFileSystem fs;
  fs.AddDir("C:\\r\\AVS");
  fs.WriteFile("C:\\r\\AVS\\ffdShow.avs", "ffdShow_source()\r\nNoSuchFilter()\r\n");
  struct : ReplySink {
    bool SendText(uint64_t, uint32_t, const std::u16string&) override { return true; }
  } sink;
  Journal journal(fs, clock, "");
  DecoderConfig config;
  config.video.fps = 25;
  Decoder d(config, clock, fs, sink, journal);
  FakeEngine engine;
  d.UseAvsEngine(&engine);
  const std::string wrapper =
      "  \r\nglobal zirpath=\"C:\\r\\\"\r\nTry {\r\n import(zirpath+\"AVS\\ffdShow.avs\")\r\n}\r\n"
      "Catch(err_msg) {\r\n ffdShow_source().Subtitle(err_msg)\r\n WriteFileStart(zirpath+\"Logs\\AVSError.txt\", "
      "\"err_msg\")\r\n}";
  d.SetText(param::kAvsScript, wrapper);
  clock.Advance(2000);
  EXPECT_EQ(d.GetParam(param::kFrameCounter), 50);  // off: the player's own count
  engine.counter = 31;
  engine.refuse = "Script error: There is no function named 'NoSuchFilter'.";
  d.SetParam(param::kAvsOn, 1);
  ASSERT_EQ(engine.builds.size(), 1u);
  EXPECT_EQ(engine.builds[0], "switched-on:" + wrapper);
  // The engine's message, not the checker's reading, is the build's error; the checker did not run.
  EXPECT_EQ(d.Avs().LastError(), engine.refuse);
  EXPECT_EQ(d.GetParam(param::kFrameCounter), 31);  // frames the chain really delivered
  const auto lines = journal.Lines();
  ASSERT_FALSE(lines.empty());
  const auto chain = ParseJournalLine(lines.back());
  ASSERT_TRUE(chain);
  EXPECT_EQ(chain->Get("import"), "C:\\r\\AVS\\ffdShow.avs");
  EXPECT_EQ(chain->Get("result"), "error");
  EXPECT_FALSE(chain->Has("check"));
  d.OnRemote(code::kSeek, 100);
  EXPECT_EQ(engine.builds.back().rfind("seek:", 0), 0u);
  d.SetParam(param::kAvsOn, 0);
  EXPECT_EQ(engine.stops, 1);
  EXPECT_EQ(d.GetParam(param::kFrameCounter), 2500);  // the player's count again
}

}  // namespace
}  // namespace zir::emu
