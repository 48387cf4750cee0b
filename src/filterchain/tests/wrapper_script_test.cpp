/*
 * Tests the AviSynth wrapper text, the order in which WrapperScript talks to the decoder, and the
 * helpers that take and classify result files, decide when to look at the result folder, undo the
 * GPU fallback and open the main script in an editor. RecordingDecoder stands in for the decoder.
 * It logs every call as a short string in `calls` and keeps every script text in `texts`, so each
 * test compares those logs against the exact sequence it expects. A MemoryFileSystem stands in for
 * the disk, and small local structs record waits and editor paths.
 */
#include "filterchain/wrapper_script.h"

#include <gtest/gtest.h>

#include "common/text.h"
#include "platform/memory_filesystem.h"

namespace zir {
namespace {

// Logs each parameter call in arrival order. Reads answer 1 only for the de-interlace id, and the
// position is fixed at 120, so the expected seeks and return values below follow from these two
// answers.
class RecordingDecoder : public DecoderParams {
 public:
  bool Alive() override { return true; }
  int64_t GetParam(int id) override {
    calls.push_back("get " + std::to_string(id));
    return id == ffparam::kDeinterlace ? 1 : 0;
  }
  void SetParam(int id, int64_t v) override { calls.push_back("set " + std::to_string(id) + "=" + std::to_string(v)); }
  void PutParamText(int id, const std::string& t) override {
    calls.push_back("text " + std::to_string(id));
    texts.push_back(t);
  }
  int64_t Position() override {
    calls.push_back("position");
    return 120;
  }
  void Seek(int64_t s) override { calls.push_back("seek " + std::to_string(s)); }
  std::vector<std::string> calls, texts;
};

// A settings root ending in a backslash, as WrapperText requires. It contains a space and a dot to
// show that the root is pasted into the quoted zirpath string unchanged.
const char kRoot[] = "C:\\users\\u\\AppData\\Roaming\\ZIR 3.1\\";

// With recordSar the text has 11 CR LF separated lines: the prefix, zirpath, Try, import, delim,
// WriteFileStart of SAR.txt, the closing brace, then four Catch lines.
TEST(WrapperText, ElevenLinesWithTheAspectRecordNineWithout) {
  EXPECT_EQ(WrapperText(kRoot, "AVS\\ffdshow.avs", "  ", true),
            "  \r\n"
            "global zirpath=\"C:\\users\\u\\AppData\\Roaming\\ZIR 3.1\\\"\r\n"
            "Try {\r\n"
            " import(zirpath+\"AVS\\ffdshow.avs\")\r\n"
            " delim=\":\"\r\n"
            " WriteFileStart(zirpath+\"Logs\\SAR.txt\", \"ffdshow_sar_x\",\"delim\",\"ffdshow_sar_y\")\r\n"
            "}\r\n"
            "Catch(err_msg) {\r\n"
            " ffdShow_source().Subtitle(err_msg)\r\n"
            " WriteFileStart(zirpath+\"Logs\\AVSError.txt\", \"err_msg\")\r\n"
            "}");
  std::string nine = WrapperText(kRoot, "AVS\\prepare.avs", "", false);
  // Without the aspect record the delim and SAR lines drop out, leaving 9 pieces when split on LF.
  EXPECT_EQ(Split(nine, '\n').size(), 9u);
  EXPECT_EQ(nine.substr(0, 2), "\r\n");  // an empty prefix is an empty first line
  EXPECT_EQ(nine.find("SAR.txt"), std::string::npos);
  // The text ends right after the last brace, with no trailing line break.
  EXPECT_NE(nine.back(), '\n');
}

// IssueMain alternates the prefix between two and three blanks so that each text differs from the
// previous one. Only the first line changes, while the script body stays the same.
TEST(WrapperScript, ConsecutiveMainWrappersDifferOnlyInTheirFirstLine) {
  RecordingDecoder d;
  WrapperScript w(d, kRoot);
  w.IssueMain();
  w.IssueMain();
  w.IssueMain();
  ASSERT_EQ(d.texts.size(), 3u);
  // The first line is everything before the first CR LF. `rest` keeps that CR LF and everything
  // after it, so the comparison covers the whole body.
  auto firstLine = [](const std::string& t) { return t.substr(0, t.find("\r\n")); };
  auto rest = [](const std::string& t) { return t.substr(t.find("\r\n")); };
  EXPECT_EQ(firstLine(d.texts[0]), "  ");
  EXPECT_EQ(firstLine(d.texts[1]), "   ");
  EXPECT_EQ(firstLine(d.texts[2]), "  ");
  EXPECT_EQ(rest(d.texts[0]), rest(d.texts[1]));
  EXPECT_NE(d.texts[0].find("import(zirpath+\"AVS\\ffdshow.avs\")"), std::string::npos);
  EXPECT_EQ(d.calls[0], "text 1254");
}

TEST(WrapperScript, PrepareSendsTheSetUpWithoutTheDelayThenTheDelayThenThePrepareWrapper) {
  RecordingDecoder d;
  WrapperScript w(d, kRoot);
  w.SetRecordSar(false);
  // The setup list carries a video-delay entry. Prepare leaves it out of the loop and sends the
  // separate delay value after reading de-interlace, which gives the expected order: three sets,
  // the get, the delay set, then the text.
  const int64_t deinterlace = w.Prepare({{1251, 0}, {3322, 4}, {1801, 40}, {1261, 0}}, 40);
  std::vector<std::string> want = {"set 1251=0", "set 3322=4", "set 1261=0", "get 1401", "set 1801=40", "text 1254"};
  EXPECT_EQ(d.calls, want);
  // RecordingDecoder answers 1 for de-interlace, and Prepare passes that value straight back.
  EXPECT_EQ(deinterlace, 1);
  EXPECT_EQ(d.texts[0], WrapperText(kRoot, "AVS\\prepare.avs", "", false));
  EXPECT_EQ(w.Prefix(), "");  // the main wrapper's alternation is not disturbed
}

// Expects the plain source text first, then a position read of 120, a seek to 119, one pumped wait
// of 100 ms, and a seek back to 120. The wait struct writes "wait" into the same log, so the test
// checks the wait's place among the calls.
TEST(WrapperScript, PlainSourceIsReReadBySeekingOneSecondBackAndForth) {
  RecordingDecoder d;
  struct RecordingWait : PumpedWaiter {
    explicit RecordingWait(RecordingDecoder& d) : d(d) {}
    void PumpedWait(int ms) override {
      waited += ms;
      d.calls.push_back("wait");
    }
    RecordingDecoder& d;
    int waited = 0;
  } wait(d);
  ReopenWithPlainSource(d, wait);
  const int waited = wait.waited;
  std::vector<std::string> want = {"text 1254", "position", "seek 119", "wait", "seek 120"};
  EXPECT_EQ(d.calls, want);
  EXPECT_EQ(d.texts[0], "ffdShow_source()");
  EXPECT_EQ(waited, 100);
}

TEST(ResultFiles, TakenOnceAndClassified) {
  MemoryFileSystem fs;
  fs.AddDir("C:\\r\\Logs");
  // A file that is absent gives no value. This is different from an empty file, which gives an
  // empty string below.
  EXPECT_FALSE(TakeResultFile(fs, "C:\\r\\Logs\\AVSError.txt").has_value());
  fs.WriteFile("C:\\r\\Logs\\AVSError.txt", "Script error: there is no function named \"Foo\"");
  auto text = TakeResultFile(fs, "C:\\r\\Logs\\AVSError.txt");
  ASSERT_TRUE(text.has_value());
  // Taking a file deletes it, so a report is seen only once.
  EXPECT_FALSE(fs.FileExists("C:\\r\\Logs\\AVSError.txt"));
  EXPECT_EQ(ClassifyAvsError(*text), AvsErrorKind::ScriptError);
  EXPECT_EQ(ClassifyAvsError("Frame size 1280x720 is not supported"), AvsErrorKind::FrameSizeNote);
  // Classification is by prefix, so a leading blank before "Frame size" makes the text an ordinary
  // script error.
  EXPECT_EQ(ClassifyAvsError(" Frame size"), AvsErrorKind::ScriptError);
  // The GPU mark is matched anywhere in the text, even with the "Avisynth:" prefix and a trailing
  // CR LF around it.
  EXPECT_EQ(ClassifyAvsError("Avisynth: ZRSmoothFps: unable to init FlowLib [code 0x3FFFA]\r\n"),
            AvsErrorKind::GpuOutOfMemory);
  fs.WriteFile("C:\\r\\Logs\\WSFError.txt", "");
  EXPECT_EQ(TakeResultFile(fs, "C:\\r\\Logs\\WSFError.txt"), std::optional<std::string>(""));
}

// The window for a full look is 1000 ms. At 90 nothing has changed, so there is no look. Adding or
// deleting a file changes the folder stamp, which forces a look at 180 and at 360. From 360, time
// 1359 is 999 ms later, so there is no look, while 1360 is 1000 ms later, so it looks. A different
// folder forces a look. A time earlier than the last look (1000 after 1400) also forces one.
TEST(ResultFiles, TheFolderIsLookedIntoWhenAFileCameOrWentAndOnceASecond) {
  MemoryFileSystem fs;
  fs.AddDir("C:\\r\\Logs");
  ResultFolderWatch watch(fs);
  EXPECT_TRUE(watch.LookNow("C:\\r\\Logs", 0));  // the first look
  EXPECT_FALSE(watch.LookNow("C:\\r\\Logs", 90));
  fs.WriteFile("C:\\r\\Logs\\AVSError.txt", "Script error");
  EXPECT_TRUE(watch.LookNow("C:\\r\\Logs", 180));
  EXPECT_FALSE(watch.LookNow("C:\\r\\Logs", 270));
  fs.DeleteFile("C:\\r\\Logs\\AVSError.txt");
  EXPECT_TRUE(watch.LookNow("C:\\r\\Logs", 360));
  EXPECT_FALSE(watch.LookNow("C:\\r\\Logs", 1359));
  EXPECT_TRUE(watch.LookNow("C:\\r\\Logs", 1360));  // a coarse folder stamp may have hidden a file
  EXPECT_TRUE(watch.LookNow("C:\\r\\Other", 1400));
  EXPECT_TRUE(watch.LookNow("C:\\r\\Other", 1000));  // the clock went back
}

// A remembered value of 1 is handed back once and then forgotten. A remembered value of 0 means
// the switch was already off, so there is nothing to undo.
TEST(GpuFallbackUndo, RestoresOnlyARememberedPositiveValueOnce) {
  GpuFallback g;
  EXPECT_FALSE(g.TakeUndo().has_value());
  EXPECT_EQ(g.SwitchOff(1), 0);
  EXPECT_TRUE(g.Pending());
  EXPECT_EQ(g.TakeUndo(), std::optional<int64_t>(1));
  EXPECT_FALSE(g.TakeUndo().has_value());
  g.SwitchOff(0);  // it was off already: nothing to restore
  EXPECT_FALSE(g.TakeUndo().has_value());
}

// The editor receives the root plus AVS\ffdShow.avs, wrapped in double quotes so that a root
// containing spaces stays one argument.
TEST(ScriptEditorOpen, QuotedFullPathOfTheMainScript) {
  struct Editor : ScriptEditor {
    void Open(const std::string& p) override { path = p; }
    std::string path;
  } e;
  OpenScriptInEditor(e, "C:\\r\\");
  EXPECT_EQ(e.path, "\"C:\\r\\AVS\\ffdShow.avs\"");
}

}  // namespace
}  // namespace zir
