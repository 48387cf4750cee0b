/*
 * Carries out the manager's exit. Request asks first only while smoothing runs unsuspended, and
 * any answer but Yes leaves everything untouched. Otherwise Finish restores the plain source and
 * ffdshow once, and CloseApplication then ends the process.
 */
#include "sequences/manager_exit.h"

namespace zir {

std::string ExitQuestionText(const Translator& tr) {
  return tr.Tr("Идет воспроизведение видео файла") + " \r\n" + tr.Tr("Выйти из программы с отключением") + "\r\n" +
         tr.Tr("плавности воспроизведения видео?");
}

bool ManagerExit::Request() {
  const bool ask = p_.watcher.SmoothingActive() && !p_.watcher.Suspended();
  // A declined question returns before Finish, so nothing is closed or restored.
  if (ask && p_.boxes.Show(ExitQuestionText(tr_), mb::kYesNo | mb::kIconExclamation) != mb::kIdYes) return false;
  Finish();
  p_.windows.CloseApplication();
  return true;
}

void ManagerExit::Finish() {
  if (finished_) return;
  finished_ = true;
  ReopenWithPlainSource(p_.decoder, p_.pump);
  p_.pump.PumpedWait(100);
  p_.watcher.EnterStopped();
  p_.decoder.SetParam(ffparam::kAvsOn, 0);
  p_.view.HideOsd();
  p_.windows.CloseWindows();
  p_.ffdshow.RestoreUserSettings();
}

}  // namespace zir
