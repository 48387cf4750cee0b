// getparam_roundtrip.exe [N]: the cost of one GetParam through the manager's ffdshow link, measured against
// the first "ffdshow_remote_class" window (a running ffdemu.exe). Prints quantiles in microseconds of N
// requests (default 2000) after 50 warm-up requests, and of its two parts: the liveness check and the
// cross-process message.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/log.h"
#include "platform/win32/message_pump.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_filesystem.h"
#include "platform/win32/win32_registry.h"
#include "filterchain/ffdshow_registry.h"
#include "playerlink/ffdshow_link.h"
#include "common/decoder_vocabulary.h"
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
  Win32MessagePump pump(clock);
  FfdshowLink link(port, players, pump, clock, log, tr);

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
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  // Each sample: microseconds of one call of `op`.
  auto measure = [&](const char* what, const auto& op) {
    std::vector<double> us;
    us.reserve(static_cast<size_t>(n));
    LARGE_INTEGER a, b;
    for (int i = 0; i < n; ++i) {
      QueryPerformanceCounter(&a);
      op();
      QueryPerformanceCounter(&b);
      us.push_back(static_cast<double>(b.QuadPart - a.QuadPart) * 1e6 / static_cast<double>(f.QuadPart));
    }
    std::sort(us.begin(), us.end());
    auto q = [&](double p) { return us[static_cast<size_t>(p * static_cast<double>(us.size() - 1))]; };
    std::printf("%-44s min %7.1f  p10 %7.1f  median %7.1f  p90 %7.1f  p99 %8.1f\n", what, us.front(), q(0.1),
                q(0.5), q(0.9), q(0.99));
  };
  std::printf("%d requests each, microseconds:\n", n);
  measure("GetParam (liveness check + request)", [&] { link.GetParam(7); });
  measure("liveness check alone (class name)", [&] { link.Alive(); });
  int64_t r = 0;
  const uint32_t msg = link.MessageNumber();
  measure("request alone (SendMessageTimeout)", [&] { port.Send(remote, msg, 3, 7, r); });
  return 0;
}
