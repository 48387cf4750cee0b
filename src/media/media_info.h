// The record of the playing video and its published form, Settings\MediaInfo.ini, which the interpolation
// scripts and the "play" command read. The file is always rewritten whole from the record.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "common/ini_file.h"
#include "media/crop_state.h"
#include "platform/filesystem.h"

namespace zir {

struct MediaInfo {
  std::string fileName;          // name part of the playing file, as the decoder reports it
  std::string filePath;          // its folder, without trailing backslash (a drive root keeps it)
  double FPS = 0;                // the decoder's internal frame rate
  double previousFps = 0;        // the rate in force before the last accepted change
  double fpsSum = 0;             // all rate readings since the last reset (for the average)
  int32_t fpsCount = 0;
  double softTelecine = 1.0;     // 1.0, or 0.8 / 1.2 after the soft-telecine correction
  double initialFps = 0;         // the rate the profile was chosen for
  double sarValue = 1.0;         // num / den; 1.0 when either is below 1
  double sarPerView = 1.0;       // SAR adjusted for the stereo layout
  std::string sarText;           // "64/45" as measured
  std::string reducedSarText;
  uint64_t measuredWindow = 0;   // the decoder window the crop and stereo values were worked out for
  int32_t Xish = 0, Yish = 0;    // frame size
  int32_t num = 1, den = 1;      // target rate = effective rate * num / den
  int32_t stereoMode = 0;
  int32_t viewWidth = 0, viewHeight = 0;
  bool monitorRateMode = false;
  std::string frameorder;
  double Fres = 0;
  double ExAspect = 0, NewAspect = 0;
  int32_t autoCropWidth = 0, autoCropHeight = 0;
  int32_t CBHWidth = 0, CBHHeight = 0;
  std::string CropParams;
  int32_t ResWidth = 0, ResHeight = 0;
  int32_t WithZuvadavovadWidth = 0, WithZuvadavovadHeight = 0;
  double LightsZoom = 0;
  // A lighter MVTools2 form than the profile's, chosen for this machine (0 / false: the profile's).
  int32_t MvBlockSize = 0, MvPel = 0;
  bool MvByBlock = false;
  int32_t screenWidth = 0, screenHeight = 0;
  int32_t MonWidth = 0, MonHeight = 0;
  int32_t MonFreq = 0;
  double MonFreqD3D = 0;

  // The rate everything downstream works with.
  double EffectiveFps() const { return FPS * softTelecine; }
};

// Splits the decoder's full path of the playing file into folder and name. "C:\a\b.mkv" -> "C:\a", "b.mkv";
// "D:\b.mkv" -> "D:\", "b.mkv".
void SetMediaFile(MediaInfo& m, const std::string& fullPath);

// A double as the scripts read it: "." separator, at most 15 significant digits, no trailing zeros and no
// trailing point, never an exponent. 25 -> "25", 23.976 -> "23.976", -0.5 -> "-0.5".
std::string FormatMediaDouble(double value);

// The whole file text (UTF-8; the writer converts it to the ANSI code page): lines joined by CR LF, none
// after the last. The file's name and folder are written in their text-file form (common/outside_text.h):
// whatever the decoder reported, they stay on their line and keep characters the code page lacks.
std::string MediaInfoText(const MediaInfo& m, const std::string& autoCrop, const std::string& optProfile);

// Publishes the record. An automatic crop still being measured is dropped first (in the caller's state too),
// so the scripts never read half a result. A file that cannot be replaced keeps its old content; nothing
// is reported. False, and nothing written, when a text value (crop, frame order, profile name) holds a
// line break or another control character.
bool WriteMediaInfoFile(FileSystem& fs, const std::string& path, const MediaInfo& m, AutoCropState& autoCrop,
                        const std::string& optProfile);

// Reads keys back from the published file (the handle is opened once and kept).
class MediaInfoReader {
 public:
  MediaInfoReader(FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
  // `current` when it is not empty, else OptProfile of the file (empty when missing).
  std::string ProfileName(const std::string& current);
  std::string Key(const std::string& key);  // [main] key as text, empty when missing
 private:
  IniFile& File();
  FileSystem& fs_;
  std::string path_;
  std::unique_ptr<IniFile> file_;
};

}  // namespace zir
