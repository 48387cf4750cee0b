// On-screen messages: short texts about the manager's state drawn into the video by the decoder's own
// on-screen display. The manager only formats the text (markup, colour by kind, highlighted words), sizes
// the font to the picture, places it near the bottom and hands it to the decoder's remote interface.
#pragma once
#include <cstdint>
#include <string>

#include "common/translate.h"
#include "media/video_session.h"

namespace zir {

class SettingsFiles;
struct GlobalSettings;

// The kind of a message chooses the colour of its body.
enum class OsdKind : uint8_t {
  Plain = 0,      // the decoder's default colour: toggles, information
  Running = 1,    // green: smoothing is running
  Preparing = 2,  // silver: smoothing is being prepared
  Error = 3,      // red: errors
};

// Where the picture is and what it is, at the moment a message is shown.
struct OsdPicture {
  // The picture area the text is placed in: with the AviSynth filter on, the output size including the
  // edge lighting; with it off, the decoder's picture size; when measuring from the decoder's display dump,
  // the size read from the dump. For stereo layouts this is the size of one view.
  int width = 0;
  int height = 0;
  double pixelAspect = 1.0;  // unknown: 1.0
  int stereoMode = 0;        // 0 mono, 1 side by side, 2 over-under, 3 half side by side, 4 half over-under
  double frameRate = 0;      // the output frame rate with the AviSynth filter on, else the video's
  bool text8Bit = false;     // the decoder takes 8-bit text rather than UTF-16 (found by the encoding probe)
};

// The picture of the session: with the AviSynth filter on, the output with its edge lighting and the
// output rate; with it off, the decoder's own frame and rate.
OsdPicture OsdPictureOf(const VideoSession& session, bool filterOn, bool text8Bit);

struct OsdSettings {
  bool showOsd = true;     // ShowOSD, ZIRMgr.ini
  double fontScale = 1;    // OSDFontScale, cascaded
  int delaySec = 4;        // OSDDelaySec
  int top = 0;             // OSDTop; below 1: automatic placement near the bottom
  int left = 10;           // OSDLeft
};
// ShowOSD from ZIRMgr.ini, OSDFontScale and OSDDelaySec through the cascade, now; the place as read at
// start-up.
OsdSettings ReadOsdSettings(SettingsFiles& files, const GlobalSettings& global);

// What the on-screen display needs from the decoder's remote interface.
class OsdLink {
 public:
  virtual ~OsdLink() = default;
  // A decoder window is connected and answers (the remote liveness check).
  virtual bool Alive() = 0;
  // Remote parameter write (select the identifier, then store the value).
  virtual void SetParam(int id, int value) = 0;
  // Remote codes 19 (x), 20 (y), 28 (duration in frames), 27 with 1, then the copy-data record 19 carrying
  // `bytes` as they are (cbData = bytes.size()): already encoded, terminators included (EncodeOsdText).
  virtual void ShowText(int x, int y, int frames, const std::string& bytes) = 0;
  // Remote code 29: removes the text shown.
  virtual void ClearText() = 0;
};

// The font rule: the size and the three parameters that carry it.
struct OsdFont {
  int size = 0;         // also the basis of the automatic vertical position
  int param1532 = 100;  // horizontal scale: 50 for half side by side, 200 for half over-under
  int param3412 = 100;
  int param1503 = 0;    // round(size / 3.6)
};
OsdFont ComputeOsdFont(int pictureWidth, double pixelAspect, double fontScale, int stereoMode);

// "<font color=#FF9900><b>ZIR: </b></font>"
std::string OsdTitle();
// The kind's colour prefix (none for Plain) + text + "</font>", the first occurrence of each of the
// `highlight` words wrapped in the title colour. The words are given already translated.
std::string OsdBody(const std::string& text, OsdKind kind, const std::string (&highlight)[3]);
// OSDTop when it is 1 or more; otherwise height - round(size / 1.1); a negative result becomes 10.
int OsdTop(int settingTop, int pictureHeight, int fontSize);
// The display time in frames: round(delaySec * 1000 * frameRate / 1000). An unknown frame rate counts
// as 25 frames a second, so a message never gets a zero duration.
int OsdFrames(int delaySec, double frameRate);
// The copy-data bytes of a message, terminators included. 8-bit: title + body in the ANSI code page and a
// zero byte. Otherwise UTF-16LE: the title without its terminator, U+25BA, a blank and the body, then a
// two-byte zero.
std::string EncodeOsdText(const std::string& title, const std::string& body, bool text8Bit);

// Supplies the settings and the picture state at the moment a message is shown; the playback watcher
// implements it from the settings files and the media record.
class OsdSource {
 public:
  virtual ~OsdSource() = default;
  virtual OsdSettings Settings() = 0;
  virtual OsdPicture Picture() = 0;
};

class Osd {
 public:
  Osd(OsdLink& link, OsdSource& source, const Translator& tr);

  // Shows `text` (already in the language shown to the user) over the video. Nothing happens for an empty
  // text, without a connected decoder, or with ShowOSD off unless ForceNext was called just before. Every
  // call clears the force flag. True when the text went out.
  bool Show(const std::string& text, OsdKind kind);
  // Lets the next Show through even with ShowOSD off: the confirmation "OSD Выкл." must still appear.
  void ForceNext() { force_ = true; }
  // Recomputes the font size for the current picture and sends its parameters (before every message and
  // whenever the picture size changes). Returns the size.
  int UpdateFont();
  int FontSize() const { return fontSize_; }
  // Removes the text on screen (when the manager closes).
  void Hide();

 private:
  OsdLink& link_;
  OsdSource& source_;
  const Translator& tr_;
  bool force_ = false;
  int fontSize_ = 0;
};

}  // namespace zir
