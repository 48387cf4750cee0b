/*
 * Does the VideoSession work that goes beyond holding data: the whole-frame fallback, the rate
 * line, publishing through WriteMediaInfoFile, and copying sizes into a VideoReport.
 */
#include "media/video_session.h"

#include "common/text.h"

namespace zir {

// Every later stage takes the source size, so the report shows no change at those stages.
void VideoSession::UseWholeFrame() {
  media.viewWidth = media.autoCropWidth = media.CBHWidth = media.Xish;
  media.viewHeight = media.autoCropHeight = media.CBHHeight = media.Yish;
}

std::string VideoSession::ConversionText() const {
  const MediaInfo& m = media;
  // The measured average is used when any rates were counted, else the decoder's FPS; each rate is
  // rounded to 3 decimals, e.g. 23.976 with softTelecine 1 gives 23.976 * (5 : 2) = 59.94 fps.
  const double measured = m.fpsCount > 0 ? m.fpsSum / m.fpsCount : m.FPS;
  const double input = RoundTo(measured * m.softTelecine, 3);
  const double output = RoundTo(input * m.num / m.den, 3);
  return FormatMediaDouble(input) + " * (" + std::to_string(m.num) + " : " + std::to_string(m.den) +
         ") = " + FormatMediaDouble(output) + " fps";
}

bool PublishMediaInfo(FileSystem& fs, const std::string& path, VideoSession& session) {
  // session.autoCrop goes by reference, so a crop still measuring is reset in the session itself.
  return WriteMediaInfoFile(fs, path, session.media, session.autoCrop, session.optProfile);
}

VideoReport VideoReportOf(const VideoSession& session) {
  const MediaInfo& m = session.media;
  VideoReport r;
  r.fileName = m.fileName;
  r.source = {m.Xish, m.Yish};
  r.ffdshowFps = m.FPS;
  r.softTelecine = m.softTelecine;
  r.stereo = m.stereoMode != 0;
  r.perView = {m.viewWidth, m.viewHeight};
  r.afterAutoCrop = {m.autoCropWidth, m.autoCropHeight};
  r.afterCrop = {m.CBHWidth, m.CBHHeight};
  r.afterDownsize = {m.ResWidth, m.ResHeight};
  r.afterZuvadavovad = {m.WithZuvadavovadWidth, m.WithZuvadavovadHeight};
  // The screen and the refresh rate fall back to the monitor values when zero or less.
  r.screen = {m.screenWidth > 0 ? m.screenWidth : m.MonWidth, m.screenHeight > 0 ? m.screenHeight : m.MonHeight};
  r.refreshHz = m.MonFreqD3D > 0 ? m.MonFreqD3D : m.MonFreq;
  r.afterAspect = {m.MonWidth, m.MonHeight};
  r.sar = m.sarPerView;
  r.num = m.num;
  r.den = m.den;
  r.resultFps = m.Fres;
  r.profileName = session.optProfile;
  r.lighterWork = session.lightWorkReason;
  return r;
}

}  // namespace zir
