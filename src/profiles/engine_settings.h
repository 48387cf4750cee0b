// The interpolation engine's settings that live outside the profiles (ExThreads, ExBuffAheadAdd, ExDemo,
// VDelay, noiseStrength) and the decoder parameters that carry them into its AviSynth filter.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/decoder_vocabulary.h"

namespace zir {

class SettingsFiles;

struct EngineSettings {
  int64_t ExThreads = 0;          // 0: automatic
  int64_t zirLibflowgpu = 0;      // non-zero: the GPU library is in use
  int64_t ExBuffAheadAdd = 0;
  int64_t ExDemo = 0;
  int64_t VDelay = 0;
  std::string noiseStrength = "0";  // "None" switches the noise filter off
};
// Through the cascaded lookup; a missing key takes its default.
EngineSettings ReadEngineSettings(SettingsFiles& files);

// T: ExThreads, or when it is 0 round(processors x 1.823) with the GPU library, else processors + 1.
int64_t EngineThreadCount(const EngineSettings& s, int logicalProcessors);

// Sent when the filter is set up for a new script, in this order (1251 = 0 first, 1801 last).
std::vector<RemoteParam> EngineSetupParams(const EngineSettings& s, int logicalProcessors);
// Sent on the user's refresh: 3322, 1263, 1264, 1255, 1256, 1801, then 503 and 501 (or 501 = 0 alone).
std::vector<RemoteParam> EngineRefreshParams(const EngineSettings& s, int logicalProcessors);
// Sent when the parameter editor is refreshed while a video is smoothed: the video delay, then the
// AviSynth filter on (1801, 1251 = 1).
std::vector<RemoteParam> EditorRefreshParams(const EngineSettings& s);

}  // namespace zir
