/*
 * Reads the override script as an INI copy and turns its scene-limit, luma, penalty and level keys
 * into the editor's values, falling back to defaults when the script is absent, too large,
 * unreadable or not text. LoadOverride checks the script's size and bytes through the FileSystem,
 * writes the "[main]"-prefixed copy made by OverrideIniText, reads that copy back and hands it to
 * ReadOverrideValues, so the values come from the written file and not from the script in memory.
 * The other functions serve the parameter editor: slider scales both ways, the value lists and
 * indices of list-valued keys, parsers of text-valued keys, and the table that turns a control's
 * change into one engine record.
 */
#include "profiles/override_script.h"

#include <algorithm>
#include <cmath>

#include "common/codepage.h"
#include "common/declaration_line.h"
#include "common/ini_file.h"
#include "common/text.h"

namespace zir {
namespace {

// The integer of a value: its leading digits (1000; -> 1000, text without digits -> 0).
int IntegerOf(const std::string& text) {
  // ParseIntLenient gives a 64-bit value; clamping to ±1e9 before the cast keeps a long digit run
  // such as 99999999999 from wrapping when narrowed to int.
  const int64_t v = ParseIntLenient(text);
  return static_cast<int>(std::max<int64_t>(-1000000000, std::min<int64_t>(1000000000, v)));
}

// Text means no NUL and no byte below 0x20 other than CR, LF and tab; bytes of 0x80 and up pass,
// and an empty script passes too.
bool LooksLikeText(const std::string& bytes) {
  for (unsigned char c : bytes)
    if (c == 0 || (c < 0x20 && c != '\r' && c != '\n' && c != '\t')) return false;
  return true;
}

}  // namespace

std::string OverrideIniText(const std::string& scriptBytes) { return "[main]\r\n" + scriptBytes; }

OverrideValues ReadOverrideValues(const std::string& iniBytes) {
  const IniText ini(iniBytes);
  OverrideValues v;
  // A missing key falls back to default text that IntegerOf reads the same way as a script value:
  // "700;" gives 700.
  auto get = [&](const char* key, const char* def) { return ini.Get("main", key).value_or(def); };
  v.scene = IntegerOf(get("smooth.scene.limits.scene", "1000;"));
  // m2 and m1 are kept at 1 or more; scene and blocks may still come out 0 or negative.
  v.m2 = std::max(1, IntegerOf(get("smooth.scene.limits.m2", "700;")));
  v.m1 = std::max(1, IntegerOf(get("smooth.scene.limits.m1", "400;")));
  v.blocks = IntegerOf(get("smooth.scene.limits.blocks", "51;"));
  std::string luma = get("smooth.scene.luma", "1.0;");
  // Only the part before a slash counts, so "1.5/2;" reads as 1.5; a result that is not finite
  // falls back to 1.0.
  luma = luma.substr(0, luma.find('/'));
  v.luma = ParseDecimalLenient(luma);
  if (!std::isfinite(v.luma)) v.luma = 1.0;
  v.pnew = IntegerOf(get("analyse.main.penalty.pnew", "50;"));
  v.pglobal = IntegerOf(get("analyse.main.penalty.pglobal", "50;"));
  v.pzero = IntegerOf(get("analyse.main.penalty.pzero", "100;"));
  v.pnbour = IntegerOf(get("analyse.main.penalty.pnbour", "50;"));
  v.prev = IntegerOf(get("analyse.main.penalty.prev", "0;"));
  v.levelsDown = IntegerOf(get("levels.scale.down", "2;"));
  return v;
}

OverrideLoad LoadOverride(FileSystem& fs, const std::string& scriptPath, const std::string& copyPath) {
  OverrideLoad r;
  std::string script;
  // A negative size is taken as an absent script: nothing is read, the script stays empty, no
  // problem is set, and the defaults come silently through the same copy.
  const FileStamp st = fs.Stamp(scriptPath);
  if (st.size > kMaxOverrideBytes) {
    r.problem = "override.js is " + std::to_string(st.size) + " bytes, more than an override list holds: defaults used";
  } else if (st.size >= 0 && !fs.ReadFile(scriptPath, script)) {
    r.problem = "override.js cannot be read: defaults used";
  } else if (!LooksLikeText(script)) {
    r.problem = "override.js is not text: defaults used";
    script.clear();
  }
  // Clearing after any problem keeps partly read or binary bytes out of the copy, so a problem
  // always ends in the defaults.
  if (!r.problem.empty()) script.clear();
  const std::string copy = OverrideIniText(script);
  // The copy is written even for an empty script, in which case temp\override.js2 holds only the
  // "[main]" line. A write failure keeps an earlier, more specific problem.
  if (!fs.WriteFile(copyPath, copy)) {
    if (r.problem.empty()) r.problem = "temp\\override.js2 cannot be written: defaults used";
    return r;
  }
  std::string back;
  // If the copy cannot be read back, the OverrideValues defaults apply and the problem stays as it
  // was, possibly empty.
  if (!fs.ReadFile(copyPath, back)) return r;
  r.values = ReadOverrideValues(back);
  return r;
}

// Fourteen doublings span the scale: position = round(log2(value) / 14 × 100), so 16384 = 2^14
// sits at 100 and 1000 at round(9.966 / 14 × 100) = 71. Values of 1 or less go to 0; values above
// 16384 stop at 100.
int LogSliderPosition(int value) {
  if (value <= 1) return 0;
  const double pos = std::log2(static_cast<double>(value)) / 14.0 * 100.0;
  return static_cast<int>(std::min<int64_t>(100, RoundHalfEven(pos)));
}

// The inverse, 2^(position × 0.14) rounded: position 71 gives 2^9.94 ≈ 982, not 1000, so a value
// passed through the slider lands on the nearest step the scale can show.
int LogSliderValue(int position) {
  position = std::max(0, std::min(100, position));
  return static_cast<int>(RoundHalfEven(std::pow(2.0, position * 14.0 / 100.0)));
}

// 1.25 gives 125; values above 4.0 stop at 400 and negative ones at 0; a non-finite value gives
// 100, the position of the default luma 1.0.
int LumaSliderPosition(double value) {
  const double pos = 100.0 * value;
  if (!std::isfinite(pos)) return 100;
  return static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(400, RoundHalfEven(pos))));
}

