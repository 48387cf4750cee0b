// The manager's start-up: single instance, folders and their seeding, the settings files, the command line
// and the ordered start-up steps, each announced in the log. Steps that belong to other subsystems are
// called through StartupSteps, which the program entry wires to them.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/folders.h"
#include "app/log.h"
#include "app/reporter.h"
#include "app/settings.h"
#include "app/version.h"
#include "platform/registry.h"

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

// State that start-up leaves for the rest of the program.
struct AppState {
  bool closing = false;
  // The process's exit code: an installer running /CopyProfilesAndExit must see a failed start-up.
  int exitCode = 0;
  bool x64Mode = false;
  std::string previousLog;
  VersionTexts version;
  std::string exeDate;
  std::string appDataPathText;
  std::string appDataBase;
  std::string programFilesFolder, documentsFolder;
  std::string avisynthVersions;
  int effectiveScale = 96;
  GlobalSettings settings;
  Folders folders;
};

// The steps owned by other subsystems. Each may be left empty; the step's log line is written anyway.
struct StartupSteps {
  // <program folder>VersionInfo through the external-command runner, with the program folder as working folder.
  std::function<void(const std::string& programFolder)> runVersionInfo;
  std::function<void(const std::string& lngFile)> loadLanguage;
  std::function<bool()> ffdshowFirstUseCheck;                 // false would end start-up
  std::function<void()> resetWatcher;
  std::function<void()> detectCpu;
  std::function<std::string()> profileSetSubfolder;          // e.g. "Ref 3\cpu\"; empty: none
  std::function<void(const std::string& profileCfgDir, const std::string& profilesDir)> profileScan;
  std::function<void()> detectAdapters;
  std::function<void()> enumerateMonitors;
  std::function<void()> registerHotKeys;
  std::function<void()> environmentCheck;                    // may set the closing flag
  std::function<void()> autostartUpdate;
  std::function<void()> ffdshowRegistrySetup;                // ffdshow keys and the remote-API set-up
  std::function<void()> reclockRead;
  std::function<void()> userIdentifier;
  std::function<void()> reclockSpeeds;
  std::function<void()> buildMenu;
  std::function<void()> syncMenuSwitches;
  std::function<void()> writeHwZuvadavovad;
  std::function<void()> layoutAbout;
  std::function<void(bool checkForUpdates)> startUpdateCheck;
  std::function<void()> watcherIdle;
  std::function<void()> enableTimer1;
  std::function<void()> forgetFrameSample;
  std::function<void()> remoteSetup;
  std::function<void()> returnToWaiting;
};

extern const char kSupportForumUrl[];

class Startup {
 public:
  Startup(StartupHost& host, FileSystem& fs, Registry& reg, Log& log, MessageBoxes& boxes, Reporter& reporter,
          SettingsFiles& settings, const Translator& tr, AppState& state, StartupSteps& steps);
  // Runs the start-up steps. False when the process should end (closing flag set).
  bool Run();

  // Pieces, public for tests.
  bool LocateFolders();
  static std::string ErrorLogQuestion(const Translator& tr);

 private:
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
  StartupSteps& steps_;
};

}  // namespace zir
