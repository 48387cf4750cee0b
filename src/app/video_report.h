// Logs\debuginfo.txt: the report of the last processed video, rewritten whole whenever a video has been
// configured or reconfigured.
#pragma once
#include <string>

#include "common/translate.h"
#include "platform/filesystem.h"

namespace zir {

struct FrameSize {
  int width = 0, height = 0;
  bool operator==(const FrameSize& o) const { return width == o.width && height == o.height; }
  bool operator!=(const FrameSize& o) const { return !(*this == o); }
};

// What the report shows; each optional size is shown only when its stage changed the size before it.
struct VideoReport {
  std::string fileName;
  FrameSize source;                 // ffdshow's frame size
  double ffdshowFps = 0;            // ffdshow's frame rate
  double softTelecine = 1.0;        // 1.0, 0.8 or 1.2
  bool stereo = false;
  FrameSize perView;                // per 3D view, for stereo video
  FrameSize afterAutoCrop, afterCrop, afterDownsize, afterZuvadavovad;
  FrameSize screen;
  double refreshHz = 0;
  FrameSize afterAspect;             // the screen in the video's pixels (`MonWidth` x `MonHeight`)
  double sar = 1.0;                  // the sample aspect of one view
  int num = 1, den = 1;
  double resultFps = 0;
  std::string lighterWork;          // why the video plays lighter than its profile (empty: it does not)
  std::string profileName;
  std::string profileText;          // the profile's configuration text
};

// The report's text (UTF-8, CR LF after every line).
std::string FormatVideoReport(const VideoReport& r, const Translator& tr);
// Deletes and writes <logsDir>debuginfo.txt in the ANSI code page. False when it could not be written.
bool WriteVideoReport(FileSystem& fs, const std::string& logsDir, const VideoReport& r, const Translator& tr);

}  // namespace zir
