// The launcher as Windows runs it: script files through their hosts, tools waited for with the tray's busy
// animation and a time limit, the user's hooks in ExtCmd, the editor, and the player window of a video the
// manager opened.
#pragma once
#include <cstdint>
#include <string>

#include "app/app_state.h"
#include "app/busy_animation.h"
#include "app/log.h"
#include "app/reporter.h"
#include "app/watch_control.h"
#include "common/null_port.h"
#include "common/translate.h"
#include "maintenance/command_runner.h"
#include "platform/filesystem.h"
#include "platform/message_pump.h"
#include "platform/win32/process_runner.h"

namespace zir {

struct CommandRunnerParts {
  const AppState& state;  // the folders and ExWaitSec as start-up found them, read at each call
  SettingsFiles& settings;  // EditorPath
  FileSystem& fs;           // the script files, hooks and editor looked up
  MessagePump& pump;
  Log& log;
  Reporter& reporter;     // Silent
  MessageBoxes& boxes;
  const Translator& tr;
  BusyAnimation& busy;   // the tray's busy pictures while a tool runs
  WatchControl& watch;   // a tool that fails or outlives its limit returns the watcher to waiting
};

class Win32CommandRunner : public CommandRunner {
 public:
  explicit Win32CommandRunner(const CommandRunnerParts& parts) : p_(parts) {}

  bool RunManagerCommand(const std::string& args) override;
  void RunVersionInfo(const std::string& programFolder) override;
  uint64_t StartPlayer(const std::string& file, const std::string& args) override;
  bool OpenedPlayerExists(uint64_t player) override;
  void CloseOpenedPlayer(uint64_t player) override;
  void RunHook(const std::string& key, const std::string& value) override;
  void OpenInEditor(const std::string& path) override;
  bool StartProgram(const std::string& file, const std::string& args) override;
  // The crop settings' scripts: <program folder>Settings\<name> with the output file as last argument.
  bool RunSettingsScript(const std::string& name, const std::string& args, const std::string& output) override;

  // The general launcher: the process id, 0 when nothing was started. `waitMs` 0: no wait.
  static constexpr uint32_t kNoWait = 0;
  uint32_t Run(const std::string& file, const std::string& parameters, const std::string& folder, bool recordErrors,
               uint32_t waitMs, uint16_t showState);
  // A tool waited for up to `limitMs` (and for `outputFile`, when given, to appear). False when it did not
  // start or did not finish in time: the message is shown and smoothing stopped.
  bool RunToolAndWait(const std::string& file, const std::string& parameters, const std::string& outputFile,
                      bool recordErrors, int limitMs);

 private:
  std::unique_ptr<StartedProcess> Start(const std::string& file, const std::string& parameters,
                                        const std::string& folder, bool recordErrors, uint16_t showState);
  void Warn(const std::string& text);
  void StopSmoothing();

  CommandRunnerParts p_;
  // The player started to open a video: its handle is kept, so that a later process given the same id
  // is never taken for it.
  std::unique_ptr<StartedProcess> opened_;
};

}  // namespace zir
