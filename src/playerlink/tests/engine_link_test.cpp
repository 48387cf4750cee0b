#include "playerlink/engine_link.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/memory_filesystem.h"

namespace zir {
namespace {

// A pipe whose server can come, go and refuse writes; it records every record written.
class FakePipe : public PipeChannel {
 public:
  bool serverUp = true, refuseWrites = false;
  std::string waiting;
  std::vector<std::string> written;
  int opens = 0, asks = 0;

  bool Open(const std::string&) override {
    if (!serverUp) return false;
    ++opens;
    open_ = true;
    return true;
  }
  bool IsOpen() const override { return open_; }
  bool Healthy() override {
    ++asks;
    return open_ && serverUp;
  }
  bool ReadAvailable(std::string& out) override {
    if (!serverUp) return false;
    out += waiting;
    waiting.clear();
    return true;
  }
  bool Write(const std::string& r) override {
    if (refuseWrites || !serverUp) return false;
    written.push_back(r);
    return true;
  }
  void Close() override { open_ = false; }

 private:
  bool open_ = false;
};

class NoPump : public MessagePump {
 public:
  void Sleep(int) override {}
  void ProcessMessages() override {}
  void PumpedWait(int) override {}
};

std::string FrameReport(int32_t frame) {
  std::string r = {2, 1, 4};
  for (int i = 0; i < 4; ++i) {
    const uint32_t v = i == 0 ? static_cast<uint32_t>(frame) : 0;
    for (int s = 0; s < 32; s += 8) r += static_cast<char>((v >> s) & 0xFF);
  }
  return r;
}

struct LinkFixture : ::testing::Test {
  LinkFixture() {
    fs.AddDir("C:\\S");
    for (const char* f : {"settings.ini", "ZIRMgr.ini", "default.ini"}) fs.WriteFile(std::string("C:\\S\\") + f, "[main]\r\n");
    files.Open("C:\\S\\settings.ini", "C:\\S\\", "ZIRMgr");
  }
  MemoryFileSystem fs;
  ManualClock clock;
  SettingsFiles files{fs};
  NoPump pump;
  Log log{fs, clock};
  FakePipe pipe;
  EngineLink link{pipe, files, pump, log};
};

TEST(PipeRecord, Layout) {
  const std::string r = PipeRecord(22, {1, -1000, 0x01020304});
  ASSERT_EQ(r.size(), 15u);
  EXPECT_EQ(r.substr(0, 3), std::string("\x01\x16\x03", 3));
  EXPECT_EQ(r.substr(7, 4), std::string("\x18\xfc\xff\xff", 4));  // -1000: leave unchanged
  EXPECT_EQ(r.substr(11, 4), std::string("\x04\x03\x02\x01", 4));
  EXPECT_EQ(PipeRecord(3, {}), std::string("\x01\x03\x00", 3));
  EXPECT_EQ(PipeRecord(111, {1, 2, 3, 4, 5, 6}).size(), 23u);  // never more than five arguments
}

TEST(PipeRecord, ReaderKeepsRecordsWholeAcrossReads) {
  const std::string crop = std::string("\x02\x05\x05", 3) + std::string(4, '\x07') + std::string("\x8c\0\0\0", 4) +
                           std::string("\x8c\0\0\0", 4) + std::string(8, '\0');
  const std::string stream = "zz" + FrameReport(0x12345678) + crop + "\x02";
  PipeRecordReader reader;
  PipeReports out;
  // Split in every place: the same records come out.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    reader.Reset();
    out = {};
    reader.Feed(stream.substr(0, cut), out);
    reader.Feed(stream.substr(cut), out);
    ASSERT_EQ(out.frames.size(), 1u) << cut;
    EXPECT_EQ(out.frames[0], 0x345678) << "only the three low bytes count";
    ASSERT_EQ(out.crops.size(), 1u) << cut;
    EXPECT_EQ(out.crops[0].top, 140);
    EXPECT_EQ(out.crops[0].bottom, 140);
    EXPECT_EQ(out.skippedBytes, 2u);
    EXPECT_EQ(reader.Pending(), 1u);  // the lone 02 at the end waits for more
  }
}

// Each record the engine took is told (the load sampler starts afresh on it); a record the pipe refused,
// or one never sent for want of a pipe, is not.
TEST_F(LinkFixture, EveryRecordTakenIsToldAndNoOther) {
  struct Count : EngineWrites {
    void RecordWritten() override { ++written; }
    int written = 0;
  } writes;
  EngineLink told{pipe, files, pump, log, writes};
  told.Send(pipecmd::kCropAccepted, {});  // not connected yet
  EXPECT_EQ(writes.written, 0);
  told.Poll();
  ASSERT_TRUE(told.Connected());
  told.Send(pipecmd::kCropAccepted, {});
  told.Send(pipecmd::kManualCrop, {8, 8});
  EXPECT_EQ(writes.written, 2);
  pipe.refuseWrites = true;
  told.Send(pipecmd::kCropAccepted, {});
  EXPECT_EQ(writes.written, 2);
  EXPECT_EQ(pipe.written.size(), 2u);
}

TEST_F(LinkFixture, AbsentServerSendsNothing) {
  pipe.serverUp = false;
  link.Poll();
  link.Send(pipecmd::kCropAccepted, {});
  EXPECT_FALSE(link.Connected());
  EXPECT_TRUE(pipe.written.empty());
}

TEST_F(LinkFixture, ReconnectsAfterTheServerVanishesAndResendsTheKeptSwitch) {
  files.Settings().WriteString("main", "EnableHWZuvadavovad", "1");
  link.Poll();
  ASSERT_TRUE(link.Connected());
  ASSERT_EQ(pipe.written.size(), 1u);
  EXPECT_EQ(pipe.written[0], PipeRecord(pipecmd::kHardwareLight, {1}));
  // Timer2 polls all along: a connected pipe is not asked again (each question is a round trip).
  const int asks = pipe.asks;
  link.Poll();
  EXPECT_EQ(pipe.asks, asks);
  pipe.waiting = FrameReport(5).substr(0, 10);  // the server dies mid-record
  EXPECT_TRUE(link.ReadReports().frames.empty());
  pipe.serverUp = false;
  EXPECT_TRUE(link.ReadReports().frames.empty());
  EXPECT_FALSE(link.Connected());
  pipe.serverUp = true;
  link.Poll();
  EXPECT_TRUE(link.Connected());
  pipe.waiting = FrameReport(9);
  const EngineReports r = link.ReadReports();
  ASSERT_EQ(r.frames.size(), 1u);  // the half record of the old server is not glued to the new one
  EXPECT_EQ(r.frames[0], 9);
  EXPECT_EQ(pipe.opens, 2);
}

TEST_F(LinkFixture, ARestartedEngineGetsTheLivePreviewOfTheManualCropAgain) {
  link.KeepManualCrop({8 | (8 << 16), 140 | (140 << 16)});
  link.Poll();
  ASSERT_EQ(pipe.written.size(), 1u);
  EXPECT_EQ(pipe.written[0], PipeRecord(pipecmd::kManualCrop, {8 | (8 << 16), 140 | (140 << 16)}));
  pipe.serverUp = false;
  link.ReadReports();  // Timer3's read finds the pipe broken
  EXPECT_FALSE(link.Connected());
  pipe.serverUp = true;
  link.KeepManualCrop({});  // the live mode ended meanwhile: the new engine shows the picture as it is
  link.Poll();
  EXPECT_TRUE(link.Connected());
  EXPECT_EQ(pipe.written.size(), 1u);
}

TEST_F(LinkFixture, RefusedWritesDoNotLoop) {
  files.Settings().WriteString("main", "EnableHWZuvadavovad", "1");
  pipe.refuseWrites = true;
  link.Poll();
  link.Send(pipecmd::kCropAccepted, {});
  EXPECT_TRUE(pipe.written.empty());
}

TEST_F(LinkFixture, AServerThatAcceptsAndDropsOrSendsGarbageLeavesAFewLinesAMinute) {
  log.SetPath("C:\\S\\Log.txt");
  // A minute of Timer3's reads, ten a second: each connects, then finds the pipe broken, or reads a
  // record of nothing known.
  for (bool garbage : {false, true}) {
    SCOPED_TRACE(garbage ? "garbage" : "accepts and drops");
    fs.DeleteFile("C:\\S\\Log.txt");
    for (int tick = 0; tick < 600; ++tick) {
      link.Poll();
      if (garbage) {
        pipe.waiting = std::string(7, '\x7F');
        link.ReadReports();
      } else {
        pipe.serverUp = false;
        link.ReadReports();
        pipe.serverUp = true;
      }
      clock.Advance(100);
    }
    std::string text;
    fs.ReadFile("C:\\S\\Log.txt", text);
    const std::string lines[] = {"PipePoll: connected to the engine", "PipePoll: the engine's pipe broke while reading",
                                 "PipeRead: 7 bytes of no known record skipped"};
    for (const std::string& line : lines) {
      size_t n = 0;
      for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
      // Six spans of 10 s: the first few of each and the count of the rest.
      EXPECT_LE(n, 6u * Log::kRepeatBurst) << line << "\n" << text;
    }
    EXPECT_NE(text.find(" more like it not logged)"), std::string::npos) << text;
    EXPECT_LT(text.size(), 4000u) << text;
  }
}

}  // namespace
}  // namespace zir
