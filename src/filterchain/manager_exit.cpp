/*
 * Runs the manager's exit. Request asks the Yes/No question only while smoothing is active and
 * playback is not suspended, then runs Finish and closeApplication. Finish calls the put-back
 * hooks in a fixed order, and finished_ lets it run only once.
 */
#include "filterchain/manager_exit.h"

namespace zir {

namespace {
// An unset hook is skipped, so an ExitHooks left partly empty still runs the rest of the finish.
void Call(const std::function<void()>& f) {
  if (f) f();
}
}  // namespace

std::string ExitQuestionText(const Translator& tr) {
  return tr.Tr("Идет воспроизведение видео файла") + " \r\n" + tr.Tr("Выйти из программы с отключением") + "\r\n" +
         tr.Tr("плавности воспроизведения видео?");
}

bool ManagerExit::Request() {
  const bool ask = hooks.smoothingActive && hooks.smoothingActive() && !(hooks.suspended && hooks.suspended());
  if (ask && hooks.askYesNo && !hooks.askYesNo(ExitQuestionText(tr_))) return false;
  Finish();
  Call(hooks.closeApplication);
  return true;
}

void ManagerExit::Finish() {
  if (finished_) return;
  finished_ = true;
  Call(hooks.restorePlainSource);
  if (hooks.pumpedWait) hooks.pumpedWait(100);
  Call(hooks.enterStopped);
  Call(hooks.avisynthOff);
  Call(hooks.hideOsd);
  Call(hooks.closeWindows);
  Call(hooks.restoreFfdshowSettings);
}

}  // namespace zir
