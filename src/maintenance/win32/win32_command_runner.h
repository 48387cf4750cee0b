// The external commands as Windows runs them: <program folder>ZIRMgr.cmd (or .bat) through cmd.exe, the
// VersionInfo hook, and the player window of a video the manager opened.
#pragma once
#include <string>

#include "app/log.h"
#include "app/app_state.h"
#include "maintenance/command_runner.h"
#include "platform/message_pump.h"

namespace zir {

class Win32CommandRunner : public CommandRunner {
 public:
  // The folders and ExWaitSec as start-up found them, read at each call.
  Win32CommandRunner(const AppState& state, MessagePump& pump, Log& log) : state_(state), pump_(pump), log_(log) {}
  bool RunManagerCommand(const std::string& args) override;
  void RunVersionInfo(const std::string& programFolder) override;
  bool OpenedPlayerExists(uint64_t window) override;
  void CloseOpenedPlayer(uint64_t window) override;
  // Not yet: the hooks and the editor come with the full launcher.
  void RunHook(const std::string&, const std::string&) override {}
  void OpenInEditor(const std::string&) override {}
  // Not yet: the crop and stretch scripts come with the full launcher; until then they answer nothing
  // and the crop settings keep their "0" / off behaviour.
  bool RunSettingsScript(const std::string&, const std::string&, const std::string&) override { return false; }

 private:
  const AppState& state_;
  MessagePump& pump_;
  Log& log_;
};

}  // namespace zir
