/*
 * Turns local wall-clock time into milliseconds through FromLocalTime, and gives a monotonic
 * millisecond count from the performance counter.
 */
#include "platform/win32/win32_clock.h"

#include <windows.h>

namespace zir {

int64_t Win32Clock::LocalMs() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return FromLocalTime({t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds});
}

int64_t Win32Clock::MonotonicMs() {
  static LARGE_INTEGER freq = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // A 10 MHz counter divides by 10000 ticks per millisecond.
  return static_cast<int64_t>(now.QuadPart / (freq.QuadPart / 1000.0));
}

}  // namespace zir
