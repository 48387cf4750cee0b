// The crop settings' scripts (AlterStretch, AlterCrop, a hand crop's ".cmd") run through the command
// runner; each answers in Logs\<name>.txt, deleted first so an old answer is never read again.
#pragma once
#include <string>

#include "app/app_state.h"
#include "maintenance/command_runner.h"
#include "media/crop_and_stereo.h"
#include "platform/filesystem.h"

namespace zir {

class CommandCropScripts : public CropScripts {
 public:
  CommandCropScripts(CommandRunner& runner, FileSystem& fs, const AppState& state)
      : runner_(runner), fs_(fs), state_(state) {}
  std::string Run(const std::string& name, const std::string& args) override {
    const std::string output = state_.folders.Logs() + name + ".txt";
    fs_.DeleteFile(output);
    std::string bytes;
    if (!runner_.RunSettingsScript(name, args, output) || !fs_.ReadFile(output, bytes)) return "";
    return bytes.substr(0, bytes.find_first_of(" \r\n"));
  }

 private:
  CommandRunner& runner_;
  FileSystem& fs_;
  const AppState& state_;
};

}  // namespace zir
