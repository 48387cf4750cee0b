/*
 * Picks a playback profile for a video and derives its frame-rate conversion and output frame
 * size. ChooseProfile compares each profile's name-derived rate W×H×F with the video's pixel rate
 * and picks one through BestOf; ApplyConversion turns the profile's ExMulti into a num/den ratio,
 * either fixed or fitted to the monitor's refresh rate; ApplyOutputSize turns ExDwnResize into a
 * resized frame. CurrentProfile chains them in Prepare: Choose stores name_, ApplyConversion opens
 * that profile's file, and ApplyOutputSize reopens name_, so it reads whatever profile Choose last
 * stored. ChoiceInputOf builds the input from a session's media, and ApplyProfileChoice writes the
 * result back into it.
 */
#include "profiles/profile_choice.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/settings.h"
#include "app/settings_catalogue.h"
#include "common/text.h"
#include "profiles/profile_store.h"

namespace zir {

namespace {

// A profile counts as at or above the video once its rate reaches target / 1.01, so one up to
// about 1 % short still qualifies.
constexpr double kUpTolerance = 1.01;
// Caps both the denominator search in ApplyConversion and the MON divider.
constexpr int64_t kLargestDenominator = 100000;

bool FitsInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// name points into the caller's profile vector, which must outlive every list built from it; the
// copies put into sameRate share those pointers.
struct Candidate {
  const std::string* name;
  double rate;       // W * H * F
  double frameRate;  // F
};

// One pass over a candidate list; empty when it yields nothing.
std::string BestOf(const std::vector<Candidate>& list, double target, int64_t upFind) {
  // An empty list yields an empty name, which lets ChooseProfile go on to its next, wider
  // tolerance.
  if (list.empty()) return {};
  if (upFind == 0) {
    // The nearest; on equal distance the earlier entry stays.
    const Candidate* best = &list[0];
    double bestDistance = std::fabs(target - list[0].rate);
    for (size_t i = 1; i < list.size(); ++i) {
      if (list[i].name->empty()) continue;
      double d = std::fabs(target - list[i].rate);
      if (d < bestDistance) {
        best = &list[i];
        bestDistance = d;
      }
    }
    return *best->name;
  }
  // The smallest at or above the video (with a 1% allowance), else the nearest below; on equal values the
  // later entry wins.
  const Candidate* above = nullptr;
  const Candidate* below = nullptr;
  double aboveD = 0, belowD = 0;
  // Target 1,000,000 gives a floor of about 990,099: a profile of 995,000 lies above at 4,901 and
  // one of 980,000 below at 10,099, so the one above wins. With <= a later entry takes ties.
  double floor = target / kUpTolerance;
  for (const Candidate& c : list) {
    if (c.name->empty()) continue;
    double d = c.rate - floor;
    if (d >= 0) {
      if (!above || d <= aboveD) { above = &c; aboveD = d; }
    } else {
      if (!below || -d <= belowD) { below = &c; belowD = -d; }
    }
  }
  if (above) return *above->name;
  if (below) return *below->name;
  return {};
}

}  // namespace

// AllowUpsize and NoJerksWithoutReClock are true only when stored as exactly 1; the stop threshold
// comes from the global settings and not from the files.
ProfileChoiceSettings ReadProfileChoiceSettings(SettingsFiles& files, const GlobalSettings& global) {
  ProfileChoiceSettings s;
  s.UPFindMethodProf = ReadInt(files, setting::UPFindMethodProf);
  s.FPSPriority = ReadInt(files, setting::FPSPriority);
  s.AllowUpsize = ReadInt(files, setting::AllowUpsize) == 1;
  s.CropMultipleOf = ReadInt(files, setting::CropMultipleOf);
  s.DisplayMagnetMargins = ReadInt(files, setting::DisplayMagnetMargins);
  s.NoJerksWithoutReClock = ReadInt(files, setting::NoJerksWithoutReClock) == 1;
  s.StopSmoothIfFramerateMoreThan = global.stopSmoothIfFramerateMoreThan;
  s.EFrameDoubling = ReadBool(files, setting::EFrameDoubling);
  return s;
}

// The same width × height × rate product that the candidates in ChooseProfile are ranked by.
double ProfileRate(const std::string& name) {
  ProfileNameParts p = ParseProfileName(name);
  return p.width * p.height * p.rate;
}

std::string ChooseProfile(const std::vector<std::string>& profiles, const ProfileChoiceInput& in,
                          const ProfileChoiceSettings& s) {
  // Only 0 (nearest) and 1 (smallest at or above) are known methods; any other value chooses no
  // profile.
  if (s.UPFindMethodProf != 0 && s.UPFindMethodProf != 1) return {};
  // 23.976 fps × 1 × 1920 × 1080 gives a target of about 49.7 million; a stereo mode above 0
  // doubles it.
  double target = in.frameRate * in.speedFactor * (static_cast<double>(in.CBHWidth) * in.CBHHeight);
  if (in.stereoMode > 0) target *= 2;

  std::vector<Candidate> all;
  all.reserve(profiles.size());
  for (const std::string& name : profiles) {
    ProfileNameParts p = ParseProfileName(name);
    all.push_back({&name, p.width * p.height * p.rate, p.rate});
  }
  if (s.FPSPriority != 1) return BestOf(all, target, s.UPFindMethodProf);

  // Profiles of the video's own rate first (the rate as decoded, without the speed factor), then of a
  // near rate, then any.
  for (double tolerance : {0.04, 1.01}) {
    std::vector<Candidate> sameRate;
    for (const Candidate& c : all)
      if (std::fabs(c.frameRate - in.frameRate) < tolerance) sameRate.push_back(c);
    std::string name = BestOf(sameRate, target, s.UPFindMethodProf);
    if (!name.empty()) return name;
  }
  return BestOf(all, target, s.UPFindMethodProf);
}

// A denominator of 0 or less leaves the rate as it is; 23.976 × 5 / 2 rounds to 59.94.
double OutputFrameRate(double rate, int32_t num, int32_t den) {
  if (den <= 0) return RoundTo(rate, 3);
  return RoundTo(rate * num / den, 3);
}

RateConversion ApplyConversion(const std::string& exMulti, const ProfileChoiceInput& in,
                               const ProfileChoiceSettings& s) {
  RateConversion r;
  // ExMulti reads as "num:den:frameorder"; a missing or blank second field counts as 1, so "5:2"
  // gives 5/2 and "2" gives 2/1. "MON" as the first field fits the ratio to the refresh rate
  // instead, its second field then being a divider.
  size_t c1 = exMulti.find(':');
  std::string first = Trim(exMulti.substr(0, c1));
  std::string second, rest;
  if (c1 != std::string::npos) {
    size_t c2 = exMulti.find(':', c1 + 1);
    second = exMulti.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1);
    if (c2 != std::string::npos) rest = exMulti.substr(c2 + 1);
  }
  if (Trim(second).empty()) second = "1";
  r.frameorder = Trim(rest);
  double f = in.frameRate * in.speedFactor;

