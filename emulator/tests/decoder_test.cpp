/*
 * Drives the emulated decoder the way a manager does: remote codes through OnRemote, text through
 * OnCopyData records, and transport through Control. A ManualClock means time moves only when a
 * test advances it. CapturingSink records each text reply instead of sending it. The fixture
 * builds the Decoder lazily in D(), so a test can change config first. The journal lines are
 * parsed back to check what the decoder logged.
 */
#include "emulator/model/decoder.h"

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "emulator/model/bmp.h"
#include "platform/memory_filesystem.h"

namespace zir::emu {
namespace {

struct SentText {
  uint64_t to;
  uint32_t record;
  std::u16string text;
};

class CapturingSink : public ReplySink {
 public:
  // Every reply is recorded and reported as delivered.
  bool SendText(uint64_t to, uint32_t record, const std::u16string& text) override {
    sent.push_back({to, record, text});
    return true;
  }
  std::vector<SentText> sent;
};

// The bytes a manager puts into record 9 or 19: UTF-16 units, one more zero byte, the copy's zero.
std::string ManagerUtf16(const std::u16string& s) {
  std::string out;
  for (char16_t u : s) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  // One extra zero byte plus the copy's zero: "Test String" has 11 units, so it travels as 22 + 2
  // = 24 bytes.
  out += '\0';
  out += '\0';
  return out;
}

class EmuDecoder : public ::testing::Test {
 protected:
  // The defaults are 720 × 576 at 25 fps, SAR 64/45, with a Cyrillic file name so that the UTF-16
  // round trips carry characters beyond ASCII.
  explicit EmuDecoder(TextMode mode = TextMode::Utf16) {
    config.video.width = 720;
    config.video.height = 576;
    config.video.fps = 25;
    config.video.sarNum = 64;
    config.video.sarDen = 45;
    config.video.file = "C:\\Видео\\clip.mkv";
    config.textMode = mode;
    config.ansiCodePage = 1251;
    fs.AddDir("C:\\temp");
  }
  Decoder& D() {
    // The decoder is only made on the first call, so config changes a test makes before that take
    // effect.
    if (!decoder) decoder = std::make_unique<Decoder>(config, clock, fs, sink, journal);
    return *decoder;
  }
  // Setting takes two codes: select picks the parameter, then set writes to the selected one.
  void SetParam(int id, int64_t v) {
    D().OnRemote(code::kSelect, id);
    D().OnRemote(code::kSet, v);
  }
  void PutText(int id, const std::string& utf8) {
    D().OnRemote(code::kSelect, id);
    D().OnCopyData(0x1234, kCopyPutText, ManagerUtf16(Utf8ToUtf16(utf8)));
  }
  std::string GetText(int id) {
    sink.sent.clear();
    D().OnRemote(code::kSelect, id);
    // 1024 zero bytes as the request buffer; exactly one reply is expected, otherwise "<no
    // reply>".
    D().OnCopyData(0x1234, kCopyGetText, std::string(1024, '\0'));
    if (sink.sent.size() != 1) return "<no reply>";
    return Utf16ToUtf8(sink.sent[0].text);
  }
  std::vector<JournalEntry> Entries(const std::string& kind) {
    std::vector<JournalEntry> out;
    for (const auto& line : journal.Lines())
      if (auto e = ParseJournalLine(line); e && e->kind == kind) out.push_back(*e);
    return out;
  }

