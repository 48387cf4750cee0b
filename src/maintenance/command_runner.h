// External commands: the program folder's ZIRMgr command ("play", "encode"), the VersionInfo hook at
// start-up, the player the manager started itself to open a video, the hooks, the editor and the programs
// the tray menu starts.
#pragma once
#include <cstdint>
#include <string>

namespace zir {

class CommandRunner {
 public:
  virtual ~CommandRunner() = default;
  // <program folder>ZIRMgr with `args`, hidden, its error output kept in Logs\WSFError.txt; returns when it
  // has ended or its wait limit has passed. False when it could not run or did not end in time.
  virtual bool RunManagerCommand(const std::string& args) = 0;
  // <program folder>VersionInfo.cmd, with the program folder as its working folder.
  virtual void RunVersionInfo(const std::string& programFolder) = 0;
  // A player started to open a video: `file` with `args`, not waited for. Its process id, 0 when it did not
  // start (the reason is logged).
  virtual uint64_t StartPlayer(const std::string& file, const std::string& args) = 0;
  // The player of a video the manager opened (its process id) still runs.
  virtual bool OpenedPlayerExists(uint64_t player) = 0;
  // Asks that player's windows to close, ends its process when it does not.
  virtual void CloseOpenedPlayer(uint64_t player) = 0;
  // The user's hook ExtCmd\<key> (.ws, .cmd or .bat) with the new value, after the tray menu changed that
  // setting; returns when the hook has ended.
  virtual void RunHook(const std::string& key, const std::string& value) = 0;
  // A text file in the user's editor (EditorPath, else Notepad).
  virtual void OpenInEditor(const std::string& path) = 0;
  // A program the user asked for (`file` with `args`), shown, from its own folder, not waited for. False
  // when it did not start; the user has been told why.
  virtual bool StartProgram(const std::string& file, const std::string& args) = 0;
  // Run tool and wait: the script <settings root>Settings\<name> (.wsf, .ws, .cmd or .bat) with `args` and
  // the path of the file it answers in as its last argument; returns when it has ended. False when it could
  // not run (a missing script is shown to the user).
  virtual bool RunSettingsScript(const std::string& name, const std::string& args, const std::string& output) = 0;
};

// Until the runner is wired: nothing runs, no player was opened.
class NullCommandRunner : public CommandRunner {
 public:
  bool RunManagerCommand(const std::string&) override { return false; }
  void RunVersionInfo(const std::string&) override {}
  uint64_t StartPlayer(const std::string&, const std::string&) override { return 0; }
  bool OpenedPlayerExists(uint64_t) override { return false; }
  void CloseOpenedPlayer(uint64_t) override {}
  void RunHook(const std::string&, const std::string&) override {}
  void OpenInEditor(const std::string&) override {}
  bool StartProgram(const std::string&, const std::string&) override { return false; }
  bool RunSettingsScript(const std::string&, const std::string&, const std::string&) override { return false; }
};

}  // namespace zir
