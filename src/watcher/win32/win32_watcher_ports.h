// The watcher's Win32 ports: the message pump of its waits, and the runner of the "play" command until the
// external-command runner takes its place.
#pragma once
#include <windows.h>

#include <string>

#include "app/log.h"
#include "watcher/decoder_link.h"

namespace zir {

class Win32MessagePump : public MessagePump {
 public:
  void Sleep(int ms) override { ::Sleep(static_cast<DWORD>(ms)); }
  void ProcessMessages() override;
};

// Runs `<program folder>ZIRMgr.cmd` (or .bat) hidden with `args`, pumping messages while it runs, for at
// most `waitMs`. Its standard error goes to `errorFile`, which is removed again when nothing was written.
// False when there is no such command or it could not start or did not end in time.
bool RunHiddenCommand(const std::string& programFolder, const std::string& args, int waitMs,
                      const std::string& errorFile, MessagePump& pump, Log& log);

}  // namespace zir