  DecoderConfig config;
  ManualClock clock{FromLocalTime({2024, 5, 1, 12, 0, 0, 0})};
  MemoryFileSystem fs;
  CapturingSink sink;
  Journal journal{fs, clock, "C:\\temp\\journal.txt"};
  std::unique_ptr<Decoder> decoder;
};

TEST_F(EmuDecoder, AnswersTheParametersTheManagerScoresAndReads) {
  EXPECT_EQ(D().OnRemote(code::kGet, param::kDecoderKind), 513);
  EXPECT_EQ(D().OnRemote(code::kGet, param::kAvsOrder), 3);
  EXPECT_EQ(D().OnRemote(code::kState, 0), 2);
  // The rate is reported in thousandths of a frame per second: 25 becomes 25000.
  EXPECT_EQ(D().OnRemote(code::kFps, 0), 25000);
  EXPECT_EQ(D().OnRemote(code::kGet, param::kDuration), 5400);
  EXPECT_EQ(D().OnRemote(code::kGet, 4242), 0);  // unknown parameters read 0
  clock.Advance(2000);
  // 2 s × 25 fps = 50 frames, and the position reads 2 s.
  EXPECT_EQ(D().OnRemote(code::kGet, param::kFrameCounter), 50);
  EXPECT_EQ(D().OnRemote(code::kPosition, 0), 2);
}

TEST_F(EmuDecoder, SelectThenSetStoresAndJournalsTheValue) {
  SetParam(1251, 1);
  SetParam(2002, 3);
  EXPECT_EQ(D().OnRemote(code::kGet, 1251), 1);
  EXPECT_EQ(D().OnRemote(code::kGet, 2002), 3);
  const auto sets = Entries("remote");
  // Two select/set pairs and two gets make six remote lines; index 1 is the first set.
  ASSERT_EQ(sets.size(), 6u);
  EXPECT_EQ(sets[1].Get("name"), "set");
  EXPECT_EQ(sets[1].GetInt("param"), 1251);
  EXPECT_EQ(sets[1].GetInt("arg"), 1);
  EXPECT_EQ(sets[1].GetInt("old"), 0);
  // The journal file holds the same lines.
  EXPECT_EQ(ParseJournal(fs.Content("C:\\temp\\journal.txt")).size(), journal.Lines().size());
}

TEST_F(EmuDecoder, SetWithoutSelectionOrOnTheFrameCounterChangesNothing) {
  // Set with nothing selected returns 0 and journals no-param. In the next pair, e[1] is the
  // select and e[2] the refused set.
  EXPECT_EQ(D().OnRemote(code::kSet, 5), 0);
  SetParam(param::kFrameCounter, 99999);
  EXPECT_EQ(D().OnRemote(code::kGet, param::kFrameCounter), 0);
  const auto e = Entries("remote");
  EXPECT_EQ(e[0].Get("result"), "no-param");
  EXPECT_EQ(e[2].Get("result"), "read-only");
}

TEST_F(EmuDecoder, PausedPlayerReportsStateOneAndAFrozenCounter) {
  // This is changed before D() builds the decoder, so the transport starts paused.
  config.video.playing = false;
  clock.Advance(1000);
  EXPECT_EQ(D().OnRemote(code::kState, 0), 1);
  EXPECT_EQ(D().OnRemote(code::kGet, param::kFrameCounter), 0);
  D().Control("resume");
  clock.Advance(1000);
  EXPECT_EQ(D().OnRemote(code::kState, 0), 2);
  // Only the second after resume counts: 1 s × 25 = 25 frames.
  EXPECT_EQ(D().OnRemote(code::kGet, param::kFrameCounter), 25);
}

TEST_F(EmuDecoder, SeekCodeMovesPositionAndJumpsTheCounter) {
  clock.Advance(3000);
  D().OnRemote(code::kSeek, 99);
  EXPECT_EQ(D().OnRemote(code::kPosition, 0), 99);
  // The counter jumps to position × rate (99 × 25 = 2475) rather than keep the 75 frames already
  // played.
  EXPECT_EQ(D().OnRemote(code::kGet, param::kFrameCounter), 2475);
}

TEST_F(EmuDecoder, TextParametersRoundTripInUtf16AndReplyToTheAsker) {
  PutText(param::kAvsScript, "Test String");
  EXPECT_EQ(GetText(param::kAvsScript), "Test String");
  EXPECT_EQ(sink.sent[0].to, 0x1234u);
  PutText(2004, "C:\\Пользователи\\temp\\");
  EXPECT_EQ(GetText(2004), "C:\\Пользователи\\temp\\");
  PutText(1254, "Тест");
  const auto puts = Entries("copydata");
  EXPECT_EQ(puts[0].Get("name"), "puttext");
  EXPECT_EQ(puts[0].Get("enc"), "utf16");
  EXPECT_EQ(puts[0].Get("text"), "Test String");
  EXPECT_EQ(puts[0].GetInt("bytes"), 24);
  // A Cyrillic Т travels as the bytes 22 04.
  EXPECT_EQ(puts[4].Get("raw"), "22043504410442040000");
}

TEST_F(EmuDecoder, GetTextWithoutSenderCannotAnswer) {
  D().OnRemote(code::kSelect, 1254);
  // Sender 0 leaves no window to answer, so nothing is sent and the journal says not-delivered.
  EXPECT_EQ(D().OnCopyData(0, kCopyGetText, ""), 0);
  EXPECT_TRUE(sink.sent.empty());
  EXPECT_EQ(Entries("copydata")[0].Get("result"), "not-delivered");
}

class EmuAnsiDecoder : public EmuDecoder {
 protected:
  EmuAnsiDecoder() : EmuDecoder(TextMode::Ansi) {}
};

TEST_F(EmuAnsiDecoder, Utf16TextIsCutAtItsFirstZeroByteSoTheProbeSeesADifferentAnswer) {
  PutText(param::kAvsScript, "Test String");
  // In ANSI mode the zero high byte after "T" ends the text.
  EXPECT_EQ(GetText(param::kAvsScript), "T");
}

TEST_F(EmuAnsiDecoder, SystemCodePageBytesAreTakenAsTheyAre) {
  D().OnRemote(code::kSelect, 1254);
  // Bytes already in code page 1251 with their terminating zero.
  D().OnCopyData(0x1234, kCopyPutText, Utf8ToAnsi("Привет", 1251) + std::string(1, '\0'));
  EXPECT_EQ(GetText(1254), "Привет");
}

TEST_F(EmuDecoder, SourceFileNameGoesBackAsUtf16) {
  // Message 22 answers 1 and sends the name to the asking window; the journal shows the sender as
  // eight hex digits.
  EXPECT_EQ(D().OnSourceFileName(0x777, 22), 1);
  ASSERT_EQ(sink.sent.size(), 1u);
  EXPECT_EQ(sink.sent[0].to, 0x777u);
  EXPECT_EQ(Utf16ToUtf8(sink.sent[0].text), "C:\\Видео\\clip.mkv");
  EXPECT_EQ(Entries("msg22")[0].Get("from"), "0x00000777");
}

TEST_F(EmuDecoder, GrabWritesAFrameSizedBitmapOnTheNextFrame) {
  SetParam(2013, 1);
  SetParam(2008, 1);
  PutText(2004, "C:\\temp\\");
  PutText(2005, "grZIR");
  clock.Advance(1000);
  D().OnRemote(code::kGrab, 1);
  // The request waits for the next frame, so only the journal file is there yet.
  EXPECT_TRUE(fs.ListFiles("C:\\temp").size() == 1);  // only the journal until a frame passes
  D().Tick();
  // The name is folder + prefix + the frame number in six digits; 1 s at 25 fps is frame 25.
  const std::string bmp = fs.Content("C:\\temp\\grZIR000025.bmp");
  BmpInfo info;
  ASSERT_TRUE(ReadBmpInfo(bmp, info));
  EXPECT_EQ(info.width, 720);
  EXPECT_EQ(info.height, 576);
  // A second tick writes nothing more.
  D().Tick();  // one request, one file
  EXPECT_EQ(fs.ListFiles("C:\\temp").size(), 2u);
}

TEST_F(EmuDecoder, AHostileDecoderLiesInItsGrabsRatesAndTextReplies) {
  config.misbehave.grabClaimWidth = 100000;
  config.misbehave.grabClaimHeight = 720;
  config.misbehave.grabTruncateBytes = 54;
  config.misbehave.rateReplySet = true;
  config.misbehave.rateReply = 2147483647;
  config.misbehave.textReplyBytes = 4096;
  SetParam(2013, 1);
  SetParam(2008, 1);
  PutText(2004, "C:\\temp\\");
  PutText(2005, "grZIR");
  D().OnRemote(code::kGrab, 1);
  D().Tick();
  const std::string bmp = fs.Content("C:\\temp\\grZIR000000.bmp");
  // Cut to the first 54 bytes, while the headers still claim a 100000-pixel width.
  ASSERT_EQ(bmp.size(), 54u);  // the headers alone
  BmpInfo info;
  ASSERT_TRUE(ReadBmpInfo(bmp, info));
  EXPECT_EQ(info.width, 100000);
  EXPECT_EQ(info.height, 720);
  // The rate reply is the configured value, not the real rate.
  EXPECT_EQ(D().OnRemote(code::kFps, 0), 2147483647);
  // Text requests get a record of the given size that no zero ends.
  sink.sent.clear();
  D().OnRemote(code::kSelect, 2005);
  D().OnCopyData(0x1234, kCopyGetText, std::string(1024, '\0'));
  // The source-name reply is bent the same way as the text reply.
  D().OnSourceFileName(0x1234, 22);
  ASSERT_EQ(sink.sent.size(), 2u);
  for (const SentText& s : sink.sent) {
    // 4096 bytes make 2048 UTF-16 units, none of them zero.
    EXPECT_EQ(s.text.size(), 2048u);
    EXPECT_EQ(s.text.find(u'\0'), std::u16string::npos);
  }
}

TEST_F(EmuDecoder, GrabWaitsWhilePausedAndNeedsBothSwitches) {
  PutText(2004, "C:\\temp");  // a folder without the trailing backslash still works
  PutText(2005, "grZIR");
  SetParam(2013, 1);
  // With only one of the two switches on, the grab is refused as grab-off and no file appears.
  D().OnRemote(code::kGrab, 1);
  D().Tick();
  EXPECT_EQ(fs.ListFiles("C:\\temp").size(), 1u);
  EXPECT_EQ(Entries("remote").back().Get("result"), "grab-off");

  SetParam(2008, 1);
  D().Control("pause");
  // While paused no frame passes, so the grab stays pending.
  D().OnRemote(code::kGrab, 1);
  D().Tick();
  EXPECT_EQ(fs.ListFiles("C:\\temp").size(), 1u);
  D().Control("resume");
  D().Tick();
  // Frame 0, because the clock never moved.
  EXPECT_TRUE(fs.FileExists("C:\\temp\\grZIR000000.bmp"));
}

TEST_F(EmuDecoder, OsdDumpIsWrittenOnEachRisingEdgeWhileTheOsdIsOn) {
  PutText(param::kOsdFormat, "1521 1541 1551");
  PutText(param::kOsdSaveFile, "C:\\temp\\OSDZIR.csv");
  // The dump fires on a 0 → 1 edge of kOsdSave.
  SetParam(param::kOsdSave, 0);
  // An edge while the OSD is off writes nothing.
  SetParam(param::kOsdSave, 1);  // OSD still off: no dump
  D().Tick();
  EXPECT_FALSE(fs.FileExists("C:\\temp\\OSDZIR.csv"));

  SetParam(param::kOsdOn, 1);
  // The value is already 1, so there is no edge.
  SetParam(param::kOsdSave, 1);  // no edge
  D().Tick();
  EXPECT_FALSE(fs.FileExists("C:\\temp\\OSDZIR.csv"));

  SetParam(param::kOsdSave, 0);
  SetParam(param::kOsdSave, 1);
  D().Tick();
  // A header row and a value row, each starting with ";" and ending in CRLF.
  EXPECT_EQ(fs.Content("C:\\temp\\OSDZIR.csv"),
            ";Input size;Input FPS;Input SAR;Output FPS\r\n;720x576;25;SAR: 64/45;25\r\n");
}

TEST_F(EmuDecoder, OsdDumpFollowsARateChangeAndWaitsForFrames) {
  PutText(param::kOsdFormat, "1521 1541 1551");
  PutText(param::kOsdSaveFile, "C:\\temp\\OSDZIR.csv");
  SetParam(param::kOsdOn, 1);
  D().Control("rate 29.97");
  D().Control("pause");
  // Paused right after the rate change, so the dump waits for frames.
  SetParam(param::kOsdSave, 1);
  D().Tick();
  EXPECT_FALSE(fs.FileExists("C:\\temp\\OSDZIR.csv"));
  D().Control("play");
  D().Tick();
  EXPECT_EQ(fs.Content("C:\\temp\\OSDZIR.csv"),
            ";Input size;Input FPS;Input SAR;Output FPS\r\n;720x576;29.97;SAR: 64/45;29.97\r\n");
}

TEST_F(EmuDecoder, OnScreenTextShowsAtThePositionForItsFrames) {
  D().OnRemote(code::kOsdX, 10);
  D().OnRemote(code::kOsdY, 20);
  // 50 frames at 25 fps last 2000 ms, so the text is still visible at 1900 and gone at 2000.
  D().OnRemote(code::kOsdFrames, 50);
  D().OnRemote(code::kOsdShow, 1);
  D().OnCopyData(0x1234, kCopyShowText, ManagerUtf16(u"Воспроизведение"));
  OsdText t = D().CurrentOsd();
  EXPECT_TRUE(t.visible);
  EXPECT_EQ(t.x, 10);
  EXPECT_EQ(t.y, 20);
  EXPECT_EQ(t.text, "Воспроизведение");
  clock.Advance(1900);
  EXPECT_TRUE(D().CurrentOsd().visible);
  clock.Advance(100);  // 50 frames at 25 fps
  EXPECT_FALSE(D().CurrentOsd().visible);

  D().OnCopyData(0x1234, kCopyShowText, ManagerUtf16(u"x"));
  // Clear hides new text at once, before its frames run out.
  D().OnRemote(code::kOsdClear, 0);
  EXPECT_FALSE(D().CurrentOsd().visible);
}

TEST_F(EmuDecoder, AviSynthChainIsRebuiltOnSwitchScriptChangeAndSeek) {
  PutText(param::kAvsScript, "  \r\nImport(\"a.avs\")");
  // No build while AviSynth is off, although the script is stored.
  EXPECT_EQ(D().Avs().Builds(), 0);
  SetParam(param::kAvsOn, 1);
  EXPECT_EQ(D().Avs().ChainScript(), "  \r\nImport(\"a.avs\")");
  PutText(param::kAvsScript, "ffdShow_source()");
  EXPECT_EQ(D().Avs().ChainScript(), "ffdShow_source()");
  PutText(param::kAvsScript, "ffdShow_source()");  // unchanged text: no rebuild
  // Switching on and the changed script make two builds; the unchanged put adds none.
  EXPECT_EQ(D().Avs().Builds(), 2);
  D().OnRemote(code::kSeek, 10);
  EXPECT_EQ(D().Avs().Builds(), 3);
  SetParam(param::kAvsOn, 0);
  // Switching off empties the chain, and a seek while off does not build.
  EXPECT_EQ(D().Avs().ChainScript(), "");
  D().OnRemote(code::kSeek, 11);
  EXPECT_EQ(D().Avs().Builds(), 3);
  std::vector<std::string> reasons;
  for (const auto& e : Entries("event"))
    if (e.Get("what") == "avs-chain") reasons.push_back(e.Get("reason"));
  EXPECT_EQ(reasons, (std::vector<std::string>{"switched-on", "script-changed", "seek", "switched-off"}));
}

TEST_F(EmuDecoder, ControlCommands) {
  // The cases share one decoder and run in order: pause makes state read 1, and "frame" after
  // "seek 12.5" gives floor(12.5 × 25) = 312. Failing commands answer ok false with value 0.
  struct Case { const char* cmd; bool ok; int64_t value; ShellAction action; } cases[] = {
      {"pause", true, 1, ShellAction::None},
      {"state", true, 1, ShellAction::None},
      {"seek 12.5", true, 1, ShellAction::None},
      {"frame", true, 312, ShellAction::None},
      {"rate 50", true, 1, ShellAction::None},
      {"set 7 1", true, 1, ShellAction::None},
      {"get 7", true, 1, ShellAction::None},
      {"size 1920x1080", true, 1, ShellAction::None},
      {"sar 1/1", true, 1, ShellAction::None},
      {"text 2005 grab me", true, 1, ShellAction::None},
      {"remote reopen", true, 1, ShellAction::RemoteReopen},
      {"video hide", true, 1, ShellAction::HideVideo},
      {"close", true, 1, ShellAction::Close},
      {"seek", false, 0, ShellAction::None},
      {"rate -1", false, 0, ShellAction::None},
      {"fly away", false, 0, ShellAction::None},
  };
  for (const auto& c : cases) {
    const ControlResult r = D().Control(c.cmd);
    EXPECT_EQ(r.ok, c.ok) << c.cmd;
    EXPECT_EQ(r.value, c.value) << c.cmd;
    EXPECT_EQ(r.action, c.action) << c.cmd;
  }
  EXPECT_EQ(D().GetText(2005), "grab me");
  // The "rate 50" case holds: 50 fps is reported as 50000.
  EXPECT_EQ(D().OnRemote(code::kFps, 0), 50000);
  EXPECT_EQ(D().Video().width, 1920);
  // The last case, an unknown command, is journaled as an error.
  EXPECT_EQ(Entries("control").back().Get("result"), "error");
}

TEST_F(EmuDecoder, NewFileRestartsTheTransportAndAsksForANewRemoteWindow) {
  clock.Advance(5000);
  // A new file restarts the counter at 0 despite the 5 s already played, and asks the shell to
  // reopen the remote window.
  const ControlResult r = D().Control("file D:\\Другой фильм.mkv");
  EXPECT_EQ(r.action, ShellAction::RemoteReopen);
  EXPECT_EQ(D().OnRemote(code::kGet, param::kFrameCounter), 0);
  D().OnSourceFileName(1, 22);
  EXPECT_EQ(Utf16ToUtf8(sink.sent.back().text), "D:\\Другой фильм.mkv");
}

}  // namespace
}  // namespace zir::emu
