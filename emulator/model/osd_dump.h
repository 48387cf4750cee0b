// The on-screen-display dump: the file the OSD writes on each rising edge of its "save" switch.
#pragma once
#include <string>

namespace zir::emu {

struct OsdValues {
  int width = 0;
  int height = 0;
  double fps = 0;
  int sarNum = 1;
  int sarDen = 1;
  double outputFps = 0;
};

// The file: a header line naming the items, then one data line. Both lines begin with ";" (an empty
// first column) and end with CR LF. The data line holds the items that `format` names (blank-separated
// item numbers, in that order) each followed by ";", then the output frame rate. The emulator renders the
// input size, rate and sample aspect (ffparam::kOsdItemInput...); other items give an empty column.
// Rates are written with "." and at most three decimals, without trailing zeros.
//   ;Input size;Input FPS;Input SAR;Output FPS
//   ;1280x720;23.976;SAR: 64/45;23.976
std::string FormatOsdDump(const std::string& format, const OsdValues& v);

// "23.976", "25", "29.97": at most three decimals, no trailing zeros (the dump's rates, journal numbers).
std::string FormatShortDecimal(double fps);

}  // namespace zir::emu