EditorRecord EditorRecordFor(EditorControl control, const std::vector<int32_t>& values) {
  struct Slot { EditorControl control; uint8_t command; int count; int slot; };
  // Each command carries a group of related values; a control sets its own place in the group.
  static const Slot kSlots[] = {
      {EditorControl::Algo, 21, 2, 0},       {EditorControl::Mode1m, 21, 2, 1},
      {EditorControl::Ml, 22, 3, 0},         {EditorControl::Sadml, 22, 3, 1},
      {EditorControl::Sadgamma, 22, 3, 2},   {EditorControl::Blend, 25, 1, 0},
      {EditorControl::Satd, 26, 3, 0},       {EditorControl::Rad, 26, 3, 1},
      {EditorControl::Search, 27, 2, 0},     {EditorControl::RadPel, 27, 2, 1},
      {EditorControl::BlockMode, 28, 1, 0},  {EditorControl::BlockSize, 101, 2, 0},
      {EditorControl::PNew, 102, 4, 0},      {EditorControl::PGlobal, 102, 4, 1},
      {EditorControl::PZero, 102, 4, 2},     {EditorControl::PNbour, 102, 4, 3},
      {EditorControl::PRev, 103, 2, 0},      {EditorControl::LevelsDown, 103, 2, 1},
      {EditorControl::Badsad, 110, 3, 0},    {EditorControl::Scene, 111, 5, 0},
      {EditorControl::M2, 111, 5, 1},        {EditorControl::M1, 111, 5, 2},
      {EditorControl::Blocks, 111, 5, 3},    {EditorControl::Luma, 111, 5, 4},
      {EditorControl::CropByHand, 11, 4, 0}, {EditorControl::Zuvadavovad, 201, 2, 0},
  };
  // For the matching control the arguments are sized to its command's group and filled with
  // kEngineKeepValue, then the given values are written from the control's slot onward, dropping
  // any past the group's end. PGlobal with {60} gives command 102 and {-1000, 60, -1000, -1000}. A
  // control not in the table gives command 0 with no arguments.
  EditorRecord r;
  for (const Slot& s : kSlots) {
    if (s.control != control) continue;
    r.command = s.command;
    r.args.assign(static_cast<size_t>(s.count), kEngineKeepValue);
    for (size_t i = 0; i < values.size() && s.slot + static_cast<int>(i) < s.count; ++i)
      r.args[static_cast<size_t>(s.slot) + i] = values[i];
    break;
  }
  return r;
}

