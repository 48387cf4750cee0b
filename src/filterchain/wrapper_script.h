// The AviSynth wrapper: the short script the manager hands the decoder's AviSynth filter. It points a
// global variable at the settings root, imports a script of the root's AVS folder inside a Try block,
// optionally records the sample aspect the decoder exposes, and on any error falls back to the plain source
// with the error as a subtitle and in Logs\AVSError.txt. The files the scripts write back are read here.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/decoder_vocabulary.h"
#include "platform/filesystem.h"

namespace zir {

constexpr const char kPrepareScript[] = "AVS\\prepare.avs";
constexpr const char kMainScript[] = "AVS\\ffdshow.avs";

// The wrapper text: 11 lines joined by CR LF (9 without the aspect record), none after the last.
// `settingsRoot` ends with a backslash; `script` is relative to it.
std::string WrapperText(const std::string& settingsRoot, const std::string& script, const std::string& prefix,
                        bool recordSar);
// Two blanks, unless it is two blanks already: then three. Each main wrapper thus differs from the last and
// the decoder takes it as a new script.
std::string NextScriptPrefix(const std::string& prefix);


class WrapperScript {
 public:
  WrapperScript(DecoderParams& decoder, std::string settingsRoot) : decoder_(decoder), root_(std::move(settingsRoot)) {}

  // The measuring method 2 (display dump) already knows the aspect: the wrapper then does not record it.
  void SetRecordSar(bool on) { recordSar_ = on; }
  bool RecordSar() const { return recordSar_; }
  const std::string& Prefix() const { return prefix_; }

  void Issue(const std::string& script, const std::string& prefix);
  void IssueMain();
  // Sends the filter's set-up parameters (all but the video delay, in order), reads the de-interlacing
  // state, sets the video delay and issues the preparation wrapper. Returns the de-interlacing state.
  int64_t Prepare(const std::vector<RemoteParam>& setup, int64_t videoDelay);

 private:
  DecoderParams& decoder_;
  std::string root_;
  std::string prefix_;
  bool recordSar_ = true;
};

// Files the scripts write back, under the settings root's Logs folder.
constexpr const char kWsfErrorFile[] = "Logs\\WSFError.txt";
constexpr const char kAvsErrorFile[] = "Logs\\AVSError.txt";
constexpr const char kSarFile[] = "Logs\\SAR.txt";

// Reads a result file whole and deletes it, so each report is seen once. Nothing when it does not exist.
std::optional<std::string> TakeResultFile(FileSystem& fs, const std::string& path);

// Whether the scripts may have left a result file in their folder since the last look. Asking for a file
// that is not there costs a search of its folder, and the playing video asks many times a second; the
// folder's stamp moves when a file comes or goes, and a full look each second covers file systems whose
// folder stamps are coarse.
class ResultFolderWatch {
 public:
  static constexpr int64_t kFullLookMs = 1000;
  explicit ResultFolderWatch(FileSystem& fs) : fs_(fs) {}
  bool LookNow(const std::string& folder, int64_t nowMs);

 private:
  FileSystem& fs_;
  std::string folder_;
  int64_t stamp_ = 0;
  int64_t lookedMs_ = 0;
  bool looked_ = false;
};

enum class AvsErrorKind {
  GpuOutOfMemory,  // the GPU path ran out of video memory: GPU acceleration goes off until the video ends
  FrameSizeNote,   // "Frame size ...": only logged
  ScriptError,     // anything else: smoothing failed for this video
};
AvsErrorKind ClassifyAvsError(const std::string& text);
constexpr const char kGpuOutOfMemoryMark[] = "ZRSmoothFps: unable to init FlowLib [code 0x3FFFA]";

// The GPU switch `zir_libflowgpu` turned off after an out-of-memory error, and its value to restore once
// the video is over.
class GpuFallback {
 public:
  // `current` is the switch's value now; returns the value to write (0) and remembers `current`.
  int64_t SwitchOff(int64_t current) {
    remembered_ = current;
    return 0;
  }
  // The value to write back when something is remembered (above 0); forgets it.
  std::optional<int64_t> TakeUndo() {
    if (remembered_ <= 0) return std::nullopt;
    const int64_t v = remembered_;
    remembered_ = 0;
    return v;
  }
  bool Pending() const { return remembered_ > 0; }

 private:
  int64_t remembered_ = 0;
};

// Opens AVS\ffdShow.avs in the configured editor.
class ScriptEditor {
 public:
  virtual ~ScriptEditor() = default;
  virtual void Open(const std::string& quotedPath) = 0;
};
void OpenScriptInEditor(ScriptEditor& editor, const std::string& settingsRoot);

}  // namespace zir
