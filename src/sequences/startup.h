// The manager's start-up: single instance, folders and their seeding, the settings files, the command line
// and the ordered start-up steps, each announced in the log. Steps that belong to other subsystems are
// called through their ports (StartupPorts), which the composition root fills. Like the playback watcher,
// start-up sequences the subsystems, so it stands above them.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/folders.h"
#include "app/log.h"
#include "app/reporter.h"
#include "app/settings.h"
#include "app/version.h"
#include "common/null_port.h"
#include "filterchain/ffdshow_setup.h"
#include "filterchain/monitors.h"
#include "maintenance/command_runner.h"
#include "maintenance/environment_check.h"
#include "maintenance/update_check.h"
#include "media/zuvadavovad.h"
#include "performance/hardware_info.h"
#include "platform/registry.h"
#include "profiles/profile_windows.h"
#include "ui/language.h"
#include "ui/playback_view.h"
#include "app/watch_control.h"

namespace zir {

// What start-up needs from the operating system beyond files and registry.
class StartupHost {
 public:
  virtual ~StartupHost() = default;
  virtual bool AcquireSingleInstance() = 0;                  // the named mutex "ZIRMgr"
  virtual std::string ProgramFolder() = 0;                   // with trailing backslash
  virtual std::string ExeBaseName() = 0;                     // "ZIRMgr"
  virtual std::vector<int> FileVersion() = 0;                // from the version resource
  virtual std::string ExeDateText() = 0;                     // "dd/MM/YY" with the locale's separator
  virtual std::string ProgramFilesFolder() = 0;
  // Application-data base: roaming (type 1) or all users (any other type). The ANSI form is the path as
  // an 8-bit program sees it (characters outside the code page lost); the short form is the 8.3 path.
  struct Folder { std::string ansi, wide, shortForm; };
  virtual Folder AppDataBase(bool roaming) = 0;
  virtual Folder DocumentsFolder() = 0;
  virtual void SetCurrentFolder(const std::string& path) = 0;
  virtual void OpenInNotepad(const std::string& path) = 0;
  virtual void OpenUrl(const std::string& url) = 0;
  virtual void SetHighPriority() = 0;
  virtual int ScreenPixelsPerInch() = 0;
  virtual std::vector<std::string> Arguments() = 0;          // without the program name
};


// The start-up steps other subsystems own, each behind its port; a port left as it is stays the
// subsystem's do-nothing stand-in. The step's log line is written either way.
struct StartupPorts {
  CommandRunner* commands = NullPort<NullCommandRunner>();      // VersionInfo.cmd
  LanguageLoader* language = NullPort<NullLanguageLoader>();
  FfdshowSetup* ffdshow = NullPort<NullFfdshowSetup>();
  WatchControl* watcher = NullPort<NullWatchControl>();
  HardwareInfo* hardware = NullPort<NullHardwareInfo>();
  ProfileFolder* profiles = NullPort<NullProfileFolder>();
  Monitors* monitors = NullPort<NullMonitors>();
  ReClock* reclock = NullPort<NullReClock>();
  HotKeys* hotKeys = NullPort<NullHotKeys>();
  TrayMenu* menu = NullPort<NullTrayMenu>();
  EnvironmentCheck* environment = NullPort<NullEnvironmentCheck>();
  UpdateCheck* updates = NullPort<NullUpdateCheck>();
  Zuvadavovad* light = NullPort<NullZuvadavovad>();
};

// The support forum's address: "" in a build that names no web site (app/web_pages.h).
std::string SupportForumUrl();

class Startup : private ReadOnlyNotice {
 public:
  Startup(StartupHost& host, FileSystem& fs, Registry& reg, Log& log, MessageBoxes& boxes, Reporter& reporter,
          SettingsFiles& settings, const Translator& tr, AppState& state, const StartupPorts& ports);
  // Runs the start-up steps. False when the process should end (closing flag set).
  bool Run();

  // Pieces, public for tests.
  bool LocateFolders();
  // The errors of the previous run, with the offer to report them on `forum`; without a forum, only the
  // notice (the box then asks nothing).
  static std::string ErrorLogQuestion(const Translator& tr, const std::string& forum);

 private:
  // A settings file the user marked read-only: said once in the log.
  void ReadOnlyFile(const std::string& path) override;
  bool Fail(const std::string& message);  // one of the three untranslated folder failures
  void SeedFolders();
  void CopyMissing(const std::string& from, const std::string& to);
  std::string T(const std::string& ru) const { return tr_.Tr(ru); }
  void Line(const std::string& ru) { log_.Line("Start: " + T(ru)); }

  StartupHost& host_;
  FileSystem& fs_;
  Registry& reg_;
  Log& log_;
  MessageBoxes& boxes_;
  Reporter& reporter_;
  SettingsFiles& settings_;
  const Translator& tr_;
  AppState& st_;
  StartupPorts ports_;
};

}  // namespace zir
