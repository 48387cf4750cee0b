// What start-up leaves for the rest of the program: the folders, the version texts, the global settings
// and the closing flag.
#pragma once
#include <string>

#include "app/folders.h"
#include "app/settings.h"
#include "app/version.h"

namespace zir {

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

}  // namespace zir
