// The emulated engine's reading of an imported script, and the filter's use of it.
#include "emulator/model/avs_script_check.h"

#include <gtest/gtest.h>

#include "common/text.h"
#include "emulator/model/avs_filter.h"
#include "platform/clock.h"
#include "platform/memory_filesystem.h"

namespace zir::emu {
namespace {

// The path the checker names in its messages, followed by the line number, as the expected errors
// show.
const std::string kPath = "C:\\R\\AVS\\ffdShow.avs";

TEST(AvsScriptCheck, AcceptsWhatTheEngineRunsAndNamesTheFirstFault) {
  struct Case {
    std::string script;
    bool ok;
    std::string error;  // part of the message
  };
  // Parentheses and quotes inside comments or strings are ignored, and functions the script
  // defines are accepted. Each failing case only has to contain its text, after the "Script error:
  // " prefix. An unclosed call is reported at the line where it opened. ZRSmoothFps fails here
  // because no LoadPlugin brought it in.
  const Case cases[] = {
      {"ffdShow_source()\r\n", true, ""},
      {"# comment with ( and \"\r\nffdShow_source()\r\nsuper = MSuper(last, pel=2)\r\n"
       "bv = MAnalyse(super, isb=true)\r\nfv = MAnalyse(super, isb=false)\r\n"
       "MFlowFps(last, super, bv, fv, num=FramerateNumerator(last)*5, den=FramerateDenominator(last)*2)\r\n",
       true, ""},
      {"ffdShow_source().Subtitle(\"a (b\")\r\n", true, ""},
      {"function Twice(clip c) { return c.SelectEven() }\r\nffdShow_source()\r\nTwice()\r\n", true, ""},
      {"ffdShow_source()\r\nFooBar(last)\r\n", false, "there is no function named \"FooBar\"\n(" + kPath + ", line 2)"},
      {"ffdShow_source(\r\nCrop(0, 8, 0, -8)\r\n", false, "without its \")\"\n(" + kPath + ", line 1)"},
      {"ffdShow_source())\r\n", false, "unexpected \")\""},
      {"ffdShow_source().Subtitle(\"open)\r\n", false, "unterminated string"},
      {"Try { ffdShow_source()\r\n", false, "\"{\" without"},
      {"ZRSmoothFps(last, num=5, den=2)\r\n", false, "no function named \"ZRSmoothFps\""},  // not loaded
      {"LoadPlugin(\"C:\\P\\Plugins\\zirflow2.dll\")\r\n", false, "unable to load"},
      {"# a comment only: nothing the reading rejects\r\n", true, ""},
  };
  // An empty file system, so no plug-in file exists for LoadPlugin to find.
  MemoryFileSystem fs;
  for (const auto& c : cases) {
    const ScriptCheck r = CheckAvsScript(c.script, kPath, fs);
    EXPECT_EQ(r.ok, c.ok) << c.script << r.error;
    if (!c.ok) {
      EXPECT_TRUE(StartsWith(r.error, "Script error: ")) << r.error;
      EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    }
  }
}

TEST(AvsScriptCheck, LoadedPlugInsMustExistAndAddTheirFunctions) {
  MemoryFileSystem fs;
  fs.AddDir("C:\\P");
  fs.AddDir("C:\\P\\Plugins");
  // The plug-in only has to exist; two bytes are enough.
  fs.AddFile("C:\\P\\Plugins\\zirflow2.dll", "MZ");
  const auto r = CheckAvsScript(
      "LoadPlugin(\"C:\\P\\Plugins\\zirflow2.dll\")\r\nffdShow_source()\r\nZRSmoothFps(last, num=5, den=2)\r\n", kPath,
      fs);
  ASSERT_TRUE(r.ok) << r.error;
  // Calls are listed in the order they appear, LoadPlugin included, and the plug-in path is kept
  // as written.
  EXPECT_EQ(Join(r.calls, ","), "LoadPlugin,ffdShow_source,ZRSmoothFps");
  EXPECT_EQ(Join(r.plugins, ";"), "C:\\P\\Plugins\\zirflow2.dll");
}

TEST(AvsScriptCheck, TheFilterReportsAFaultyImportThroughTheCatchBlock) {
  MemoryFileSystem fs;
  fs.AddDir("C:\\R");
  fs.AddDir("C:\\R\\AVS");
  fs.AddDir("C:\\R\\Logs");
  ManualClock clock;
  Journal journal(fs, clock, "");
  AvsFilter filter(journal);
  filter.Attach(fs, [] { return std::make_pair(1, 1); });
  // A wrapper of the manager's form: the import runs inside Try, and Catch shows err_msg with
  // Subtitle.
  const std::string wrapper =
      "  \r\nglobal zirpath=\"C:\\R\\\"\r\nTry {\r\n import(zirpath+\"AVS\\ffdShow.avs\")\r\n}\r\n"
      "Catch(err_msg) {\r\n ffdShow_source().Subtitle(err_msg)\r\n}";

  // A misspelled function in the imported file.
  fs.AddFile(kPath, "ffdShow_source()\r\nMFlowFpz(last)\r\n");
  filter.SetScript(wrapper);
  filter.Switch(true);
  EXPECT_NE(filter.LastError().find("no function named \"MFlowFpz\""), std::string::npos) << filter.LastError();
  std::string err;
  // The error also lands in AVSError.txt under the Logs folder next to AVS.
  ASSERT_TRUE(fs.ReadFile("C:\\R\\Logs\\AVSError.txt", err));
  EXPECT_TRUE(StartsWith(err, "Script error: there is no function named"));
  // After the failure the chain runs only ffdShow_source().
  EXPECT_EQ(filter.ChainScript(), "ffdShow_source()");

  // After the file is repaired, the rebuild on seek reads the import again, clears the error and
  // journals check=ok with the calls it found.
  fs.WriteFile(kPath, "ffdShow_source()\r\n");
  filter.OnSeek();
  EXPECT_EQ(filter.LastError(), "");
  const auto& lines = journal.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("check=ok"), std::string::npos) << lines.back();
  EXPECT_NE(lines.back().find("calls=ffdShow_source"), std::string::npos) << lines.back();
}

}  // namespace
}  // namespace zir::emu
