#include "media/measure.h"

#include "common/text.h"

namespace zir {

namespace {
constexpr const char kGrabFilePrefix[] = "grZIR";
constexpr const char kOsdFile[] = "OSDZIR.csv";
// Every half second of the grab loop the stall test runs and, while the grab has not come, it is asked
// for again. Counted on the clock: a pass of the loop takes a whole system tick (about 15.6 ms on
// Windows), not the millisecond it asks to sleep.
constexpr int kResendIntervalMs = 500;
constexpr int kMaxResends = 11;

// The grab goes into the manager's temp folder under its own prefix; the user's grab settings come back
// when the watch begins.
std::vector<DecoderSetting> GrabSettings(const std::string& tempDir) {
  using namespace ffparam;
  constexpr Afterwards back = Afterwards::Restored;
  return {{kGrabNow, 1, back},        {kGrabOption2001, 0, back}, {kGrabArm, 1, back},
          {kGrabOption2009, 0, back}, {kGrabFolder, tempDir, back}, {kGrabPrefix, kGrabFilePrefix, back},
          {kGrabOption2006, 0, back}, {kGrabOption2012, 0, back}, {kGrabOption2007, 1, back}};
}

// The display dumps the input size, rate and sample aspect into `file`. The display is switched off while
// it is set up and on at the end; afterwards it is off again with no format, and its two user options are
// as they were.
std::vector<DecoderSetting> OsdDumpSettings(const std::string& file) {
  using namespace ffparam;
  const std::string format = std::to_string(kOsdItemInputSize) + " " + std::to_string(kOsdItemInputFps) + " " +
                             std::to_string(kOsdItemInputSar);
  return {{kOsdFontSize, 1},
          {kOsdOn, 0, Afterwards::Cleared},
          {kOsdFormat, format, Afterwards::Cleared},
          {kOsdOption1533, 99, Afterwards::Restored},
          {kOsdOption1534, 0, Afterwards::Restored},
          {kOsdOption3491, 3},
          {kOsdOption3531, 0},
          {kOsdSave, 0},
          {kOsdSaveFile, file},
          {kOsdOn, 1}};
}
}  // namespace

VideoMeasurer::VideoMeasurer(MeasureLink& link, FileSystem& fs, Clock& clock, Log& log, std::string tempDir)
    : link_(link), fs_(fs), clock_(clock), log_(log), temp_(std::move(tempDir)), grab_(GrabSettings(temp_)) {}

bool VideoMeasurer::Rejected(const char* method, int64_t width, int64_t height, double fps, MediaInfo& m) {
  const std::string why = ImplausibleMeasurement(width, height, fps);
  if (why.empty()) return false;
  log_.Line(std::string(method) + ": " + why + ", measurement failed");
  m.Xish = m.Yish = 0;
  m.FPS = 0;
  return true;
}

void VideoMeasurer::DeleteGrabs() {
  for (const std::string& name : fs_.ListFiles(temp_))
    if (StartsWithNoCase(name, kGrabFilePrefix)) fs_.DeleteFile(temp_ + name);
}

std::string VideoMeasurer::FirstGrabBitmap() {
  for (const std::string& name : fs_.ListFiles(temp_))
    if (StartsWithNoCase(name, kGrabFilePrefix) && EqualsNoCase(ExtensionOf(name), ".bmp")) return temp_ + name;
  return "";
}

bool VideoMeasurer::WaitForNonEmptyFile(const std::string& path, MessagePump& pump) {
  for (int waited = 0;; waited += 10) {
    const FileStamp s = fs_.Stamp(path);
    if (s.size < 0) return false;
    if (s.size > 0) return true;
    if (waited >= 500) return false;
    pump.PumpedWait(10);
  }
}

MeasureResult VideoMeasurer::Grab(MediaInfo& m, MessagePump& pump, PlaybackStall& stall) {
  log_.Line("GetDimensionAndFPS_Grab start");
  DeleteGrabs();
  m.Xish = m.Yish = 0;
  if (!link_.Alive()) return MeasureResult::Failed;

  grab_.Apply(link_);
  link_.Grab();

  const int64_t start = clock_.MonotonicMs();
  const int64_t deadline = start + limits_.grabLoopMs;
  int64_t nextResend = start + kResendIntervalMs;
  int resends = 0;
  int32_t width = 0, height = 0;
  bool loaded = false;
  while (!loaded && link_.Alive()) {
    pump.Sleep(1);
    const int64_t now = clock_.MonotonicMs();
    if (now >= nextResend) {
      nextResend = now + kResendIntervalMs;
      if (stall.Stalled()) return MeasureResult::Paused;
      if (resends < kMaxResends) {
        link_.Grab();
        ++resends;
      }
    }
    if (now >= deadline) {
      log_.Line("GetDimensionAndFPS_Grab: no frame grab after " + std::to_string(resends) + " resends");
      return MeasureResult::Failed;
    }
    const std::string bmp = FirstGrabBitmap();
    if (bmp.empty() || !WaitForNonEmptyFile(bmp, pump)) continue;
    // The decoder may still be writing it: read until the headers make sense, within a limit.
    const int64_t loadDeadline = clock_.MonotonicMs() + limits_.bitmapLoadMs;
    while (link_.Alive()) {
      std::string bytes;
      if (fs_.ReadFile(bmp, bytes) && ReadBitmapSize(bytes, width, height)) {
        loaded = true;
        break;
      }
      if (clock_.MonotonicMs() >= loadDeadline) {
        log_.Line("GetDimensionAndFPS_Grab: " + bmp + " is not a readable bitmap");
        DeleteGrabs();
        return MeasureResult::Failed;
      }
      pump.Sleep(1);
      pump.ProcessMessages();
    }
  }
  if (!loaded) return MeasureResult::DecoderGone;

  DeleteGrabs();
  const double fps = link_.Alive() ? static_cast<double>(link_.FrameRateX1000()) / 1000.0 : 0;
  if (Rejected("GetDimensionAndFPS_Grab", width, height, fps, m)) return MeasureResult::Failed;
  m.Xish = width;
  m.Yish = height;
  m.FPS = fps;
  m.previousFps = m.initialFps = m.FPS;
  m.softTelecine = 1.0;
  log_.Line("GetDimensionAndFPS_Grab result: " + std::to_string(m.Xish) + "x" + std::to_string(m.Yish) + " " +
            FormatMediaDouble(m.FPS));
  return MeasureResult::Ok;
}

MeasureResult VideoMeasurer::FromOsd(MediaInfo& m, MessagePump& pump, PlaybackStall& stall) {
  log_.Line("GetDimensionAndFPS_fromOSD start");
  m.Xish = m.Yish = 0;
  m.FPS = 0;
  if (!link_.Alive()) return MeasureResult::Failed;
  const std::string file = temp_ + kOsdFile;
  if (fs_.FileExists(file)) fs_.DeleteFile(file);

  // Whatever ends the dump, the player's display goes back to what it showed.
  ScopedDecoderSettings dump(link_, OsdDumpSettings(file));

  const int64_t deadline = clock_.MonotonicMs() + limits_.osdLoopMs;
  for (int iteration = 0;;) {
    if (!link_.Alive()) return MeasureResult::DecoderGone;
    // Each rising edge of the save switch makes the decoder write its display values into the file.
    if (link_.GetParam(ffparam::kOsdSave) == 0) link_.SetParam(ffparam::kOsdSave, 1);
    ++iteration;
    pump.PumpedWait(10);
    if (link_.GetParam(ffparam::kOsdSave) == 1) link_.SetParam(ffparam::kOsdSave, 0);
    pump.PumpedWait(10);
    const FileStamp s = fs_.Stamp(file);
    if (iteration == 25 && stall.Stalled()) return MeasureResult::Paused;
    if (s.size > 0) break;
    if (clock_.MonotonicMs() >= deadline) {
      log_.Line("GetDimensionAndFPS_fromOSD: no display dump in " + file);
      return MeasureResult::Failed;
    }
  }
  // No more dumps while the file is read.
  link_.SetParam(ffparam::kOsdOn, 0);
  if (!link_.Alive()) return MeasureResult::DecoderGone;

  std::string bytes;
  fs_.ReadFile(file, bytes);
  const OsdMeasurement o = ParseOsdDump(bytes);
  if (Rejected("GetDimensionAndFPS_fromOSD", o.width, o.height, o.fps, m)) {
    dump.Restore();
    fs_.DeleteFile(file);
    return MeasureResult::Failed;
  }
  m.Xish = o.width;
  m.Yish = o.height;
  m.FPS = o.fps;
  m.sarText = o.sarText;
  m.sarValue = o.sarValue;
  m.measuredWindow = link_.CurrentWindow();
  m.previousFps = m.initialFps = o.outputFps;
  m.softTelecine = 1.0;

  dump.Restore();
  fs_.DeleteFile(file);
  log_.Line("GetDimensionAndFPS_fromOSD result: " + std::to_string(m.Xish) + "x" + std::to_string(m.Yish) + " " +
            FormatMediaDouble(m.FPS) + " " + m.sarText);
  return MeasureResult::Ok;
}

bool VideoMeasurer::EncodingProbe(MessagePump& pump) {
  if (!link_.Alive()) return false;
  link_.SetTextIs8Bit(false);  // the probe text always goes converted
  link_.PutParamText(ffparam::kAvsScript, kEncodingProbeText);
  std::string answer;
  for (int i = 0; i < 2; ++i) {
    answer = link_.GetParamText(ffparam::kAvsScript);
    if (!Trim(answer).empty()) break;
    link_.PutParamText(ffparam::kAvsScript, kEncodingProbeText);
    pump.PumpedWait(100);
  }
  const bool eightBit = ProbeSays8Bit(answer);
  link_.PutParamText(ffparam::kAvsScript, "");
  link_.SetTextIs8Bit(eightBit);
  return eightBit;
}

}  // namespace zir
