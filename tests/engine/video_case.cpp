/*
 * Builds one video case's expected picture and checks the real engine against it. GeometryOf
 * derives the crop, resize and margin sizes, and SceneFor sizes the synthetic object and its
 * motion to fit inside the crop. GenerateFor writes an in-memory settings root (MediaInfo.ini,
 * plus settings.ini, ZIRMgr.ini and the profile when the case has them) and runs the generator's
 * play request over it. RunInEngine loads MVTools, feeds the same scene as the source and runs the
 * script. For each output frame it maps the object's centre at that frame's source time through
 * crop, scale and border, then compares the result with what FindObject sees; Report prints those
 * checks as a table.
 */
#include "tests/engine/video_case.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "common/text.h"
#include "platform/memory_filesystem.h"

namespace zir::enginetest {

namespace {

// The settings root the request names; every file GenerateFor adds lives under it.
const std::string kRoot = "C:\\Users\\u\\AppData\\Roaming\\ZIR 3.1\\";
const std::string kProgram = "C:\\Program Files\\ZIR\\";
const std::string kProfileName = "engine-test";

// Rounds v down to a multiple of step when v is not negative, e.g. EvenDown(37, 4) = 36; integer
// division truncates toward zero, so EvenDown(-3, 2) = -2.
int EvenDown(int v, int step) { return v / step * step; }

}  // namespace

Geometry GeometryOf(const VideoCase& v) {
  Geometry g;
  // The picture left after cropping, e.g. 352 - 8 - 8 = 336.
  g.cropW = v.width - v.cropLeft - v.cropRight;
  g.cropH = v.height - v.cropTop - v.cropBottom;
  // A resize of 0 keeps the cropped size.
  g.resW = v.resWidth ? v.resWidth : g.cropW;
  g.resH = v.resHeight ? v.resHeight : g.cropH;
  // A lit size below the picture, including 0, leaves no margin on that axis.
  g.outW = std::max(g.resW, v.litWidth);
  g.outH = std::max(g.resH, v.litHeight);
  // The margins surround the picture in about even halves.
  g.borderLeft = (g.outW - g.resW) / 2.0;
  // The halving is in floating point, so an odd margin total gives a half pixel: outH 291 with
  // resH 288 gives borderTop 1.5.
  g.borderTop = (g.outH - g.resH) / 2.0;
  return g;
}

void SourceRate(const std::string& fps, unsigned& num, unsigned& den) {
  // The three NTSC texts map to exact /1001 rates. Any other text is read as a decimal rounded to
  // thousandths, so "25" gives 25000/1000. std::stod throws std::invalid_argument on text that
  // does not start with a number.
  if (fps == "23.976") num = 24000, den = 1001;
  else if (fps == "29.97") num = 30000, den = 1001;
  else if (fps == "59.94") num = 60000, den = 1001;
  else num = static_cast<unsigned>(std::lround(std::stod(fps) * 1000)), den = 1000;
  // Reduces the fraction: 25000/1000 becomes 25/1, while 24000/1001 stays as it is.
  const unsigned g = std::gcd(num, den);
  num /= g;
  den /= g;
}

SceneSpec SceneFor(const VideoCase& v) {
  const Geometry g = GeometryOf(v);
  SceneSpec s;
  s.width = v.width;
  s.height = v.height;
  SourceRate(v.fps, s.fpsNum, s.fpsDen);
  // A tenth of the crop width, but no wider than a 16:9 picture of the crop height, rounded down
  // to a multiple of 4 and clamped to 32..96. For 352x288 uncropped, min(352, 512) / 10 = 35,
  // which rounds to 32; for 1920x1080, 192 is clamped to 96.
  s.objectW = s.objectH = std::clamp(EvenDown(std::min(g.cropW, g.cropH * 16 / 9) / 10, 4), 32, 96);
  // About a quarter of the object per frame the interpolation sees (every second one with DropEven), and
  // at most half a large block: far enough for a blend to show, near enough for the motion search.
  const int step = v.dropEven && v.num != v.den ? 2 : 1;
  // With objectW 32 and step 1, vx = 8 and vy = EvenDown(2, 2) = 2. With step 2, vx = 4, and vy
  // falls to 0 and is raised back to 2.
  s.vx = std::max(2, EvenDown(std::min(s.objectW / 4, 16) / step, 2));
  s.vy = std::max(2, EvenDown(std::min(s.objectW / 12, 8) / step, 2));
  const int margin = 16;
  // The object starts 16 pixels inside the crop's top-left corner, on even coordinates as
  // SceneSpec requires.
  s.x0 = EvenDown(v.cropLeft + margin, 2);
  s.y0 = EvenDown(v.cropTop + margin, 2);
  // The number of whole steps before the object comes within the margin of the crop's far edge:
  // 352 wide, uncropped, objectW 32 and vx 8 give (352 - 16 - 32 - 16) / 8 = 36.
  const int roomX = (v.width - v.cropRight - margin - s.objectW - s.x0) / s.vx;
  const int roomY = (v.height - v.cropBottom - margin - s.objectH - s.y0) / s.vy;
  // The case's frame count, cut to the room on both axes, but never below two frames.
  s.frames = std::max(2, std::min({v.sourceFrames, roomX + 1, roomY + 1}));
  return s;
}

gen::RunResult GenerateFor(const VideoCase& v) {
  MemoryFileSystem fs;
  fs.AddDir(kRoot + "Settings");
  fs.AddDir(kRoot + "Profiles");
  fs.AddDir(kRoot + "AVS");
  fs.AddDir(kProgram + "Plugins");
  const Geometry g = GeometryOf(v);
  // MediaInfo.ini as the manager would write it. A lit size of 0 is written as the resized size,
  // and the case's extra lines go in before LightsZoom, which always stays last.
  const std::string media =
      "[main]\r\nFileName=clip.mkv\r\nFilePath=C:\\Videos\r\nXish=" + std::to_string(v.width) +
      "\r\nYish=" + std::to_string(v.height) + "\r\nCropParams=" + std::to_string(v.cropLeft) + ":" +
      std::to_string(v.cropTop) + ":" + std::to_string(v.cropRight) + ":" + std::to_string(v.cropBottom) +
      "\r\nCBHWidth=" + std::to_string(g.cropW) + "\r\nCBHHeight=" + std::to_string(g.cropH) +
      "\r\nResWidth=" + std::to_string(g.resW) + "\r\nResHeight=" + std::to_string(g.resH) +
      "\r\nWithZuvadavovadWidth=" + std::to_string(v.litWidth ? v.litWidth : g.resW) +
      "\r\nWithZuvadavovadHeight=" + std::to_string(v.litHeight ? v.litHeight : g.resH) + "\r\nFPS=" + v.fps +
      "\r\nnum=" + std::to_string(v.num) + "\r\nden=" + std::to_string(v.den) + "\r\nOptProfile=" + kProfileName +
      (v.mediaLines.empty() ? "" : "\r\n" + v.mediaLines) + "\r\nLightsZoom=0\r\n";
  fs.AddFile(kRoot + "Settings\\MediaInfo.ini", media);
  if (!v.settingsIni.empty()) fs.AddFile(kRoot + "Settings\\settings.ini", v.settingsIni);
  // DropEven reaches the generator only through ZIRMgr.ini, so the file is written only when the
  // case asks for it.
  if (v.dropEven) fs.AddFile(kRoot + "Settings\\ZIRMgr.ini", "[main]\r\nDropEven=1\r\n");
  if (!v.profile.empty()) fs.AddFile(kRoot + "Profiles\\" + kProfileName, v.profile);
  gen::Request r;
  r.command = "play";
  r.settingsRoot = kRoot;
  r.avsPlus = v.avsPlus;
  return gen::Generate(fs, r, kProgram, v.processors);
}

EngineRun RunInEngine(const VideoCase& v, const std::string& script) {
  EngineRun run;
  Runner engine;
  if (!engine.ok() || !engine.LoadPlugin(MvToolsPath())) {
    run.error = "engine: " + engine.error();
    return run;
  }
  const SceneSpec shape = SceneFor(v);
  // The source gets the same SceneSpec that the expectations below are computed from.
  if (!engine.ProvideSource(shape) || !engine.Run(script)) {
    run.error = engine.error();
    return run;
  }
  run.info = engine.Info();
  const Geometry g = GeometryOf(v);
  // The ratio the interpolation works at: dropping every even frame halves the source, so it doubles.
  const bool interpolating = v.num != v.den;
  const bool dropping = interpolating && v.dropEven;
  // rn/rd is output frames per clip frame. For num 5, den 2 with dropping this gives 10/2, so
  // output frame n lies at clip time n * 2 / 10.
  const int64_t rn = static_cast<int64_t>(v.num) * (dropping ? 2 : 1), rd = v.den;
  // Dropping halves the clip, rounding down: 12 source frames give 6.
  run.clipFrames = dropping ? shape.frames / 2 : shape.frames;
  const double sx = static_cast<double>(g.resW) / g.cropW, sy = static_cast<double>(g.resH) / g.cropH;
  const double expectedArea = shape.objectW * sx * shape.objectH * sy;
  for (int n = 0; n < run.info.frames; ++n) {
    const double clipTime = static_cast<double>(n) * rd / rn;
    // Frames past the last clip frame have no motion to compare against. The 1e-9 keeps a frame
    // that lands exactly on the last one despite rounding.
    if (clipTime > run.clipFrames - 1 + 1e-9) break;
    Frame f = engine.GetFrame(n);
    if (!f) {
      run.error = engine.error();
      return run;
    }
    FrameCheck c;
    c.n = n;
    // With dropping, clip frame k is source frame 2k + 1, so clip time 1.5 maps to source time 4.
    c.sourceTime = dropping ? clipTime * 2 + 1 : clipTime;
    const Point centre = ObjectCentreAt(shape, c.sourceTime);
    // The source centre minus the crop, times the scale, plus the margin: x 40 with cropLeft 8, sx
    // 1 and borderLeft 2.5 gives 34.5.
    c.expected = {(centre.x - v.cropLeft) * sx + g.borderLeft, (centre.y - v.cropTop) * sy + g.borderTop};
    c.seen = FindObject(f.Plane(PlaneId::U), run.info.width, run.info.height);
    c.expectedArea = expectedArea;
    c.positionOk = c.seen.found && std::hypot(c.seen.cx - c.expected.x, c.seen.cy - c.expected.y) < v.positionTolerance;
    // One whole object must cover 80% to 125% of the expected area, with less than 30% at half
    // chroma, where a blend would show its two half-bright copies.
    c.whole = c.seen.area > 0.8 * expectedArea && c.seen.area < 1.25 * expectedArea &&
              c.seen.halfArea < 0.3 * expectedArea;
    run.frames.push_back(c);
  }
  return run;
}

std::string EngineRun::Report() const {
  std::string s = "output " + std::to_string(info.width) + "x" + std::to_string(info.height) + " @ " +
                  std::to_string(info.fpsNum) + "/" + std::to_string(info.fpsDen) + ", " +
                  std::to_string(info.frames) + " frames\n  frame  source t   expected (x, y)    seen (x, y)    area  half\n";
  char line[160];
  for (const auto& f : frames) {
    // Area and half area are printed as percentages of the expected area, and a row that fails
    // either check is marked with an arrow. snprintf cuts a row at 159 characters.
    std::snprintf(line, sizeof line, "  %5d  %8.3f  %7.1f %7.1f  %7.1f %7.1f  %4.0f%% %4.0f%%%s\n", f.n, f.sourceTime,
                  f.expected.x, f.expected.y, f.seen.cx, f.seen.cy, 100 * f.seen.area / f.expectedArea,
                  100 * f.seen.halfArea / f.expectedArea, f.positionOk && f.whole ? "" : "  <--");
    s += line;
  }
  return s;
}

}  // namespace zir::enginetest