  int64_t num = 1, den = 1;
  if (first != "MON") {
    num = ParseIntLenient(first);
    den = ParseIntLenient(second);
  } else {
    r.monitorRateMode = true;
    double R = in.MonFreqD3D;
    int stop = s.StopSmoothIfFramerateMoreThan;
    // Without a usable rate or refresh rate there is nothing to match: play 1:1.
    if (f <= 0 || R <= 0 || stop <= 0 || f / stop * 100 > R) {
      num = den = 1;
    } else if (s.EFrameDoubling && 2 * f > R) {
      num = den = 1;
    } else if (s.EFrameDoubling && in.frameRateChanged) {
      den = 1;
      num = 2 * f < R ? 2 : 1;
    } else {
      // low..high is the error around R the player may absorb: with ReClock, slow 5 at 60 Hz gives
      // low = −60 × 5 / 95 ≈ −3.16 and up 5 gives high = 60 × 5 / 105 ≈ 2.86; without it, ±0.0005
      // or −R/99 to R/101.
      double low, high;
      if (in.reclockInUse) {
        double slow = std::clamp<double>(in.reclockSlowDown, 0, 99);
        double up = std::max<double>(in.reclockSpeedUp, 0);
        low = -R * slow / (100 - slow);
        high = R * up / (100 + up);
      } else if (s.NoJerksWithoutReClock) {
        low = -0.0005;
        high = 0.0005;
      } else {
        low = -R / 99;
        high = R / 101;
      }
      // The narrower side of the window bounds the denominators tried, as round(R / narrowest) up
      // to 100000. Each d rounds d × R / f to a whole num and measures R − num × f / d, keeping
      // the smallest error and stopping once it lies in the window. At 23.976 fps, 60 Hz: d = 1
      // gives 3, error −11.93; d = 2 gives 5, error 0.06, inside R/101 ≈ 0.594, so num 5, den 2.
      double narrowest = std::min(-low, high);
      int64_t largest = narrowest > 0 ? std::min<int64_t>(RoundHalfEven(R / narrowest), kLargestDenominator)
                                      : kLargestDenominator;
      if (largest < 1) largest = 1;
      int64_t kept = 1;
      double keptError = 100;
      for (int64_t d = 1; d <= largest; ++d) {
        double error = R - static_cast<double>(RoundHalfEven(d * R / f)) * f / d;
        if (std::fabs(error) < std::fabs(keptError)) {
          keptError = error;
          kept = d;
        }
        if ((keptError > 0 && keptError <= high) || (keptError >= low && keptError <= 0)) break;
      }
      num = std::max<int64_t>(1, RoundHalfEven(R * kept / f));
      // MON:2 halves the refresh rate; a divider below 1 would make no sense of the ratio.
      int64_t divider = ParseIntLenient(second);
      // The divider multiplies the denominator: "MON:2" turns 5/2 into 5/4, and with no second
      // field it stays 1.
      den = kept * std::clamp<int64_t>(divider, 1, kLargestDenominator);
    }
  }
  // A ratio of zero or below (a malformed ExMulti) cannot convert anything: the video plays 1:1.
  if (num <= 0 || den <= 0 || !FitsInt32(num) || !FitsInt32(den)) {
    r.malformed = true;
    num = den = 1;
  }
  r.num = static_cast<int32_t>(num);
  r.den = static_cast<int32_t>(den);
  r.Fres = OutputFrameRate(f, r.num, r.den);
  return r;
}

