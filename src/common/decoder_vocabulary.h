// The decoder's vocabulary: ffdshow's remote-message request codes, the parameter identifiers the manager
// reads and writes, the copy-data records, the text encoding of both directions, and the re-open trick.
// Every subsystem that talks to the decoder names these from here, so each number has one name.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/pumped_wait.h"

namespace zir {

constexpr const char kRemoteWindowClass[] = "ffdshow_remote_class";
constexpr const char kRemoteMessageName[] = "ffdshow_remote_message";

// Request codes (wParam of the remote message).
namespace ffcode {
constexpr int kSelect = 0, kSet = 1, kGet = 3, kState = 6, kPosition = 8, kSeek = 13, kGrab = 18, kOsdX = 19,
              kOsdY = 20, kFps = 24, kOsdShow = 27, kOsdFrames = 28, kOsdClear = 29;
constexpr int kPlaying = 2;  // the reply of kState while the video plays
}  // namespace ffcode

// Copy-data records and the source-file-name message.
constexpr uint64_t kCopyPutText = 9, kCopyGetText = 13, kCopyShowText = 19;
constexpr uint32_t kMsgSourceFileName = 22;
constexpr uint32_t kGetTextBufferBytes = 1024;

// Parameter identifiers.
namespace ffparam {
constexpr int kDecoderKind = 7;
constexpr int kFrameCounter = 14;     // advances while the video plays
constexpr int kAvsOn = 1251;          // the AviSynth filter switch
constexpr int kAvsOrder = 1252;       // the AviSynth filter's place in the chain
constexpr int kAvsScript = 1254;      // the script text the AviSynth filter runs
constexpr int kDeinterlace = 1401;
constexpr int kVideoDelay = 1801;
constexpr int kSubtitles = 801;      // the subtitle filter switch
constexpr int kDuration = 38;        // the video's length in seconds
constexpr int kGrabOrder = 2002, kAfterAvsOrder1 = 3528, kAfterAvsOrder2 = 815;
constexpr int kVideoDecoder = 513;    // kDecoderKind of a video decoder

// The on-screen display. Measuring has it dump the video's values into a file: while kOsdOn is 1, each
// rising edge of kOsdSave writes the items kOsdFormat lists (their ids, blank-separated) into kOsdSaveFile.
// kOsdFontSize is the display's text size, which the messages set as well.
constexpr int kOsdOn = 1501;
constexpr int kOsdFontSize = 1503;
constexpr int kOsdSave = 1546;
constexpr int kOsdSaveFile = 1547;
constexpr int kOsdFormat = 3530;
// Display options the dump is made with. The decoder gives them their meaning; the manager writes the
// values measuring needs and puts the first two back afterwards.
constexpr int kOsdOption1533 = 1533, kOsdOption1534 = 1534, kOsdOption3491 = 3491, kOsdOption3531 = 3531;
// The items of the dump: "1280x720", "23.976", "SAR: 64/45".
constexpr int kOsdItemInputSize = 1521, kOsdItemInputFps = 1541, kOsdItemInputSar = 1551;

// The frame grab (request code ffcode::kGrab): while kGrabNow and kGrabArm are on, the next frame goes as
// a bitmap into kGrabFolder, in a file whose name starts with kGrabPrefix.
constexpr int kGrabNow = 2013, kGrabArm = 2008;
constexpr int kGrabFolder = 2004, kGrabPrefix = 2005;
// Grab options the decoder gives their meaning; the manager writes the values a grab needs.
constexpr int kGrabOption2001 = 2001, kGrabOption2006 = 2006, kGrabOption2007 = 2007, kGrabOption2009 = 2009,
              kGrabOption2012 = 2012;
}  // namespace ffparam

// The script that gives the decoder its plain source back.
constexpr const char kPlainSource[] = "ffdShow_source()";

// The decoder's remote parameters as the subsystems use them (the player link implements them).
class DecoderParams {
 public:
  virtual ~DecoderParams() = default;
  virtual bool Alive() = 0;
  virtual int64_t GetParam(int id) = 0;
  virtual void SetParam(int id, int64_t value) = 0;
  // Text parameter (UTF-8 here); the link applies the encoding the probe chose.
  virtual void PutParamText(int id, const std::string& text) = 0;
  virtual int64_t Position() = 0;        // current playback position, whole seconds
  virtual void Seek(int64_t seconds) = 0;
};

struct RemoteParam {
  int id;
  int64_t value;
  bool operator==(const RemoteParam& o) const { return id == o.id && value == o.value; }
};

// The re-open trick: the plain source as the script, a seek one second back, `wait` 100 ms, and a seek
// to where the video was, so that ffdshow rebuilds its AviSynth chain without smoothing.
void ReopenWithPlainSource(DecoderParams& decoder, PumpedWaiter& wait);

// The copy-data bytes for a text parameter or an on-screen text, terminators included (cbData is the
// size). ffdshow's Unicode builds take UTF-16 little-endian ending in a two-byte zero; builds that take
// 8-bit text get the ANSI code page bytes and one zero byte.
std::string EncodeRemoteText(const std::string& utf8, bool eightBit);

// A WM_COPYDATA answer: a UTF-16 text that ends at its first zero unit or at cbData, whichever comes first
// (an odd last byte is dropped). Null data gives "".
std::string DecodeReplyText(const void* data, size_t cbData);

}  // namespace zir
