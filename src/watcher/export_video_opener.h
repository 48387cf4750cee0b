// The export items when nothing plays: the user picks a video, the player shipped with the manager
// (MPC-HC\mpc-hc.exe in the program folder) plays it, and the watcher exports once that video plays
// smoothed, then closes the player again.
#pragma once
#include <cstdint>
#include <string>

#include "app/folders.h"
#include "app/log.h"
#include "app/reporter.h"
#include "common/translate.h"
#include "filterchain/encode_export.h"
#include "filterchain/encode_script_export.h"
#include "maintenance/command_runner.h"
#include "maintenance/environment_check.h"
#include "platform/filesystem.h"
#include "watcher/playback_watcher.h"

namespace zir {

// The player's arguments for `file`: it starts playing at once, minimised.
std::string OpenedPlayerArgs(const std::string& file);

// The open dialog's filter: `caption` and the extensions Windows classifies as video ("*.avi;*.mkv;..."),
// or, when the system names none, the kinds the shipped player plays.
std::string VideoFileFilter(const std::string& caption, const std::string& masks);

struct ExportVideoOpenerParts {
  const Folders& folders;
  FileSystem& fs;
  Log& log;
  MessageBoxes& boxes;
  const Translator& tr;
  OpenFileDialog& dialog;
  CommandRunner& commands;
  EncodeExport& encode;
  EnvironmentCheck& environment;  // the system's video extensions
};

class ExportVideoOpener {
 public:
  explicit ExportVideoOpener(const ExportVideoOpenerParts& parts) : p_(parts) {}
  // `mode` as the export items give it (exportmode); `watcher` waits for the opened video.
  void Open(int mode, PlaybackWatcher& watcher);

 private:
  ExportVideoOpenerParts p_;
};

}  // namespace zir
