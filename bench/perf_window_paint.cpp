// The performance window's drawing with a full history: 1536 samples of eight processor threads, each
// drawn whole into a memory bitmap as the window's paint does, timed with the performance counter.
// Usage: perf_window_paint.exe [COUNT]   (COUNT draws, default 200)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <vector>

#include "common/ini_file.h"
#include "performance/index_sampler.h"
#include "performance/win32/performance_window.h"
#include "platform/memory_filesystem.h"

namespace {

// Reports playback as always running. Each call to DecoderFrames or ScriptFrames advances its
// counter by a step that changes as the counter grows. From 0, DecoderFrames returns 12, then 24
// (12/24 is 0, so the step is 12), then 37 (24/24 is 1, so the step is 13). Successive samples
// therefore see uneven but nonzero frame rates.
class Figures : public zir::PlaybackFigures {
 public:
  bool Playing() override { return true; }
  int64_t DecoderFrames() override { return frames += 12 + (frames / 24) % 13; }
  int64_t ScriptFrames() override { return scriptFrames += 50 + (scriptFrames / 60) % 11; }
  double SourceFps() override { return 24; }
  double OutputFps() override { return 60; }
  uint32_t PlayerProcessId() override { return 1; }
  bool PlayerLimitedTo2Gb() override { return false; }
  bool SmoothingStoppedByUser() override { return false; }
  double SpeedFactor() override { return 1; }
  std::string StatusText() override { return "1920x1080@24"; }
  void MediaValues(int32_t& a, int32_t& b) override { a = b = 1; }
  int64_t frames = 0, scriptFrames = 0;
};

class Events : public zir::LoadEvents {
 public:
  void ShowWarning(const std::string&) override {}
  void HideWarning() override {}
  void Sampled() override {}
  void PausedChanged(bool) override {}
  void RestartScript(const std::string&) override {}
  void PlaybackTooSlow() override {}
};

// Eight threads, matching the eight readings the sampler is fed below.
class Hardware : public zir::NullHardwareInfo {
 public:
  int ThreadCount() override { return 8; }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int count = argc > 1 ? std::max(1, _wtoi(argv[1])) : 200;
  zir::MemoryFileSystem fs;
  zir::ManualClock clock;
  zir::Log log(fs, clock);
  zir::IdentityTranslator tr;
  Hardware hardware;
  zir::FakeLoadReadings readings;
  readings.threads.resize(8);
  Figures figures;
  Events events;
  zir::GlobalSettings settings;
  zir::IndexSampler sampler({clock, log, tr, hardware, readings, figures, events, settings});
  // One hundred samples beyond kHistorySize fill the history and push it past its size. Each
  // thread's idle value differs per sample. For i=1 and t=2 it is (7+26)%100 = 33. A period is
  // closed after every 200th sample.
  for (int i = 0; i < zir::kHistorySize + 100; ++i) {
    clock.Advance(1000);
    for (size_t t = 0; t < readings.threads.size(); ++t) readings.threads[t].idle = (i * 7 + t * 13) % 100;
    readings.memoryMb = 300 + (i % 300);
    sampler.TakeSample();
    if (i % 200 == 199) sampler.ClosePeriod();
  }
  zir::IniFile ini(fs, "C:\\ZIRMgr.ini");
  zir::PerformanceWindow window(GetModuleHandleW(nullptr), sampler, ini, tr);
  window.Show();
  // Starts at 1x1 so the bitmap has a nonzero size even when the window has no handle.
  RECT client{0, 0, 1, 1};
  if (window.Handle()) GetClientRect(window.Handle(), &client);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, client.right, client.bottom);
  SelectObject(mem, bmp);
  LARGE_INTEGER freq, a, b;
  QueryPerformanceFrequency(&freq);
  std::vector<double> ms;
  for (int i = 0; i < count; ++i) {
    QueryPerformanceCounter(&a);
    window.Draw(mem, client.right, client.bottom);
    // Flushes the GDI batch so all drawing finishes inside the timed span.
    GdiFlush();
    QueryPerformanceCounter(&b);
    ms.push_back((b.QuadPart - a.QuadPart) * 1000.0 / freq.QuadPart);
  }
  // Sorting makes the percentiles plain indexes. With the default 200 draws, the median is ms[100]
  // and p90 is ms[180]. count is at least 1, so ms is never empty.
  std::sort(ms.begin(), ms.end());
  std::printf("perf_window_paint: %d draws of %ldx%ld with %d samples: median %.2f ms, p90 %.2f ms, max %.2f ms\n",
              count, client.right, client.bottom, zir::kHistorySize, ms[ms.size() / 2], ms[ms.size() * 9 / 10],
              ms.back());
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  window.Close();
  return 0;
}
