// Leaving the manager: the question while a smoothed video plays, then ffdshow is put back the way the
// user had it. The menu's exit command asks; every other orderly end (WM_CLOSE, log-off) runs the same
// finish without asking. The finish runs once. Like start-up, the exit sequences the subsystems through
// their ports.
#pragma once
#include <string>

#include "app/reporter.h"
#include "common/decoder_vocabulary.h"
#include "common/translate.h"
#include "filterchain/ffdshow_setup.h"
#include "platform/message_pump.h"
#include "ui/playback_view.h"
#include "app/watch_control.h"

namespace zir {

// The manager's own windows, as the exit closes them (the composition root implements it).
class ManagerWindows {
 public:
  virtual ~ManagerWindows() = default;
  // The windows the user may have open (profile windows, the performance window...).
  virtual void CloseWindows() = 0;
  // Ends the process: the applet window closes and the message loop ends.
  virtual void CloseApplication() = 0;
};

std::string ExitQuestionText(const Translator& tr);

struct ExitPorts {
  WatchControl& watcher;
  DecoderParams& decoder;   // the current decoder
  MessagePump& pump;        // the pumped wait, with the main form's timers off
  PlaybackView& view;
  FfdshowSetup& ffdshow;
  MessageBoxes& boxes;
  ManagerWindows& windows;
};

class ManagerExit {
 public:
  ManagerExit(const Translator& tr, const ExitPorts& ports) : tr_(tr), p_(ports) {}
  // The menu's exit command. False when the user chose to stay.
  bool Request();
  // Puts ffdshow back; later calls do nothing.
  void Finish();
  bool Finished() const { return finished_; }

 private:
  const Translator& tr_;
  ExitPorts p_;
  bool finished_ = false;
};

}  // namespace zir
