/*
 * Reads the engine settings kept outside the profiles through the settings cascade. It turns them
 * into the ordered decoder parameter lists sent on set-up, refresh and editor refresh. The thread
 * count T feeds both set-up and refresh.
 */
#include "profiles/engine_settings.h"

#include "app/settings.h"
#include "app/settings_catalogue.h"
#include "common/text.h"

namespace zir {

EngineSettings ReadEngineSettings(SettingsFiles& files) {
  EngineSettings s;
  s.ExThreads = ReadInt(files, setting::ExThreads);
  s.zirLibflowgpu = ReadInt(files, setting::zir_libflowgpu);
  s.ExBuffAheadAdd = ReadInt(files, setting::ExBuffAheadAdd);
  s.ExDemo = ReadInt(files, setting::ExDemo);
  s.VDelay = ReadInt(files, setting::VDelay);
  // Trimmed so " None " still matches on refresh.
  s.noiseStrength = Trim(ReadText(files, setting::noiseStrength));
  return s;
}

int64_t EngineThreadCount(const EngineSettings& s, int logicalProcessors) {
  if (s.ExThreads != 0) return s.ExThreads;
  // E.g. 8 processors: 8 x 1.823 = 14.584 rounds to 15 with the GPU library; without it, 9.
  if (s.zirLibflowgpu != 0) return RoundHalfEven(logicalProcessors * 1.823);
  return logicalProcessors + 1;
}

std::vector<RemoteParam> EngineSetupParams(const EngineSettings& s, int logicalProcessors) {
  const int64_t t = EngineThreadCount(s, logicalProcessors);
  // 1263 gets ExBuffAheadAdd + T, so 2 and T = 9 give 11; 1264 gets twice ExDemo.
  return {{ffparam::kAvsOn, 0},
          {3322, logicalProcessors},
          {1263, s.ExBuffAheadAdd + t},
          {1264, s.ExDemo * 2},
          {1259, 0},
          {124, 0},
          {1255, 1},
          {1256, 0},
          {1257, 0},
          {1258, 0},
          {1260, 1},
          {1262, 1},
          {1253, 0},
          {1261, 0},
          {1801, s.VDelay}};
}

std::vector<RemoteParam> EditorRefreshParams(const EngineSettings& s) {
  return {{ffparam::kVideoDelay, s.VDelay}, {ffparam::kAvsOn, 1}};
}

std::vector<RemoteParam> EngineRefreshParams(const EngineSettings& s, int logicalProcessors) {
  const int64_t t = EngineThreadCount(s, logicalProcessors);
  std::vector<RemoteParam> p = {{3322, logicalProcessors}, {1263, s.ExBuffAheadAdd + t}, {1264, s.ExDemo * 2},
                                {1255, 1},                 {1256, 0},                    {1801, s.VDelay}};
  // Any case of "none" sends only 501 = 0; otherwise 503 gets the leniently parsed strength and
  // 501 = 1 follows it.
  if (EqualsNoCase(s.noiseStrength, "None")) {
    p.push_back({501, 0});
  } else {
    p.push_back({503, ParseIntLenient(s.noiseStrength)});
    p.push_back({501, 1});
  }
  return p;
}

}  // namespace zir
