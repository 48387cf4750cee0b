// One video for the generator and the real engine: the media parameters the manager would publish, the
// profile, and the synthetic source that stands in for the decoder. GenerateFor runs the generator's
// portable rules over an in-memory settings root; RunInEngine runs a script and follows the moving object
// through every output frame.
#pragma once
#include <string>
#include <vector>

#include "scriptgen/script_gen.h"
#include "tests/engine/avs_runner.h"
#include "tests/engine/synthetic_scene.h"

namespace zir::enginetest {

struct VideoCase {
  std::string name;
  int width = 352, height = 288;
  std::string fps = "25";             // as MediaInfo.ini holds it: 23.976, 29.97, 59.94 are the NTSC rates
  int num = 2, den = 1;
  int cropLeft = 0, cropTop = 0, cropRight = 0, cropBottom = 0;
  int resWidth = 0, resHeight = 0;    // 0: the cropped size
  int litWidth = 0, litHeight = 0;    // 0: no lit margins
  bool dropEven = false;
  std::string profile;                // the profile file's bytes
  std::string expectEngine;           // a part of the script's header line ("MBlockFps", "1:1"); empty: any
  int sourceFrames = 8;               // at most; fewer when the object would leave the picture
  bool avsPlus = false;
  int processors = 2;
  std::string settingsIni;            // Settings\settings.ini, when the case needs one
  double positionTolerance = 3;       // pixels between where the object is and where its motion puts it
  bool followObject = true;           // false: a frame too small to follow the object in
  int expectW = 0, expectH = 0;       // the output size, when rounding makes it differ from the request
  std::string mediaLines;             // more MediaInfo.ini lines (key=value, CR LF between), before the last
};

// Where the picture goes: cropped, resized, then framed by the lit margins (in about even halves).
struct Geometry {
  int cropW = 0, cropH = 0, resW = 0, resH = 0, outW = 0, outH = 0;
  double borderLeft = 0, borderTop = 0;
};
Geometry GeometryOf(const VideoCase& v);

// The source rate of the text, exactly: 23.976 -> 24000/1001.
void SourceRate(const std::string& fps, unsigned& num, unsigned& den);
// The synthetic source for the case: object and motion in proportion to the picture, inside the crop.
SceneSpec SceneFor(const VideoCase& v);

gen::RunResult GenerateFor(const VideoCase& v);

struct FrameCheck {
  int n = 0;
  double sourceTime = 0;              // in source frames
  Point expected;
  ObjectSighting seen;
  double expectedArea = 0;
  bool positionOk = false, whole = false;
};

struct EngineRun {
  std::string error;                  // the engine's message, when it failed
  ClipInfo info;
  int clipFrames = 0;                 // frames entering the interpolation
  std::vector<FrameCheck> frames;     // the output frames that lie inside the source's time
  std::string Report() const;
};

// Runs `script` with ffdShow_source() giving the case's synthetic video; checks every output frame up to
// the last source frame, expecting the interpolation ratio (after DropEven) of the case.
EngineRun RunInEngine(const VideoCase& v, const std::string& script);

}  // namespace zir::enginetest
