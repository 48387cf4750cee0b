// The refresh measurement's own short-lived process: ZIRMgr.exe started with "/MeasureRefresh <monitor>
// <nominal> <count>" loads Direct3D 9, counts the monitor's vertical blanks, prints one answer line
// (RefreshReport) on its standard output and ends. Direct3D and the display driver it pulls in are loaded
// into that process, never into the tray program that runs all day.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "filterchain/monitors.h"

namespace zir {

// The switch that makes ZIRMgr.exe the measuring process.
constexpr wchar_t kMeasureRefreshSwitch[] = L"/MeasureRefresh";

// The arguments after the executable's name, as the manager writes them.
std::wstring RefreshMeterArguments(uint64_t monitor, int nominal, int count);

// True when the command line (without the executable's name) asks for the measuring process.
bool IsRefreshMeterCommand(const wchar_t* arguments);

// The measuring process: measures as the arguments say, prints the answer, gives 0 (2 for arguments it
// cannot read).
int RunRefreshMeter(HINSTANCE instance, const wchar_t* arguments);

}  // namespace zir
