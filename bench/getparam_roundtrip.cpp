// getparam_roundtrip.exe [N]: the cost of one GetParam through the manager's ffdshow link, measured against
// the first "ffdshow_remote_class" window (a running ffdemu.exe). Prints the median and other quantiles in
// microseconds of N requests (default 2000) after 50 warm-up requests.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/log.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_filesystem.h"
#include "platform/win32/win32_registry.h"
#include "playerlink/ffdshow_link.h"
#include "playerlink/remote_text.h"
#include "playerlink/win32/win32_ports.h"

int wmain(int argc, wchar_t** argv) {
  using namespace zir;
  const int n = argc > 1 ? std::max(1, _wtoi(argv[1])) : 2000;
  Win32FileSystem fs;
  Win32Clock clock;
  Win32Registry reg;
  Log log(fs, clock);  // no path: nothing is written
  IdentityTranslator tr;
  Win32RemotePort port;
  Win32ProcessPort processes;
  PlayerTracker players(port, processes, log, tr);
  FfdshowLink link(port, players, log, tr);

  WindowId remote = 0;
  for (WindowId w : port.TopLevelWindows())
    if (port.ClassName(w) == kRemoteWindowClass) remote = w;
  if (!remote) {
    std::fprintf(stderr, "no ffdshow remote window\n");
    return 1;
  }
  link.SetMessageNumber(AgreeRemoteMessage(reg, "Software\\GNU\\ffdshow\\", {}, link.RegisteredMessage()));
  link.SetCurrentWindow(remote);
  if (link.GetParam(7) != 513) {
    std::fprintf(stderr, "the remote window does not answer as a video decoder\n");
    return 1;
  }
  for (int i = 0; i < 50; ++i) link.GetParam(7);
  LARGE_INTEGER f, a, b;
  QueryPerformanceFrequency(&f);
  std::vector<double> us;
  us.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    QueryPerformanceCounter(&a);
    link.GetParam(7);
    QueryPerformanceCounter(&b);
    us.push_back(static_cast<double>(b.QuadPart - a.QuadPart) * 1e6 / static_cast<double>(f.QuadPart));
  }
  std::sort(us.begin(), us.end());
  auto q = [&](double p) { return us[static_cast<size_t>(p * (us.size() - 1))]; };
  std::printf("GetParam round trip over %d requests (liveness check + request), microseconds:\n", n);
  std::printf("  min %.1f  p10 %.1f  median %.1f  p90 %.1f  p99 %.1f  max %.1f\n", us.front(), q(0.1), q(0.5), q(0.9),
              q(0.99), us.back());
  return 0;
}
