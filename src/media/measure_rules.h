// The pure rules of measuring a video through the decoder: the display-dump parse, the bitmap header read,
// the method choice, the refresh-rate question and the encoding-probe verdict.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zir {

// Decimal texts of measured values: an optional leading "-", digits, one ".", an optional exponent after
// "E" or "e"; every other character is skipped, a second "." ends the number, an empty text gives 0.
double ParseMeasuredDecimal(std::string_view text);

// What the decoder's on-screen-display dump says about the video.
struct OsdMeasurement {
  int32_t width = 0;
  int32_t height = 0;
  double fps = 0;
  int32_t sarNum = 0;
  int32_t sarDen = 0;
  std::string sarText;   // numerator "/" denominator, zeros kept ("0/1")
  double sarValue = 1.0; // num / den when both are at least 1, else 1.0
  double outputFps = 0;  // whatever remains of the data line
};
// The first line is a header; the second holds "WxH;fps;...:num/den;rest". Missing fields give 0.
OsdMeasurement ParseOsdDump(std::string_view text);

// Width and height from the headers of a bitmap file. False for a truncated, empty or non-bitmap file, and
// for sizes that are not positive.
bool ReadBitmapSize(std::string_view bytes, int32_t& width, int32_t& height);

// What a video can be. A decoder that reports more is broken or lying (a bitmap header claiming
// 2147483647 pixels, a rate reply of -23976): such a measurement fails and is never written to the media
// parameter file. 16 pixels is one macroblock, the smallest frame a decoder produces; 16384 is twice the
// width of 8K video and the largest side the video standards allow. Below 1 fps there is no motion to
// smooth; no display shows 1000 frames a second.
constexpr int64_t kMinFrameSide = 16, kMaxFrameSide = 16384;
constexpr double kMinFrameRate = 1, kMaxFrameRate = 1000;
// Empty when the size and the rate can be a video's; else the reason, for the log. A rate of exactly 0
// means the decoder does not know it yet: the start sequence has its own retry for that.
std::string ImplausibleMeasurement(int64_t width, int64_t height, double fps);

enum class MeasureMethod { Grab = 1, Osd = 2 };
// `VarChkDimAndFps` 2 picks the display dump, anything else the grab; a decoder whose version text sorts
// as not after "1.0.7.3101" (an empty one included) always gets the grab.
MeasureMethod ChooseMeasureMethod(int64_t varChkDimAndFps, const std::string& ffdshowVersion);

// The refresh-rate question: the tolerance D (`ChkDeltaFPS`), widened to what the audio renderer's
// accepted slowdown absorbs when it is active. The question is asked when D > 0 and the output rate
// exceeds the measured monitor rate by more than D; `excess` is that difference.
struct RefreshRateCheck {
  double chkDeltaFps = 5;
  bool reclockActive = false;
  double reclockSlowdownPercent = 0;  // 1..10
  double Fres = 0;
  double monFreqD3D = 0;
};
bool RefreshRateQuestionNeeded(const RefreshRateCheck& c, double* excess);

// The encoding probe's verdict from the decoder's read-back of "Test String": true (the decoder takes
// 8-bit text) when the trimmed answer is non-empty and differs from it.
constexpr const char kEncodingProbeText[] = "Test String";
bool ProbeSays8Bit(const std::string& answer);

// The sample aspect written back by the wrapper script: "x:y" on the first line.
struct SarReading {
  std::string text;    // "8/9"
  double value = 1.0;  // num / den when both are above 0, else 1.0
};
SarReading ParseSarFile(std::string_view text);
// A change counts when it is larger than 0.001.
bool SarChanged(double before, double after);

}  // namespace zir
