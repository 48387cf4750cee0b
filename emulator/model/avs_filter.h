// The emulated decoder's AviSynth filter: switched by parameter 1251, fed its script by text parameter
// 1254; it rebuilds its chain when it is switched on, when the script changes while it is on, and on every
// seek while it is on (the graph is flushed and the filter re-created).
//
// Building the chain runs what a wrapper script asks for (the manager's wrapper: a global zirpath, an
// import inside Try, optionally the sample aspect written to Logs\SAR.txt, and a Catch that writes
// Logs\AVSError.txt): the imported file must exist and pass the engine's reading of it (avs_script_check.h),
// otherwise the error goes to AVSError.txt and the chain shows the plain source. Any other script is only
// recorded.
#pragma once
#include <functional>
#include <string>
#include <utility>

#include "emulator/model/journal.h"
#include "platform/filesystem.h"

namespace zir::emu {

// What the filter reads out of a wrapper text.
struct WrapperParts {
  bool isWrapper = false;
  std::string root;      // zirpath
  std::string import;    // relative path of the imported script
  bool writesSar = false;
};
WrapperParts ParseWrapper(const std::string& script);

class AvsFilter {
 public:
  explicit AvsFilter(Journal& journal) : journal_(journal) {}
  // The files the scripts reach and the decoder's sample aspect (numerator, denominator).
  void Attach(FileSystem& fs, std::function<std::pair<int, int>()> sar) {
    fs_ = &fs;
    sar_ = std::move(sar);
  }

  void Switch(bool on);
  void SetScript(const std::string& script);
  void OnSeek();

  bool On() const { return on_; }
  const std::string& Script() const { return script_; }
  // The script the running chain was built from; empty while off.
  const std::string& ChainScript() const { return chainScript_; }
  int Builds() const { return builds_; }
  // The error text of the last build, empty when it succeeded.
  const std::string& LastError() const { return lastError_; }

 private:
  void BuildChain(const char* reason);
  void RunWrapper(const WrapperParts& w, Fields& f);

  Journal& journal_;
  FileSystem* fs_ = nullptr;
  std::function<std::pair<int, int>()> sar_;
  bool on_ = false;
  std::string script_;
  std::string chainScript_;
  std::string lastError_;
  int builds_ = 0;
};

}  // namespace zir::emu
