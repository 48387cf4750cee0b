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

#include "platform/filesystem.h"

namespace zir {

// The decoder's remote parameters as the filter chain uses them (the player link implements them).
class DecoderParams {
 public:
  virtual ~DecoderParams() = default;
  virtual bool Alive() = 0;
  virtual int64_t GetParam(int id) = 0;
  virtual void SetParam(int id, int64_t value) = 0;
  // Text parameter (UTF-8 here); the link applies the encoding the probe chose.
  virtual void PutParamText(int id, const std::string& text) = 0;
  virtual int64_t Position() = 0;        // current playback position, whole seconds
  virtual void Seek(int64_t seconds) = 0;
};

namespace avsparam {
constexpr int kFilterOn = 1251, kScript = 1254, kVideoDelay = 1801, kDeinterlace = 1401;
}

constexpr const char kPrepareScript[] = "AVS\\prepare.avs";
constexpr const char kMainScript[] = "AVS\\ffdshow.avs";
constexpr const char kPlainSource[] = "ffdShow_source()";

// The wrapper text: 11 lines joined by CR LF (9 without the aspect record), none after the last.
// `settingsRoot` ends with a backslash; `script` is relative to it.
std::string WrapperText(const std::string& settingsRoot, const std::string& script, const std::string& prefix,
                        bool recordSar);
// Two blanks, unless it is two blanks already: then three. Each main wrapper thus differs from the last and
// the decoder takes it as a new script.
std::string NextScriptPrefix(const std::string& prefix);

struct RemoteParam {
  int id;
  int64_t value;
  bool operator==(const RemoteParam& o) const { return id == o.id && value == o.value; }
};

class WrapperScript {
 public:
  WrapperScript(DecoderParams& decoder, std::string settingsRoot) : decoder_(decoder), root_(std::move(settingsRoot)) {}

  // The measuring method 2 (display dump) already knows the aspect: the wrapper then does not record it.
  void SetRecordSar(bool on) { recordSar_ = on; }
  bool RecordSar() const { return recordSar_; }
  const std::string& Prefix() const { return prefix_; }

  void Issue(const std::string& script, const std::string& prefix);
  void IssueMain();
  // Sends the filter's set-up parameters (all but the video delay, in order), lets the caller read the
  // de-interlacing state for its menu, sets the video delay and issues the preparation wrapper.
  void Prepare(const std::vector<RemoteParam>& setup, int64_t videoDelay,
               const std::function<void(int64_t deinterlace)>& deinterlaceState);
  // Drops the smoothing script: the plain source, then a seek one second back and forth so that the
  // decoder rebuilds its chain. `wait` is the pumped wait.
  void RestorePlainSource(const std::function<void(int ms)>& wait);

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
