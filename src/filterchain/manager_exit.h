// Leaving the manager: the question while a smoothed video plays, then ffdshow is put back the way the
// user had it. The menu's exit command asks; every other orderly end (WM_CLOSE, log-off) runs the same
// finish without asking. The finish runs once.
#pragma once
#include <functional>
#include <string>

#include "common/translate.h"

namespace zir {

struct ExitHooks {
  std::function<bool()> smoothingActive;
  std::function<bool()> suspended;                 // the temporarily-stopped state
  std::function<bool(const std::string& text)> askYesNo;  // Yes/No, exclamation icon; true for Yes
  std::function<void()> restorePlainSource;        // the plain source script and the re-open
  std::function<void(int ms)> pumpedWait;
  std::function<void()> enterStopped;
  std::function<void()> avisynthOff;               // parameter 1251 = 0 in the current decoder
  std::function<void()> hideOsd;
  std::function<void()> closeWindows;              // the manager's open windows
  std::function<void()> restoreFfdshowSettings;
  std::function<void()> closeApplication;
};

std::string ExitQuestionText(const Translator& tr);

class ManagerExit {
 public:
  explicit ManagerExit(const Translator& tr) : tr_(tr) {}
  ExitHooks hooks;
  // The menu's exit command. False when the user chose to stay.
  bool Request();
  // Puts ffdshow back; later calls do nothing.
  void Finish();
  bool Finished() const { return finished_; }

 private:
  const Translator& tr_;
  bool finished_ = false;
};

}  // namespace zir
