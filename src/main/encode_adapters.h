// The encode export's view of the manager: the command runner for the "encode" command, the environment
// check for XviD4PSP's folder and the AviSynth flavour, the player link for the player's bitness.
#pragma once
#include <string>

#include "filterchain/encode_script_export.h"
#include "maintenance/command_runner.h"
#include "maintenance/environment_check.h"
#include "playerlink/player.h"

namespace zir {

class EncodeExportOverManager : public EncodeExportHost {
 public:
  EncodeExportOverManager(CommandRunner& commands, EnvironmentCheck& environment, PlayerTracker& players)
      : commands_(commands), environment_(environment), players_(players) {}
  bool RunManagerCommand(const std::string& args) override { return commands_.RunManagerCommand(args); }
  std::string InstallFolder(const std::string& namePrefix) override { return environment_.InstallFolder(namePrefix); }
  bool AvisynthPlus() override { return environment_.AvisynthPlus(); }
  bool PlayerIs64Bit() override { return players_.Current().x64Mark > 0; }

 private:
  CommandRunner& commands_;
  EnvironmentCheck& environment_;
  PlayerTracker& players_;
};

}  // namespace zir
