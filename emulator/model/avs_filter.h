// The emulated decoder's AviSynth filter: switched by parameter 1251, fed its script by text parameter
// 1254. It rebuilds its chain when it is switched on, when the script changes while it is on, and on every
// seek while it is on (the graph is flushed and the filter re-created). Running the script is left to
// BuildChain: today it only records the build; it is the place that will import the script the wrapper
// names and write the files the wrapper's script writes back.
#pragma once
#include <string>

#include "emulator/model/journal.h"

namespace zir::emu {

class AvsFilter {
 public:
  explicit AvsFilter(Journal& journal) : journal_(journal) {}

  void Switch(bool on);
  void SetScript(const std::string& script);
  void OnSeek();

  bool On() const { return on_; }
  const std::string& Script() const { return script_; }
  // The script the running chain was built from; empty while off.
  const std::string& ChainScript() const { return chainScript_; }
  int Builds() const { return builds_; }

 private:
  void BuildChain(const char* reason);

  Journal& journal_;
  bool on_ = false;
  std::string script_;
  std::string chainScript_;
  int builds_ = 0;
};

}  // namespace zir::emu
