/*
 * Tests for Reporter: each report is logged, its box is shown unless the Silent key in
 * ZIRMgr.ini's main section is 1, and a silent report answers on the user's behalf. A recording
 * MessageBoxes fake stands in for the user.
 */
#include "app/reporter.h"

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "platform/memory_filesystem.h"

namespace zir {
namespace {

struct Boxes : MessageBoxes {
  std::vector<std::string> shown;
  int Show(const std::string& text, unsigned) override {
    shown.push_back(text);
    // No differs from the Yes and Ok that a silent report returns, so each test can tell who
    // answered.
    return mb::kIdNo;
  }
};

class ReporterTest : public ::testing::Test {
 protected:
  ReporterTest() {
    SetAnsiCodePage(1251);
    fs.AddDir("C:\\r");
    log.SetPath("C:\\r\\Log.txt");
    // Without this the reporter has no file to read Silent from, as the last test shows.
    reporter.SetManagerIni(&ini);
  }
  void Silent(bool on) { ini.WriteString("main", "Silent", on ? "1" : "0"); }
  std::string LogText() { return AnsiToUtf8(fs.Content("C:\\r\\Log.txt")); }

  MemoryFileSystem fs;
  ManualClock clock;
  Log log{fs, clock};
  Boxes boxes;
  IniFile ini{fs, "C:\\r\\ZIRMgr.ini"};
  Reporter reporter{log, boxes};
};

TEST_F(ReporterTest, EveryReportIsLoggedAndSilentOnlyKeepsTheBoxAway) {
  struct Case {
    const char* name;
    int (*report)(Reporter&);
    const char* logLine;
    int silentAnswer;  // what a silent report answers in place of the user
  } cases[] = {
      {"ShowError", [](Reporter& r) { r.ShowError("Не удалось"); return 0; }, "; Error: Не удалось", 0},
      {"AskWarning", [](Reporter& r) { return r.AskWarning("Продолжать?", mb::kYesNo); }, "; Warning: Продолжать?",
       mb::kIdYes},
      {"AskError", [](Reporter& r) { return r.AskError("\r\nОшибка скрипта", mb::kOk); }, "; Error: Ошибка скрипта",
       mb::kIdOk},
  };
  for (const Case& c : cases) {
    for (bool silent : {false, true}) {
      // Each run starts with an empty log and no recorded boxes.
      fs.DeleteFile("C:\\r\\Log.txt");
      boxes.shown.clear();
      Silent(silent);
      const int answer = c.report(reporter);
      EXPECT_NE(LogText().find(c.logLine), std::string::npos) << c.name << " " << silent << "\n" << LogText();
      EXPECT_EQ(boxes.shown.size(), silent ? 0u : 1u) << c.name << " " << silent;
      // Silent answers in the user's place; otherwise the user's answer comes back.
      if (c.silentAnswer) {
        // Checked only for AskWarning and AskError; ShowError's case has 0 here and its lambda's 0
        // is not an answer.
        EXPECT_EQ(answer, silent ? c.silentAnswer : mb::kIdNo) << c.name;
      }
    }
  }
  // The box shows the text without the line breaks before it.
  Silent(false);
  boxes.shown.clear();
  reporter.AskError("\r\n\r\nText", mb::kOk);
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"Text"});
}

TEST_F(ReporterTest, WithoutTheManagerFileEveryReportShowsItsBox) {
  // A reporter given no manager file counts as not silent, so every report shows its box.
  Reporter early(log, boxes);  // before ZIRMgr.ini is open
  early.ShowError("x");
  EXPECT_EQ(boxes.shown.size(), 1u);
  EXPECT_FALSE(early.Silent());
}

}  // namespace
}  // namespace zir