OutputSize ApplyOutputSize(const std::string& exDwnResize, const ProfileChoiceInput& in,
                           const ProfileChoiceSettings& s) {
  const double W = in.CBHWidth, H = in.CBHHeight;
  OutputSize out{in.CBHWidth, in.CBHHeight};
  std::string value = Trim(exDwnResize);
  // Without a size of its own the profile keeps the cropped size.
  if (value == "NO_PARAM") return out;

  // Sizes snap to multiples of CropMultipleOf, at least 2: "w1280" on 1920×1080 gives fit(720) =
  // 720 and fit(1280) = 1280.
  const double m = static_cast<double>(std::max<int64_t>(s.CropMultipleOf, 2));
  auto fit = [m](double x) {
    double r = static_cast<double>(RoundHalfEven(x / m)) * m;
    return std::clamp(r, m, static_cast<double>(INT32_MAX) - m);  // never below one step, never overflowing
  };
  std::string kind = value;
  double n = 0;
  // The forms are "w<n>", "h<n>", "MON<n>" (percent of the monitor; out of 1 to 100 means 100),
  // "0" for no change, and anything else as a percentage.
  if (!value.empty() && (value[0] == 'w' || value[0] == 'h')) {
    kind = value.substr(0, 1);
    n = static_cast<double>(ParseIntLenient(value.substr(1)));
  } else if (StartsWith(value, "MON")) {
    kind = "MON";
    n = static_cast<double>(ParseIntLenient(value.substr(3)));
    if (n < 1 || n > 100) n = 100;
  }
  double nw = W, nh = H;
  const double monW = in.MonWidth, monH = in.MonHeight;
  const bool haveFrame = W > 0 && H > 0;
  if (kind == "0") {
    // no change
  } else if (kind == "MON") {
    if (haveFrame && monW > 0 && monH > 0) {
      // When the video's aspect is no wider than the new one the frame is fitted to the monitor's
      // height, otherwise to its width; without AllowUpsize only shrinking applies.
      if (in.ExAspect <= in.NewAspect) {
        double target = monH * n / 100;
        if (target < H || s.AllowUpsize) {
          nw = fit(W * target / H);
          nh = fit(target);
        }
      } else {
        double target = monW * n / 100;
        if (target < W || s.AllowUpsize) {
          nh = fit(H * target / W);
          nw = fit(target);
        }
      }
    }
  } else if (kind == "w") {
    if (haveFrame && n > 0 && (n < W || s.AllowUpsize)) {
      nh = fit(n * H / W);
      nw = fit(n);
    }
  } else if (kind == "h") {
    if (haveFrame && n > 0 && (n < H || s.AllowUpsize)) {
      nw = fit(n * W / H);
      nh = fit(n);
    }
  } else {
    // A percentage; text that is no positive number leaves the size alone instead of making it 0.
    double p = ParseDecimalLenient(kind);
    if (haveFrame && p > 0) {
      nw = fit(W * p / 100);
      nh = fit(H * p / 100);
    }
  }
  // A size within twice DisplayMagnetMargins of the monitor on both sides snaps to it: margins 8
  // turn 1272×1016 on a 1280×1024 monitor into 1280×1024.
  double margin = 2.0 * static_cast<double>(s.DisplayMagnetMargins);
  if (monW > 0 && monH > 0 && std::fabs(nw - monW) < margin && std::fabs(nh - monH) < margin) {
    nw = monW;
    nh = monH;
  }
  out.ResWidth = static_cast<int32_t>(nw);
  out.ResHeight = static_cast<int32_t>(nh);
  return out;
}

