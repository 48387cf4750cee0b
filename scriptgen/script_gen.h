// The script generator behind the "play" and "encode" commands: it turns Settings\MediaInfo.ini and the
// profile it names into the AviSynth script that ffdshow's AviSynth filter imports (AVS\ffdShow.avs) or
// that an encoder takes (AVS\encode.avs).
//
// Every rule here is portable; the Windows entry (main.cpp) only supplies the file system, the program
// folder, the number of logical processors and the error stream. Any fault in the inputs ends the run
// with one line of text and no script, so that a half-made script never reaches the decoder.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "profiles/mvtools_cost.h"

namespace zir::gen {

// The command line: play|encode "<settings root>\" avs|avs+ x86|x64.
struct Request {
  std::string command;       // "play" or "encode"
  std::string settingsRoot;  // with a trailing backslash
  bool avsPlus = false;
  bool x64 = false;
};
// False with `error` set when the arguments are not that list. A root may arrive with a stray double
// quote at its end (a quoted root that ends in a backslash, split the C runtime's way); it is dropped.
bool ParseRequest(const std::vector<std::string>& args, Request& out, std::string& error);

// What the script needs from the media parameter file.
struct MediaParams {
  std::string fileName, filePath;
  int width = 0, height = 0;          // Xish, Yish
  int cropLeft = 0, cropTop = 0, cropRight = 0, cropBottom = 0;  // CropParams
  int cbhWidth = 0, cbhHeight = 0;    // after cropping
  int resWidth = 0, resHeight = 0;    // output size
  int litWidth = 0, litHeight = 0;    // WithZuvadavovadWidth/Height: output plus lit margins
  double fps = 0;
  int num = 1, den = 1;
  std::string optProfile;
  std::string avsSrc;                 // AVSsrc: "DirectShowSource" when an encode reads the file itself
  MvLighter lighter;                  // MvBlockSize, MvPel, MvByBlock: a lighter MVTools2 form than the profile's
};
// `bytes` is the file as it lies on disk (ANSI, or Unicode with its byte-order mark). False with `error` set for a missing key (a half-written file lacks the
// last ones), a value that is not a number, or an absurd one (a size of 0 or beyond 16384, a rate of 0,
// a ratio with 0, a crop that leaves nothing).
bool ReadMediaParams(const std::string& bytes, MediaParams& out, std::string& error);

// A profile's [main] section (the file's bytes), key -> value (UTF-8). Each key must be one the generator knows and each
// value must have that key's form; otherwise false with `error` set.
using Profile = std::map<std::string, std::string>;
bool ReadProfile(const std::string& bytes, Profile& out, std::string& error);

// How the interpolation is done.
enum class Engine {
  PassThrough,  // ratio 1:1: the source as it comes
  Plugin,       // the profile's module from the program folder's Plugins\ (ZRSmoothFps)
  MFlowFps,     // MVTools2, frames built from the motion flow
  MBlockFps,    // MVTools2, frames built from whole blocks: the fast profiles
};

struct ScriptInputs {
  Request request;
  MediaParams media;
  Profile profile;
  int threads = 1;            // the engine's thread count
  bool dropEven = false;      // every second frame dropped before interpolation
  bool gpu = false;           // the GPU library is switched on and the profile asks for it
  bool jitterTest = false;    // the manager's jitter test: a bar stepping evenly over the played frames
  std::string pluginPath;     // the module to load; empty: MVTools2
};

// The fast profiles: the block method (ExMethod *_ByBlock) or the fast shader (ExAlgo 11).
bool IsFastProfile(const Profile& p);
Engine ChooseEngine(const ScriptInputs& in);
// Why a conversion the manager asked for plays 1:1 after all (a frame smaller than MVTools2's smallest
// block); empty when it does not. The script says it in a comment line.
std::string OneToOneReason(const ScriptInputs& in);
// The whole script, UTF-8, lines joined by CR LF, a CR LF after the last.
std::string BuildScript(const ScriptInputs& in);

// The file of the module a method uses: ZirFlow2_GPU -> zirflow2.dll.
std::string PluginFileOf(const std::string& method);

// One run: reads MediaInfo.ini, the settings and the profile below `request.settingsRoot`, looks for the
// module in `programFolder` + Plugins\ (Plugins\x64\ for a 64-bit player), and writes the script
// atomically in the ANSI code page. `logicalProcessors` feeds the automatic thread count.
struct RunResult {
  bool ok = false;
  std::string path;     // the script written
  std::string script;   // its text (UTF-8)
  std::string error;    // the one line for the error stream
  std::string note;     // a conversion played 1:1 after all, and why (not an error)
};
RunResult Generate(FileSystem& fs, const Request& request, const std::string& programFolder, int logicalProcessors);

}  // namespace zir::gen
