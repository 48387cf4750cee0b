#include "ui/osd.h"

#include <algorithm>
#include <cmath>

#include "app/settings.h"
#include "app/settings_catalogue.h"
#include "common/codepage.h"
#include "common/text.h"
#include "common/decoder_vocabulary.h"

namespace zir {

namespace {

constexpr char kHighlightOpen[] = "<font color=#FF9900>";
constexpr char kFontClose[] = "</font>";
constexpr double kFallbackFrameRate = 25;

const char* ColourPrefix(OsdKind kind) {
  switch (kind) {
    case OsdKind::Running: return "<font color=#00FF00>";
    case OsdKind::Preparing: return "<font color=#C0C0C0>";
    case OsdKind::Error: return "<font color=#FF0000>";
    case OsdKind::Plain: break;
  }
  return "";
}

// Halves to even; values from a corrupt setting or picture (not a number, beyond any screen) are held
// within int range instead of overflowing.
int Round(double v) {
  if (std::isnan(v)) return 0;
  constexpr double kLimit = 1e9;
  if (v > kLimit) v = kLimit;
  if (v < -kLimit) v = -kLimit;
  return static_cast<int>(RoundHalfEven(v));
}

}  // namespace

OsdSettings ReadOsdSettings(SettingsFiles& files, const GlobalSettings& global) {
  OsdSettings s;
  s.showOsd = ReadBool(files, setting::ShowOSD);
  s.fontScale = ReadDecimal(files, setting::OSDFontScale);
  // A day at most: the frame count it becomes must stay within range.
  s.delaySec = static_cast<int>(std::clamp<int64_t>(ReadInt(files, setting::OSDDelaySec), 0, 86400));
  s.top = global.osdTop;
  s.left = global.osdLeft;
  return s;
}

OsdFont ComputeOsdFont(int pictureWidth, double pixelAspect, double fontScale, int stereoMode) {
  OsdFont f;
  f.size = Round(pictureWidth * pixelAspect * fontScale / 1000 * 100 / 1.25);
  if (f.size < 65) f.size = 65;
  if (stereoMode == 3) {
    // Half side by side: each view is stretched to twice its width on screen, so the text is drawn at half
    // width and twice the size.
    f.param1532 = 50;
    f.size *= 2;
  } else if (stereoMode == 4) {
    f.param1532 = 200;
    f.size = Round(f.size / 2.0);
  }
  f.param1503 = Round(f.size / 3.6);
  return f;
}

std::string OsdTitle() { return "<font color=#FF9900><b>ZIR: </b></font>"; }

std::string OsdBody(const std::string& text, OsdKind kind, const std::string (&highlight)[3]) {
  std::string marked = text;
  for (const std::string& word : highlight) {
    // A word translated to nothing (or to a blank) would wrap whatever blank comes first.
    if (Trim(word).empty()) continue;
    size_t at = marked.find(word);
    if (at == std::string::npos) continue;
    marked = marked.substr(0, at) + kHighlightOpen + word + kFontClose + marked.substr(at + word.size());
  }
  return ColourPrefix(kind) + marked + kFontClose;
}

int OsdTop(int settingTop, int pictureHeight, int fontSize) {
  if (settingTop >= 1) return settingTop;
  int y = pictureHeight - Round(fontSize / 1.1);
  return y < 0 ? 10 : y;
}

int OsdFrames(int delaySec, double frameRate) {
  if (!(frameRate > 0) || !std::isfinite(frameRate)) frameRate = kFallbackFrameRate;
  double ms = static_cast<double>(delaySec) * 1000;
  return Round(ms * frameRate / 1000);
}

std::string EncodeOsdText(const std::string& title, const std::string& body, bool text8Bit) {
  // A decoder that takes UTF-16 sees one text: title, the separator U+25BA, a blank and the body.
  return EncodeRemoteText(text8Bit ? title + body : title + "\u25BA " + body, text8Bit);
}

Osd::Osd(OsdLink& link, OsdSource& source, const Translator& tr) : link_(link), source_(source), tr_(tr) {}

int Osd::UpdateFont() {
  OsdPicture pic = source_.Picture();
  OsdSettings set = source_.Settings();
  OsdFont f = ComputeOsdFont(pic.width, pic.pixelAspect, set.fontScale, pic.stereoMode);
  fontSize_ = f.size;
  if (link_.Alive()) {
    link_.SetParam(1532, f.param1532);
    link_.SetParam(3412, f.param3412);
    link_.SetParam(1503, f.param1503);
  }
  return fontSize_;
}

bool Osd::Show(const std::string& text, OsdKind kind) {
  bool forced = force_;
  force_ = false;
  if (text.empty()) return false;
  OsdSettings set = source_.Settings();
  if (!set.showOsd && !forced) return false;
  if (!link_.Alive()) return false;

  UpdateFont();
  OsdPicture pic = source_.Picture();
  const std::string highlight[3] = {tr_.Tr("Деинтерлейс Вкл."), tr_.Tr("Подсветка краев"),
                                    tr_.Tr("Пропустить каждый второй кадр")};
  std::string bytes = EncodeOsdText(OsdTitle(), OsdBody(text, kind, highlight), pic.text8Bit);
  int x = set.left;
  int y = OsdTop(set.top, pic.height, fontSize_);
  int frames = OsdFrames(set.delaySec, pic.frameRate);
  link_.ShowText(x, y, frames, bytes);
  // Stereo video shows the message in both views.
  if (pic.stereoMode == 1 || pic.stereoMode == 3)
    link_.ShowText(x + pic.width, y, frames, bytes);
  else if (pic.stereoMode == 2 || pic.stereoMode == 4)
    link_.ShowText(x, y + pic.height, frames, bytes);
  return true;
}

void Osd::Hide() {
  if (link_.Alive()) link_.ClearText();
}

OsdPicture OsdPictureOf(const VideoSession& session, bool filterOn, bool text8Bit) {
  const MediaInfo& m = session.media;
  OsdPicture p;
  p.text8Bit = text8Bit;
  p.width = filterOn && m.WithZuvadavovadWidth > 0 ? m.WithZuvadavovadWidth : m.Xish;
  p.height = filterOn && m.WithZuvadavovadHeight > 0 ? m.WithZuvadavovadHeight : m.Yish;
  p.pixelAspect = m.sarValue > 0 ? m.sarValue : 1.0;
  p.stereoMode = m.stereoMode;
  p.frameRate = filterOn && m.Fres > 0 ? m.Fres : m.EffectiveFps();
  return p;
}

}  // namespace zir
