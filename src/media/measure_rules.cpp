/*
 * Parses and checks measurement results without touching the decoder: decimals, the display-dump
 * line, bitmap headers, the sample-aspect file and the encoding probe's answer. It also holds the
 * range check on size and rate, the choice of measuring method and the refresh-rate test.
 * Malformed input gives zeros or a neutral aspect of 1.0, never an error.
 */
#include "media/measure_rules.h"

#include <cmath>
#include <cstdlib>

#include "common/bytes.h"
#include "common/text.h"

namespace zir {

// Collects a leading minus, digits and one point into the mantissa and digits after E or e into
// the exponent; other characters are skipped, and a second point ends the number. "25.000 fps"
// gives 25, "1.5e2" gives 150, text without a digit gives 0.
double ParseMeasuredDecimal(std::string_view text) {
  std::string mantissa, exponent;
  bool negative = false, point = false, inExponent = false, expNegative = false, any = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inExponent) {
      if (c >= '0' && c <= '9') exponent += c;
      else if (c == '-' && exponent.empty()) expNegative = true;
      else if (c == '.') break;
      continue;
    }
    if (c == '-' && !any && !negative) {
      negative = true;
    } else if (c >= '0' && c <= '9') {
      mantissa += c;
      any = true;
    } else if (c == '.') {
      if (point) break;
      point = true;
      mantissa += '.';
    } else if ((c == 'E' || c == 'e') && any) {
      inExponent = true;
    }
  }
  if (!any) return 0;
  double v = std::strtod(mantissa.c_str(), nullptr);
  if (!exponent.empty()) {
    // Only four exponent digits are read; an overflow to infinity, or 0 times infinity, fails the
    // finiteness test below and gives 0.
    const int e = std::atoi(exponent.substr(0, 4).c_str());
    v *= std::pow(10.0, expNegative ? -e : e);
  }
  if (!std::isfinite(v)) return 0;
  return negative ? -v : v;
}

namespace {

// Takes the text before `delim` and removes it with the delimiter; the whole rest when it is missing.
std::string Cut(std::string& rest, std::string_view delim) {
  const size_t at = rest.find(delim);
  std::string head;
  if (at == std::string::npos) {
    head = rest;
    rest.clear();
  } else {
    head = rest.substr(0, at);
    rest.erase(0, at + delim.size());
  }
  return head;
}

int32_t Int32Of(std::string_view text) {
  const int64_t v = ParseIntLenient(text);
  // A value outside the 32-bit range becomes 0 rather than wrapping.
  if (v > INT32_MAX || v < INT32_MIN) return 0;
  return static_cast<int32_t>(v);
}

}  // namespace

// The data line "1920x1080;25.000;sar: 1/1;50.000" is cut at "x" and ";" into width 1920, height
// 1080 and fps 25. The label before ":" is dropped, " 1" loses its blank and gives numerator 1,
// and the part up to ";" gives denominator 1. The rest, 50, is the output rate.
OsdMeasurement ParseOsdDump(std::string_view text) {
  OsdMeasurement m;
  std::string rest(text);
  Cut(rest, "\r");  // the header line
  rest = Trim(rest);
  if (!rest.empty()) rest.erase(0, 1);  // the data line's leading separator
  std::string line = Trim(Cut(rest, "\r"));
  m.width = Int32Of(Cut(line, "x"));
  m.height = Int32Of(Cut(line, ";"));
  m.fps = ParseMeasuredDecimal(Cut(line, ";"));
  Cut(line, ":");
  std::string numText = Cut(line, "/");
  const size_t firstNonBlank = numText.find_first_not_of(' ');
  numText = firstNonBlank == std::string::npos ? std::string() : numText.substr(firstNonBlank);
  m.sarNum = Int32Of(numText);
  m.sarDen = Int32Of(Cut(line, ";"));
  m.sarText = std::to_string(m.sarNum) + "/" + std::to_string(m.sarDen);
  // A zero or negative part gives aspect 1.0, while sarText still shows the figures as parsed,
  // such as "0/0".
  m.sarValue = m.sarNum >= 1 && m.sarDen >= 1 ? static_cast<double>(m.sarNum) / m.sarDen : 1.0;
  m.outputFps = ParseMeasuredDecimal(line);
  return m;
}

