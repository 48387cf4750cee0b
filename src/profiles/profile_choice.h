// The choice of a profile for the playing video, and what the chosen profile makes of it: the frame-rate
// conversion ratio (ExMulti) and the output frame size (ExDwnResize).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/ini_file.h"
#include "media/video_session.h"
#include "platform/filesystem.h"

namespace zir {

class SettingsFiles;
struct GlobalSettings;

// What the choice reads about the video, the monitor and the playback (ChoiceInputOf takes it from the
// video session).
struct ProfileChoiceInput {
  double frameRate = 0;        // the video's frame rate (FPS)
  double speedFactor = 1.0;    // playback speed factor: 1.0 unless playback runs faster or slower
  int32_t CBHWidth = 0;        // frame size after all edge cropping
  int32_t CBHHeight = 0;
  int32_t stereoMode = 0;      // 0 none, 1..4 stereo layouts
  double ExAspect = 0;         // video aspect
  double NewAspect = 0;        // output aspect
  int32_t MonWidth = 0;        // monitor size in source pixels
  int32_t MonHeight = 0;
  double MonFreqD3D = 0;       // monitor refresh rate, Hz
  bool reclockInUse = false;
  int32_t reclockSpeedUp = 0;  // accepted speed-up and slow-down, percent
  int32_t reclockSlowDown = 0;
  bool frameRateChanged = false;  // a frame-rate change was seen during this playback
};

// Settings of the choice. The first six come through the cascaded settings lookup, the last two are the
// global settings read at start-up.
struct ProfileChoiceSettings {
  int64_t UPFindMethodProf = 0;     // 1: smallest profile at or above the video; 0: the nearest
  int64_t FPSPriority = 0;          // 1: profiles of (nearly) the video's rate first
  bool AllowUpsize = false;         // ExDwnResize may also enlarge
  int64_t CropMultipleOf = 8;       // output sizes are multiples of this (at least 2)
  int64_t DisplayMagnetMargins = 16;
  bool NoJerksWithoutReClock = false;
  int StopSmoothIfFramerateMoreThan = 85;
  bool EFrameDoubling = false;
};
ProfileChoiceSettings ReadProfileChoiceSettings(SettingsFiles& files, const GlobalSettings& global);

// The profile rate W * H * F of a profile name.
double ProfileRate(const std::string& name);

// The best profile of `profiles` (in enumeration order) for the video; empty when none fits.
std::string ChooseProfile(const std::vector<std::string>& profiles, const ProfileChoiceInput& in,
                          const ProfileChoiceSettings& s);

// ExMulti applied to the video.
struct RateConversion {
  int32_t num = 1;
  int32_t den = 1;
  std::string frameorder;       // trimmed third field
  double Fres = 0;              // frame rate * speed factor * num / den, three decimals
  bool monitorRateMode = false; // the ratio follows the monitor (MON)
  bool malformed = false;       // a ratio of zero or below was replaced by 1:1
};
RateConversion ApplyConversion(const std::string& exMulti, const ProfileChoiceInput& in,
                               const ProfileChoiceSettings& s);
// frame rate * num / den rounded to three decimals (x 1000, nearest integer halves to even, / 1000).
double OutputFrameRate(double rate, int32_t num, int32_t den);

// ExDwnResize applied to the cropped size.
struct OutputSize {
  int32_t ResWidth = 0;
  int32_t ResHeight = 0;
};
OutputSize ApplyOutputSize(const std::string& exDwnResize, const ProfileChoiceInput& in,
                           const ProfileChoiceSettings& s);

// Everything the media parameter file and the tray hint take from the choice.
struct ProfileChoiceResult {
  std::string OptProfile;
  RateConversion conversion;
  OutputSize size;
};

// The current profile of the playback: the three steps of a playback set-up, and the profile file they
// leave open for the tray hint until the next call.
class CurrentProfile {
 public:
  CurrentProfile(FileSystem& fs, std::string profilesDir);

  const std::string& Name() const { return name_; }
  // The chosen name; before any choice, OptProfile of the media parameter file.
  std::string NameOrLast(const std::string& mediaInfoPath);

  std::string Choose(const ProfileChoiceInput& in, const ProfileChoiceSettings& s);
  RateConversion ApplyConversion(const std::string& profileName, const ProfileChoiceInput& in,
                                 const ProfileChoiceSettings& s);
  OutputSize ApplyOutputSize(const ProfileChoiceInput& in, const ProfileChoiceSettings& s);
  // Choose, apply ExMulti, apply ExDwnResize.
  ProfileChoiceResult Prepare(const ProfileChoiceInput& in, const ProfileChoiceSettings& s);
  // The open profile's own ExMulti and ExDwnResize (their defaults without a profile).
  std::string OwnExMulti();
  std::string OwnExDwnResize();

  // The open profile file (null before the first call).
  IniFile* File() { return file_.get(); }

 private:
  void Open(const std::string& name);
  FileSystem& fs_;
  std::string profilesDir_;
  std::string name_;
  std::unique_ptr<IniFile> file_;
};

// The choice as a configuration step: its input from the session, and its result into the session
// (the profile's name, ExMulti's conversion, ExDwnResize's output size, or the cropped size without one).
ProfileChoiceInput ChoiceInputOf(const VideoSession& session, bool reclockInUse);
void ApplyProfileChoice(const ProfileChoiceResult& choice, VideoSession& session);

}  // namespace zir
