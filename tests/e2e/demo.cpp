// ./zir demo: the manager under Wine in a fresh prefix, showing what it did.
#include <cstdio>
#include <string>

#include "wine_bench.h"

using zir::e2e::WineBench;

int main() {
  std::string why;
  if (!WineBench::Available(&why)) {
    std::fprintf(stderr, "demo: %s\n", why.c_str());
    return 1;
  }
  WineBench bench;
  bench.Reset();
  std::printf("== Starting ZIRMgr.exe from %s\n", bench.Dist().c_str());
  pid_t pid = bench.StartManager();
  if (!bench.WaitStarted(60000)) {
    std::printf("start-up did not finish; log so far:\n%s\n", bench.Log().c_str());
    return 1;
  }
  std::printf("== Start-up finished. Logs\\Log.txt:\n%s\n\n", bench.Log().c_str());
  std::printf("== Settings root %s:\n", bench.SettingsRoot().c_str());
  std::fflush(stdout);
  std::printf("%s\n", bench.Run({"find", bench.SettingsRoot(), "-mindepth", "1", "-printf", "  %P\n"}).out.c_str());
  std::printf("== Closing the manager through its close path\n");
  bench.CloseManager();
  int code = bench.WaitExit(pid, 20000);
  std::printf("ZIRMgr.exe ended with exit code %d\n", code);
  return code == 0 ? 0 : 1;
}
