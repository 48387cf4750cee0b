/*
 * Renders the OSD dump text from the configured item list and the current video values, and writes
 * every rate through FormatShortDecimal.
 */
#include "emulator/model/osd_dump.h"

#include <cstdio>
#include <sstream>

#include "common/decoder_vocabulary.h"

namespace zir::emu {

std::string FormatShortDecimal(double fps) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", fps);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

std::string FormatOsdDump(const std::string& format, const OsdValues& v) {
  std::string header = ";", data = ";";
  std::istringstream items(format);
  std::string item;
  while (items >> item) {
    // Items match the constants' exact decimal text, so a leading zero makes an item unknown. An
    // unknown item's number becomes its header, and its data column stays empty.
    if (item == std::to_string(ffparam::kOsdItemInputSize)) {
      header += "Input size";
      data += std::to_string(v.width) + "x" + std::to_string(v.height);
    } else if (item == std::to_string(ffparam::kOsdItemInputFps)) {
      header += "Input FPS";
      data += FormatShortDecimal(v.fps);
    } else if (item == std::to_string(ffparam::kOsdItemInputSar)) {
      header += "Input SAR";
      data += "SAR: " + std::to_string(v.sarNum) + "/" + std::to_string(v.sarDen);
    } else {
      header += item;
    }
    header += ";";
    data += ";";
  }
  header += "Output FPS\r\n";
  data += FormatShortDecimal(v.outputFps) + "\r\n";
  return header + data;
}

}  // namespace zir::emu
