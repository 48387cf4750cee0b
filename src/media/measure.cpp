#include "media/measure.h"

#include "common/text.h"

namespace zir {

namespace {
constexpr const char kGrabPrefix[] = "grZIR";
constexpr const char kOsdFile[] = "OSDZIR.csv";
constexpr const char kOsdFormat[] = "1521 1541 1551";
// Every half second of the grab loop the stall test runs and, while the grab has not come, it is asked
// for again. Counted on the clock: a pass of the loop takes a whole system tick (about 15.6 ms on
// Windows), not the millisecond it asks to sleep.
constexpr int kResendIntervalMs = 500;
constexpr int kMaxResends = 11;
}  // namespace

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
    if (StartsWithNoCase(name, kGrabPrefix)) fs_.DeleteFile(temp_ + name);
}

std::string VideoMeasurer::FirstGrabBitmap() {
  for (const std::string& name : fs_.ListFiles(temp_))
    if (StartsWithNoCase(name, kGrabPrefix) && EqualsNoCase(ExtensionOf(name), ".bmp")) return temp_ + name;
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

  // Saved once: a second grab before the restore must not save the manager's own grab values.
  if (!grab_.saved) {
    grab_.p2013 = static_cast<int32_t>(link_.GetParam(2013));
    grab_.p2001 = static_cast<int32_t>(link_.GetParam(2001));
    grab_.p2008 = static_cast<int32_t>(link_.GetParam(2008));
    grab_.p2009 = static_cast<int32_t>(link_.GetParam(2009));
    grab_.p2004 = link_.GetParamText(2004);
    grab_.p2005 = link_.GetParamText(2005);
    grab_.p2006 = static_cast<int32_t>(link_.GetParam(2006));
    grab_.p2012 = static_cast<int32_t>(link_.GetParam(2012));
    grab_.p2007 = static_cast<int32_t>(link_.GetParam(2007));
    grab_.saved = true;
  }
  link_.SetParam(2013, 1);
  link_.SetParam(2001, 0);
  link_.SetParam(2008, 1);
  link_.SetParam(2009, 0);
  link_.PutParamText(2004, temp_);
  link_.PutParamText(2005, kGrabPrefix);
  link_.SetParam(2006, 0);
  link_.SetParam(2012, 0);
  link_.SetParam(2007, 1);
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

void VideoMeasurer::RestoreGrabSettings() {
  if (!grab_.saved) return;
  link_.SetParam(2013, grab_.p2013);
  link_.SetParam(2001, grab_.p2001);
  link_.SetParam(2008, grab_.p2008);
  link_.SetParam(2009, grab_.p2009);
  link_.PutParamText(2004, grab_.p2004);
  link_.PutParamText(2005, grab_.p2005);
  link_.SetParam(2006, grab_.p2006);
  link_.SetParam(2012, grab_.p2012);
  link_.SetParam(2007, grab_.p2007);
  grab_.saved = false;
}

MeasureResult VideoMeasurer::FromOsd(MediaInfo& m, MessagePump& pump, PlaybackStall& stall) {
  log_.Line("GetDimensionAndFPS_fromOSD start");
  m.Xish = m.Yish = 0;
  m.FPS = 0;
  if (!link_.Alive()) return MeasureResult::Failed;
  const std::string file = temp_ + kOsdFile;
  if (fs_.FileExists(file)) fs_.DeleteFile(file);

  link_.SetParam(1503, 1);
  const int64_t kept1533 = link_.GetParam(1533), kept1534 = link_.GetParam(1534);
  link_.SetParam(1501, 0);
  link_.SetParam(1533, 99);
  link_.SetParam(1534, 0);
  link_.SetParam(3491, 3);
  link_.SetParam(3531, 0);
  link_.SetParam(1546, 0);
  link_.PutParamText(3530, kOsdFormat);
  link_.PutParamText(1547, file);
  link_.SetParam(1501, 1);
  // Whatever ends the dump, the player's display goes back to what it showed.
  auto switchOff = [&] {
    if (!link_.Alive()) return;
    link_.SetParam(1501, 0);
    link_.PutParamText(3530, "");
    link_.SetParam(1533, kept1533);
    link_.SetParam(1534, kept1534);
  };

  const int64_t deadline = clock_.MonotonicMs() + limits_.osdLoopMs;
  for (int iteration = 0;;) {
    if (!link_.Alive()) return MeasureResult::DecoderGone;
    // Each rising edge of 1546 makes the decoder write its display values into the file.
    if (link_.GetParam(1546) == 0) link_.SetParam(1546, 1);
    ++iteration;
    pump.PumpedWait(10);
    if (link_.GetParam(1546) == 1) link_.SetParam(1546, 0);
    pump.PumpedWait(10);
    const FileStamp s = fs_.Stamp(file);
    if (iteration == 25 && stall.Stalled()) {
      switchOff();
      return MeasureResult::Paused;
    }
    if (s.size > 0) break;
    if (clock_.MonotonicMs() >= deadline) {
      log_.Line("GetDimensionAndFPS_fromOSD: no display dump in " + file);
      switchOff();
      return MeasureResult::Failed;
    }
  }
  link_.SetParam(1501, 0);
  if (!link_.Alive()) return MeasureResult::DecoderGone;

  std::string bytes;
  fs_.ReadFile(file, bytes);
  const OsdMeasurement o = ParseOsdDump(bytes);
  if (Rejected("GetDimensionAndFPS_fromOSD", o.width, o.height, o.fps, m)) {
    switchOff();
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

  switchOff();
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
