// Commands the end-to-end tests send to the running manager to drive the player link before the playback
// watcher drives it (the watcher's timers call the same operations). The channel is open only when the
// environment variable ZIR_TEST_HOOKS is "1"; the Win32 side takes a WM_COPYDATA to the main window with
// dwData kLinkTestRecord and the command as UTF-8 bytes, and answers with a WM_COPYDATA of the same record
// to the window in wParam (what zirrobot's "emu" command sends and prints).
//
// Commands (answer "ok <value>" or "error <reason>"):
//   search                 player search; value "found|none|refused64 <remote window> <pid> <app name>"
//   probe                  second-player probe; 1 or 0
//   exclusive              AviSynth off in every other remote window
//   get ID | set ID VALUE  parameter of the current window
//   puttext ID TEXT        text parameter (the rest of the line)
//   gettext ID             text parameter read back
//   showtext X Y FRAMES TEXT | cleartext
//   text8bit 0|1           the text-is-8-bit flag
//   filename | reopen | filterorder | priority LEVEL
//   message                the message number in use
//   ffdversion             the installed ffdshow's version text (answered by the program's link module)
//   hook KEY VALUE         the user's hook of setting KEY with VALUE, waited for (answered there too)
//   autorun E A            the tray item "Загружать вместе с Windows": E enable, A apply (0/1); value 1 or 0
//   perfwindow             opens the performance-analysis window (answered by the program)
//   resetwindow            opens the profile-set reset window (answered by the program)
//   cropwindow [live] [L:T:R:B]  opens the manual crop window, clicks its live mode, types the crop into its
//                          fields; value 1 when shown (answered by the program)
//   profiles add|delete|editor|show NAME   opens a profile window (answered by the program)
#pragma once
#include <cstdint>
#include <string>

#include "playerlink/ffdshow_link.h"

namespace zir {

constexpr uint64_t kLinkTestRecord = 0x5A454D55;  // "ZEMU"
constexpr const char kTestHooksVariable[] = "ZIR_TEST_HOOKS";

std::string RunLinkTestCommand(FfdshowLink& link, const std::string& command);

}  // namespace zir
