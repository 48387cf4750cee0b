#include "media/frame_rate_monitor.h"

#include <cmath>
#include <cstdio>

#include "common/text.h"
#include "media/media_info.h"

namespace zir {

namespace {
constexpr int kWindow = 10;
// A rate or an index with a fixed number of decimals, as the log shows them.
std::string Fixed(double v, int decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}
}  // namespace

double SoftTelecineFactor(double a, double b, double currentFactor) {
  const double b1 = b + 1;
  if (b1 == 0) return 0;
  if (!(std::fabs(a - 1) > 0.05 && std::fabs((a + 1) / b1 - 1) > 0.09)) return 0;
  if (currentFactor != 0.8 && std::fabs((a * currentFactor + 0.8) / b1 - 0.8) < 0.09) return 0.8;
  if (currentFactor != 1.2 && std::fabs((a * currentFactor + 1.2) / b1 - 1.2) < 0.09) return 1.2;
  return 0;
}

void RateMonitor::CloseRecord() {
  if (note_.empty()) return;
  log_.Line("FalseVFR " + T("ffdShow-частота") + ":" + note_ + " fps");
  note_.clear();
}

void RateMonitor::ClearAveraging() {
  windowSum_ = 0;
  windowCount_ = 0;
}

RateStep RateMonitor::Step(VideoSession& s, const RateTick& t) {
  RateStep out;
  MediaInfo& m = s.media;
  // A monitor switched off keeps no sums either.
  if (t.deltaFps <= 0) return out;
  // A reading of the decoder: a new value ends the steady run; it counts in the window and the session.
  const double r = t.reading;
  if (!(r > 0)) return out;
  if (r != last_) steady_ = false;
  last_ = r;
  windowSum_ += r;
  m.fpsSum += r;
  ++windowCount_;
  ++m.fpsCount;
  // Once a window is full its average becomes the video's rate when it differs in the form published.
  if (windowCount_ < kWindow) return out;
  const double a = RoundTo(windowSum_ / windowCount_, 3);
  ClearAveraging();
  if (FormatMediaDouble(a) != FormatMediaDouble(m.FPS)) {
    m.FPS = a;
    m.Fres = m.den != 0 ? RoundTo(m.FPS * m.softTelecine * m.num / m.den, 3) : 0;
    out.rateChanged = true;
  }
  // Whether the new average is a change of the video's rate.
  ChangeTest(s, t, out);
  // An episode of changes ends when no change came for a while, or at once when the rate runs steady.
  if (pending_) {
    const double timeout = t.frameDoubling ? 4000 : 3000;
    const double now = static_cast<double>(clock_.MonotonicMs());
    if (now - lastChangeMs_ >= timeout) {
      CloseRecord();
      log_.Line(T("сброс интервала"));
      pending_ = false;
    } else if (steady_ && m.softTelecine == 1.0) {
      CloseRecord();
      log_.Line(T("экспресс сброс интервала"));
      pending_ = false;
    }
  }
  // The rate has settled after a recorded change: the video is set up for it.
  if (!pending_ && changeRecorded_) {
    log_.Line(T("ffdShow-частота стабилизировалась") + ": " + FormatMediaDouble(m.FPS) + " fps. " +
              T("ZIR-индекс") + ": " + Fixed(t.indexA, 2) + "/" + Fixed(t.indexB, 2));
    changeRecorded_ = false;
    out.reapply = true;
  }
  // Soft-telecined material: the real rate is 0.8 or 1.2 times the reported one.
  if (!pending_ && t.indexA > 0.10) {
    const double factor = SoftTelecineFactor(t.indexA, t.indexB, m.softTelecine);
    if (factor != 0 && m.Xish == 720 && m.Yish == 480 && t.playStatistic > 1.0) {
      m.softTelecine = factor;
      log_.Line(T("применение корректирующего коэффициента для soft-telecined видео") + ": " +
                FormatMediaDouble(factor));
      log_.Line(T("действительная частота кадров") + ": " + FormatMediaDouble(m.FPS) + "*" +
                FormatMediaDouble(factor) + " = " + Fixed(m.FPS * factor, 3));
      pending_ = false;
      out.reapply = true;
    }
  }
  if (out.reapply) CloseRecord();
  return out;
}

void RateMonitor::ChangeTest(VideoSession& s, const RateTick& t, RateStep& out) {
  MediaInfo& m = s.media;
  // Rates near the refresh are the monitor's own cadence, not a change of the video. An unknown refresh
  // bounds nothing.
  if (m.MonFreqD3D > 0 && !(0.95 * m.MonFreqD3D > m.FPS)) return;
  if (!(std::fabs(m.FPS - m.previousFps) > t.deltaFps)) return;
  sawChange_ = true;
  // The first change opens an episode; later ones count within it.
  if (!pending_) {
    pending_ = true;
    counter_ = 1;
    direction_ = 0;
  } else {
    ++counter_;
  }
  // A drop below where the video started.
  if (m.FPS < m.initialFps && m.FPS < m.previousFps) {
    if (counter_ <= 4) {
      if (direction_ > 1) direction_ = 3;
    } else {
      counter_ = 1;
    }
    if (direction_ < 1) direction_ = 1;
  }
  // A rise.
  if (m.FPS > m.previousFps) {
    if (counter_ <= 4) {
      if (direction_ > 2) direction_ = 4;
    } else {
      counter_ = 1;
    }
    if (direction_ < 2) direction_ = 2;
  }
  // A rate that keeps changing: with emergency doubling on it is set up again doubled, otherwise the
  // user is told, and every tenth change the message is taken down.
  if (t.frameDoubling && counter_ == 4 && !m.monitorRateMode) {
    out.warnDoubling = true;
    out.osdText = T("Переменная частота кадров") + "\n" + T("Включен режим аварийного удвоения");
    out.reapply = true;
    log_.Line(T("вывод OSD о переменной частоте"));
  } else if (!t.frameDoubling && counter_ >= 7 && !m.monitorRateMode) {
    out.warnVariable = true;
    out.osdText = T("Обнаружена переменная частота кадров") + " (" + FormatMediaDouble(m.FPS) + " fps)" + "\n" +
                  T("Рекомендуется включить режим аварийного удвоения") + "\n" +
                  T("или выбрать фиксированный коэффициент повышения плавности");
    log_.Line(T("вывод OSD о переменной частоте"));
    if (counter_ == 10) {
      out.clearOsd = true;
      counter_ = 1;
    }
  }
  // The first step of an episode is noted for the record; a later one closes the record and is logged
  // with its number.
  if (counter_ == 1 && (direction_ == 1 || direction_ == 2)) {
    note_ += std::string(" -") + (direction_ == 1 ? "Dwn" : "Up") + "-> " + FormatMediaDouble(m.FPS);
    m.fpsSum = 0;
    m.fpsCount = 0;
  } else {
    CloseRecord();
    log_.Line(T("это изменение") + " #" + std::to_string(counter_) + ". " + T("ffdShow-частота") + ": " +
              FormatMediaDouble(m.FPS));
  }
  // The episode's time runs on the monotonic clock: a change of the wall clock neither ends nor stretches it.
  lastChangeMs_ = static_cast<double>(clock_.MonotonicMs());
  changeRecorded_ = true;
  if (t.frameDoubling && direction_ == 2 && m.FPS * 2 < 1.05 * m.MonFreqD3D) steady_ = true;
  m.previousFps = m.FPS;
}

}  // namespace zir
