#include "emulator/model/avs_filter.h"

namespace zir::emu {

void AvsFilter::Switch(bool on) {
  if (on == on_) return;
  on_ = on;
  if (on_) {
    BuildChain("switched-on");
  } else {
    chainScript_.clear();
    journal_.Write("event", {{"what", "avs-chain"}, {"reason", "switched-off"}});
  }
}

void AvsFilter::SetScript(const std::string& script) {
  const bool changed = script != script_;
  script_ = script;
  if (on_ && changed) BuildChain("script-changed");
}

void AvsFilter::OnSeek() {
  if (on_) BuildChain("seek");
}

void AvsFilter::BuildChain(const char* reason) {
  chainScript_ = script_;
  ++builds_;
  journal_.Write("event", {{"what", "avs-chain"}, {"reason", reason}, {"build", std::to_string(builds_)},
                           {"script", chainScript_}});
}

}  // namespace zir::emu