// The lists are static, so the returned references stay valid; any other key gets the shared empty
// list. A list's order is the order the editor shows, e.g. Ex1m puts "2" before "1".
const std::vector<EditorChoice>& EditorChoices(const std::string& key) {
  static const std::vector<EditorChoice> kAlgo = {
      {"1", "1. Простой"},   {"2", "2. Простой двунаправленный"}, {"11", "11. Быстрый"},
      {"13", "13. Стандартный"}, {"21", "21. Оригинальный"},     {"23", "23. Усложненный"}};
  static const std::vector<EditorChoice> k1m = {
      {"2", "2 - 2m"}, {"1", "1 - 1m"}, {"3", "3 - адаптивный режим"}, {"0", "0 - равномерная интерп."}};
  static const std::vector<EditorChoice> kBlend = {{"false", "0 - повторять"}, {"true", "1 - смешивать"}};
  static const std::vector<EditorChoice> kMl = {
      {"0", "0 - Отсутствует"},     {"1280", "1280 - Слабое"}, {"320", "320 - Ниже среднего"},
      {"100", "100 - Стандартное"}, {"80", "80 - Среднее"},    {"20", "20 - Выше среднего"},
      {"10", "10 - Высокое"}};
  static const std::vector<EditorChoice> kGamma = {
      {"0.5", "0.5 - Слабая"}, {"1", "1 - Обычная"}, {"2", "2 - Резкая"}};
  static const std::vector<EditorChoice> kSearch = {
      {"2", "2 - Шестиугольниками"}, {"3", "3 - Нечетными мульти-шест."}, {"4", "4 - Исчерпывающий"}};
  static const std::vector<EditorChoice> kNone;
  if (key == "ExAlgo") return kAlgo;
  if (key == "Ex1m") return k1m;
  if (key == "ExBlend") return kBlend;
  if (key == "Exml" || key == "ExSadml") return kMl;
  if (key == "ExSadgamma") return kGamma;
  if (key == "ExSearch") return kSearch;
  return kNone;
}

// ExSadgamma compares in hundredths, so "0.50" matches "0.5" and "1.0" matches "1"; other keys
// need the exact trimmed text. A key without a list, or an unmatched value, gives 0.
int EditorChoiceIndex(const std::string& key, const std::string& stored) {
  const std::vector<EditorChoice>& list = EditorChoices(key);
  const std::string v = Trim(stored);
  for (size_t i = 0; i < list.size(); ++i) {
    if (key == "ExSadgamma") {
      if (RoundHalfEven(ParseDecimalLenient(v) * 100) == RoundHalfEven(ParseDecimalLenient(list[i].stored) * 100))
        return static_cast<int>(i);
    } else if (v == list[i].stored) {
      return static_cast<int>(i);
    }
  }
  return 0;
}

// Leading digits give the radius and the rest is searched for the letters b and c anywhere: "2p"
// gives radius 2 with neither flag, "3bc" radius 3 with both. Text without a leading digit keeps
// radius 2; an upper-case B or C is not seen.
RadValue ParseRad(const std::string& text) {
  RadValue r;
  const std::string t = Trim(text);
  size_t i = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  if (i > 0) r.radius = IntegerOf(t.substr(0, i));
  const std::string letters = t.substr(i);
  r.b = letters.find('b') != std::string::npos;
  r.c = letters.find('c') != std::string::npos;
  return r;
}

// "16x8" gives 16 by 8 and "32" a 32 square; ToLowerAscii lets "16X8" through too. A width that is
// not positive returns the default 16x16, and a height that is not positive keeps the square.
BlockSizeValue ParseBlockSize(const std::string& text) {
  BlockSizeValue b;
  const std::string t = ToLowerAscii(Trim(text));
  const size_t x = t.find('x');
  const int w = IntegerOf(t.substr(0, x));
  if (w <= 0) return b;
  b.width = b.height = w;
  if (x != std::string::npos) {
    const int h = IntegerOf(t.substr(x + 1));
    if (h > 0) b.height = h;
  }
  return b;
}

// A leading minus turns badsad off and the rest still parses: "-2000:24" gives off, 2000, 24.
// Without a colon the blocks keep 24; empty text gives on, 2000, 24.
BadsadValue ParseBadsad(const std::string& text) {
  BadsadValue b;
  std::string t = Trim(text);
  if (t.empty()) return b;
  if (t[0] == '-') {
    b.on = false;
    t.erase(0, 1);
  }
  const size_t colon = t.find(':');
  b.threshold = IntegerOf(t.substr(0, colon));
  if (colon != std::string::npos) b.blocks = IntegerOf(t.substr(colon + 1));
  return b;
}

// Exactly four colon-separated whole numbers from 0 to 65535; one bad field discards the fields
// already parsed and gives four zeros.
std::vector<int32_t> ParseCropByHand(const std::string& text) {
  const std::vector<std::string> parts = Split(Trim(text), ':');
  std::vector<int32_t> out(4, 0);
  if (parts.size() != 4) return out;
  for (size_t i = 0; i < 4; ++i) {
    int64_t v = 0;
    if (!TryParseInt(Trim(parts[i]), v) || v < 0 || v > 65535) return std::vector<int32_t>(4, 0);
    out[i] = static_cast<int32_t>(v);
  }
  return out;
}

// The interface tag is stripped first, so a tagged "21" or "23" still offers the masking.
bool ExmlOffered(const std::string& exAlgo) {
  const std::string a = Trim(StripInterfaceTag(exAlgo));
  return a == "21" || a == "23";
}

}  // namespace zir
