// Environment checks at start-up (the installed decoder and frame server, the libraries), the autostart
// entry, and the AviSynth location check after a player was found.
#pragma once

namespace zir {

class EnvironmentCheck {
 public:
  virtual ~EnvironmentCheck() = default;
  // May set the closing flag of the start-up state.
  virtual void Check() = 0;
  virtual void UpdateAutostart() = 0;
  // A player was found: the AviSynth it loads is the one the manager expects.
  virtual void CheckAvisynthLocation() = 0;
};

class NullEnvironmentCheck : public EnvironmentCheck {
 public:
  void Check() override {}
  void UpdateAutostart() override {}
  void CheckAvisynthLocation() override {}
};

}  // namespace zir