bool ReadBitmapSize(std::string_view bytes, int32_t& width, int32_t& height) {
  // BITMAPFILEHEADER (14 bytes) then an info header that starts with its own size; the old 12-byte core
  // header keeps 16-bit sizes.
  if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  const uint32_t infoSize = ReadLe32(bytes, 14);
  int64_t w = 0, h = 0;
  if (infoSize == 12) {
    w = ReadLe16(bytes, 18);
    h = ReadLe16(bytes, 20);
  } else if (infoSize >= 40 && bytes.size() >= 54) {
    // Read as signed 32-bit values, so a top-down bitmap keeps its negative height until the test
    // below.
    w = static_cast<int32_t>(ReadLe32(bytes, 18));
    h = static_cast<int32_t>(ReadLe32(bytes, 22));
  } else {
    return false;
  }
  if (h < 0) h = -h;  // top-down bitmaps
  // A top-down height of -2^31 has no positive 32-bit value.
  if (w <= 0 || h <= 0 || h > INT32_MAX) return false;
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  return true;
}

std::string ImplausibleMeasurement(int64_t width, int64_t height, double fps) {
  auto side = [](int64_t v) { return v >= kMinFrameSide && v <= kMaxFrameSide; };
  if (!side(width) || !side(height))
    return "frame size " + std::to_string(width) + "x" + std::to_string(height) + " outside " +
           std::to_string(kMinFrameSide) + ".." + std::to_string(kMaxFrameSide) + " pixels";
  if (!std::isfinite(fps)) return "frame rate not a number";
  // A rate of exactly 0 passes; only a non-zero rate outside the range is rejected.
  if (fps != 0 && (fps < kMinFrameRate || fps > kMaxFrameRate))
    return "frame rate " + FormatDecimal(fps, 3) + " outside " + FormatDecimal(kMinFrameRate) + ".." +
           FormatDecimal(kMaxFrameRate) + " fps";
  return {};
}

MeasureMethod ChooseMeasureMethod(int64_t varChkDimAndFps, const std::string& ffdshowVersion) {
  // Older decoders cannot dump their display values; the comparison is a plain text one.
  if (ffdshowVersion.compare("1.0.7.3101") <= 0) return MeasureMethod::Grab;
  return varChkDimAndFps == 2 ? MeasureMethod::Osd : MeasureMethod::Grab;
}

bool RefreshRateQuestionNeeded(const RefreshRateCheck& c, double* excess) {
  double d = c.chkDeltaFps;
  // A slowdown of p percent raises the allowance to p * monFreq / (100 - p) when that is larger: 4
  // percent at 60 Hz gives 2.5.
  if (c.reclockActive && c.reclockSlowdownPercent > 0 && c.reclockSlowdownPercent < 100) {
    const double t = c.reclockSlowdownPercent * c.monFreqD3D / (100 - c.reclockSlowdownPercent);
    if (t > d) d = t;
  }
  const double over = c.Fres - c.monFreqD3D;
  if (excess) *excess = over;
  return d > 0 && over > d;
}

bool ProbeSays8Bit(const std::string& answer) {
  const std::string t = Trim(answer);
  // An empty answer, or the probe text coming back unchanged, means UTF-16; any other answer means
  // 8-bit text.
  return !t.empty() && t != kEncodingProbeText;
}

SarReading ParseSarFile(std::string_view text) {
  SarReading r;
  std::string line(text.substr(0, text.find_first_of("\r\n")));
  // Only the first line counts, and a colon is read as a slash, so "16:11" and "16/11" both give
  // 16/11, about 1.4545.
  line = ReplaceAll(line, ":", "/");
  r.text = line;
  std::string rest = line;
  const int64_t num = ParseIntLenient(Cut(rest, "/"));
  const int64_t den = ParseIntLenient(rest);
  r.value = num > 0 && den > 0 ? static_cast<double>(num) / static_cast<double>(den) : 1.0;
  return r;
}

bool SarChanged(double before, double after) {
  // A tiny allowance keeps a difference of exactly 0.001 (as the binary values come out) from counting.
  return std::fabs(after - before) > 0.001 + 1e-12;
}

}  // namespace zir
