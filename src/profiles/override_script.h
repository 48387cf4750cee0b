// The override script override.js of the program folder, as the parameter editor shows it, and the
// editor's controls: their value lists, slider scales and the engine pipe record each change sends.
//
// The manager never writes override.js. It reads it as an INI file: "[main]" and a line break put in front
// of the script make the copy temp\override.js2, whose section main then holds each "key=value;" line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/filesystem.h"

namespace zir {

// A larger script is not an override list the editor could show: it is ignored, the defaults apply.
constexpr int64_t kMaxOverrideBytes = 256 * 1024;

struct OverrideValues {
  int scene = 1000, m2 = 700, m1 = 400, blocks = 51;
  double luma = 1.0;
  int pnew = 50, pglobal = 50, pzero = 100, pnbour = 50, prev = 0;
  int levelsDown = 2;
};

// The INI copy's text from the script's bytes.
std::string OverrideIniText(const std::string& scriptBytes);
// The values of the INI copy (its bytes); defaults where a key is absent.
OverrideValues ReadOverrideValues(const std::string& iniBytes);

struct OverrideLoad {
  OverrideValues values;
  std::string problem;  // for the log: why the defaults apply ("" when the script was read or is absent)
};
// Makes temp\override.js2 from `scriptPath` and reads it. A missing script gives the defaults silently; a
// huge or binary one, or a copy that cannot be written, gives the defaults and a problem.
OverrideLoad LoadOverride(FileSystem& fs, const std::string& scriptPath, const std::string& copyPath);

// The logarithmic slider of the scene limits: 1 to 16384 over positions 0 to 100.
int LogSliderPosition(int value);
int LogSliderValue(int position);
// The luma slider: round(100 x value), 0 to 400.
int LumaSliderPosition(double value);

// ---- The editor's controls ------------------------------------------------------------------------------

enum class EditorControl {
  Algo, Mode1m, Blend, Ml, Sadml, Sadgamma, Satd, Rad, BlockSize, Search, RadPel, Badsad, BlockMode,
  Scene, M2, M1, Blocks, Luma, PNew, PGlobal, PZero, PNbour, PRev, LevelsDown, CropByHand, Zuvadavovad,
};

// One record to the engine: command and arguments; the arguments of the command's group that this control
// does not set are kPipeLeaveUnchanged, so the engine keeps them.
struct EditorRecord {
  uint8_t command = 0;
  std::vector<int32_t> args;
};
constexpr int32_t kEngineKeepValue = -1000;
EditorRecord EditorRecordFor(EditorControl control, const std::vector<int32_t>& values);

// The value lists the editor shows for the list-valued keys: stored value, shown text.
struct EditorChoice {
  const char* stored;
  const char* shown;
};
const std::vector<EditorChoice>& EditorChoices(const std::string& key);
// The index of a stored value in its list; a value not in the list shows as the first entry.
// ExSadgamma is compared as the value times 100, rounded.
int EditorChoiceIndex(const std::string& key, const std::string& stored);

// The artefact masking (`Exml`) works with the shaders 21 and 23 only: the editor offers it with them.
bool ExmlOffered(const std::string& exAlgo);

// Parsed forms of the editor's text-valued keys.
struct RadValue { int radius = 2; bool b = false, c = false; };
RadValue ParseRad(const std::string& text);
struct BlockSizeValue { int width = 16, height = 16; };
BlockSizeValue ParseBlockSize(const std::string& text);
struct BadsadValue { bool on = true; int threshold = 2000, blocks = 24; };
BadsadValue ParseBadsad(const std::string& text);
// ExCropByHand "l:t:r:b", each at least 0; the default 0:0:0:0 for anything else.
std::vector<int32_t> ParseCropByHand(const std::string& text);

}  // namespace zir
