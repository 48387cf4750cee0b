#include <cmath>

#include "app/settings.h"
#include "fuzz_target.h"
#include "platform/memory_filesystem.h"

namespace zir {

// Holds for any input: settings.ini, ZIRMgr.ini and default.ini of any bytes give start-up settings with
// finite numbers, a monitor number of 0 to 2 and a language name.
ZIR_FUZZ_TARGET(settings) {
  const std::vector<std::string> files = fuzz::SplitParts(input, 3);
  MemoryFileSystem fs;
  const std::string dir = "C:\\Users\\u\\AppData\\Roaming\\ZIR 3.1\\Settings\\";
  fs.AddFile(dir + "settings.ini", files[0]);
  fs.AddFile(dir + "ZIRMgr.ini", files[1]);
  fs.AddFile(dir + "default.ini", files[2]);
  SettingsFiles settings(fs);
  settings.Open(dir + "settings.ini", dir, "ZIRMgr");
  GlobalSettings g;
  ReadEarlySettings(settings, g);
  ReadManagerSettings(settings, g);
  ReadCascadedSettings(settings, g);
  ZIR_FUZZ_CHECK(!g.lngFile.empty());
  ZIR_FUZZ_CHECK(g.monNum >= 0 && g.monNum <= 2);
  for (double d : {g.zirIndexWarningValue, g.cpuLoadWarningValue, g.reloadAVSFactor, g.deltaFPS})
    ZIR_FUZZ_CHECK(std::isfinite(d));
}

}  // namespace zir
