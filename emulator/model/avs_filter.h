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
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "emulator/model/journal.h"
#include "platform/filesystem.h"

namespace zir::emu {

// The frame server the filter hands its scripts to, when the emulator runs the real one (ffdemu.exe's
// AviSynth host). Without it the scripts are only read by the checker.
class AvsEngine {
 public:
  virtual ~AvsEngine() = default;
  // Builds a chain from the whole script text, adds what it did to the journal fields and returns the
  // error text ("" when the chain runs the script; a wrapper whose Catch took over counts as an error).
  virtual std::string Build(const std::string& script, const char* reason, Fields& f) = 0;
  virtual void Stop() = 0;
  // The decoder's frame counter while a chain runs (frames really delivered); false when none runs.
  virtual bool FrameCounter(int64_t& frame) = 0;
};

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

  void UseEngine(AvsEngine* engine) { engine_ = engine; }
  // The decoder's frame counter while the engine runs a chain; false otherwise.
  bool EngineFrameCounter(int64_t& frame) const { return engine_ && on_ && engine_->FrameCounter(frame); }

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
  AvsEngine* engine_ = nullptr;
  std::function<std::pair<int, int>()> sar_;
  bool on_ = false;
  std::string script_;
  std::string chainScript_;
  std::string lastError_;
  int builds_ = 0;
};

}  // namespace zir::emu