// ---------------------------------------------------------------------------------------------------

CurrentProfile::CurrentProfile(FileSystem& fs, std::string profilesDir)
    : fs_(fs), profilesDir_(std::move(profilesDir)) {}

// An empty name closes the file, so OwnExMulti and OwnExDwnResize then give "1" and "NO_PARAM";
// each call replaces the previous file object.
void CurrentProfile::Open(const std::string& name) {
  if (name.empty()) {
    file_.reset();
    return;
  }
  file_.reset(new IniFile(fs_, JoinPath(profilesDir_, name)));
}

// The name from the last Choose, otherwise the OptProfile kept in the media info file's main
// section.
std::string CurrentProfile::NameOrLast(const std::string& mediaInfoPath) {
  if (!name_.empty()) return name_;
  IniFile mediaInfo(fs_, mediaInfoPath);
  return mediaInfo.ReadString("main", "OptProfile", "");
}

std::string CurrentProfile::Choose(const ProfileChoiceInput& in, const ProfileChoiceSettings& s) {
  name_ = ChooseProfile(ListProfiles(fs_, profilesDir_), in, s);
  return name_;
}

RateConversion CurrentProfile::ApplyConversion(const std::string& profileName, const ProfileChoiceInput& in,
                                               const ProfileChoiceSettings& s) {
  // Opens the given name, which may differ from name_; ApplyOutputSize reopens name_ in any case.
  Open(profileName);
  return zir::ApplyConversion(OwnExMulti(), in, s);
}

OutputSize CurrentProfile::ApplyOutputSize(const ProfileChoiceInput& in, const ProfileChoiceSettings& s) {
  Open(name_);
  return zir::ApplyOutputSize(OwnExDwnResize(), in, s);
}

std::string CurrentProfile::OwnExMulti() { return file_ ? file_->ReadString("main", "ExMulti", "1") : "1"; }

std::string CurrentProfile::OwnExDwnResize() {
  return file_ ? file_->ReadString("main", "ExDwnResize", "NO_PARAM") : "NO_PARAM";
}

// Choose must run first: the size step reads the profile named by name_, which Choose sets.
ProfileChoiceResult CurrentProfile::Prepare(const ProfileChoiceInput& in, const ProfileChoiceSettings& s) {
  ProfileChoiceResult r;
  r.OptProfile = Choose(in, s);
  r.conversion = ApplyConversion(r.OptProfile, in, s);
  r.size = ApplyOutputSize(in, s);
  return r;
}

ProfileChoiceInput ChoiceInputOf(const VideoSession& session, bool reclockInUse) {
  const MediaInfo& m = session.media;
  ProfileChoiceInput in;
  in.frameRate = m.FPS;
  // The soft-telecine value is the speed factor that the target and the output rate are multiplied
  // by.
  in.speedFactor = m.softTelecine;
  in.CBHWidth = m.CBHWidth;
  in.CBHHeight = m.CBHHeight;
  in.stereoMode = m.stereoMode;
  in.ExAspect = m.ExAspect;
  in.NewAspect = m.NewAspect;
  in.MonWidth = m.MonWidth;
  in.MonHeight = m.MonHeight;
  in.MonFreqD3D = m.MonFreqD3D;
  in.reclockInUse = reclockInUse;
  return in;
}

void ApplyProfileChoice(const ProfileChoiceResult& choice, VideoSession& session) {
  MediaInfo& m = session.media;
  session.optProfile = choice.OptProfile;
  m.num = choice.conversion.num;
  m.den = choice.conversion.den;
  m.frameorder = choice.conversion.frameorder;
  m.Fres = choice.conversion.Fres;
  m.monitorRateMode = choice.conversion.monitorRateMode;
  // A size of 0 or less falls back to the cropped frame; the FPS baselines are reset to the
  // decoded rate.
  m.ResWidth = choice.size.ResWidth > 0 ? choice.size.ResWidth : m.CBHWidth;
  m.ResHeight = choice.size.ResHeight > 0 ? choice.size.ResHeight : m.CBHHeight;
  m.previousFps = m.initialFps = m.FPS;
}

}  // namespace zir
