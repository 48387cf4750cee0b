#include "scriptgen/script_gen.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "app/settings.h"
#include "common/codepage.h"
#include "common/ini_file.h"
#include "common/outside_text.h"
#include "common/text.h"
#include "profiles/engine_settings.h"
#include "profiles/mvtools_cost.h"

namespace zir::gen {

namespace {

constexpr int kMaxFrameSide = 16384;
// MFlowFps takes the target rate as whole numbers: the source's own numerator times ours must stay
// within 32 bits for sources up to 60000/1001.
constexpr int kMaxRatioTerm = 10000;
constexpr int kJitterStep = 8;  // pixels the jitter bar moves per output frame, and its width

bool Fail(std::string& error, const std::string& text) {
  error = text;
  return false;
}

bool StrictInt(const std::string& text, int64_t& out) { return TryParseInt(Trim(text), out); }

// --- the media parameter file ------------------------------------------------------------------------

struct MediaReader {
  const IniText& ini;
  std::string& error;

  bool Text(const char* key, std::string& out) {
    auto v = ini.Get("main", key);
    if (!v) return Fail(error, std::string("MediaInfo.ini: key ") + key + " is missing (file incomplete?)");
    out = *v;
    return true;
  }
  bool Int(const char* key, int& out, int64_t lo, int64_t hi) {
    std::string v;
    if (!Text(key, v)) return false;
    int64_t n = 0;
    if (!StrictInt(v, n)) return Fail(error, std::string("MediaInfo.ini: ") + key + "=" + v + " is not a whole number");
    if (n < lo || n > hi)
      return Fail(error, std::string("MediaInfo.ini: ") + key + "=" + v + " is out of range " + std::to_string(lo) +
                             ".." + std::to_string(hi));
    out = static_cast<int>(n);
    return true;
  }
};

bool ParseCrop(const std::string& text, MediaParams& m, std::string& error) {
  const std::string t = Trim(text);
  if (t.empty()) return true;  // no crop
  const auto parts = Split(t, ':');
  int64_t v[4] = {};
  bool ok = parts.size() == 4;
  for (size_t i = 0; ok && i < 4; ++i) ok = StrictInt(parts[i], v[i]) && v[i] >= 0 && v[i] <= kMaxFrameSide;
  if (!ok) return Fail(error, "MediaInfo.ini: CropParams=" + t + " is not four crop values left:top:right:bottom");
  m.cropLeft = static_cast<int>(v[0]);
  m.cropTop = static_cast<int>(v[1]);
  m.cropRight = static_cast<int>(v[2]);
  m.cropBottom = static_cast<int>(v[3]);
  if (m.cropLeft + m.cropRight >= m.width || m.cropTop + m.cropBottom >= m.height)
    return Fail(error, "MediaInfo.ini: CropParams=" + t + " leaves nothing of a " + std::to_string(m.width) + "x" +
                           std::to_string(m.height) + " frame");
  return true;
}

// --- profile keys ------------------------------------------------------------------------------------

enum class Form { Method, Carried, Int, Decimal, Bool, Switch, Radius, BlockSize, BadSad };

struct KeyRule {
  const char* key;
  Form form;
  const char* arg;            // the module's argument name; nullptr: not passed
  std::vector<int64_t> allowed;  // for Int: the values a profile may hold; empty: any >= 0
};

const std::vector<KeyRule>& KeyRules() {
  static const std::vector<KeyRule> rules = {
      {"ExMethod", Form::Method, nullptr, {}},
      {"ExMulti", Form::Carried, nullptr, {}},      // already turned into num/den by the manager
      {"ExDwnResize", Form::Carried, nullptr, {}},  // already turned into ResWidth/ResHeight
      {"ExAlgo", Form::Int, "algo", {1, 2, 11, 13, 21, 23}},
      {"Ex1m", Form::Int, "mode", {0, 1, 2, 3}},
      {"ExBlend", Form::Bool, "blend", {}},
      {"Exml", Form::Int, "ml", {}},
      {"ExSadml", Form::Int, "sadml", {}},
      {"ExSadgamma", Form::Decimal, "sadgamma", {}},
      {"ExSATD", Form::Int, "satd", {}},
      {"ExRad", Form::Radius, "rad", {}},
      {"ExBlockSize", Form::BlockSize, "blocksize", {}},
      {"ExSearch", Form::Int, "search", {}},
      {"ExRadPel", Form::Int, "radpel", {0, 1, 2}},
      {"Badsad", Form::BadSad, "badsad", {}},
      {"ExPel", Form::Int, "pel", {1, 2, 4}},
      {"ExConvertFps", Form::Switch, "convertfps", {}},
      {"ExRecalc", Form::Bool, "recalc", {}},
      {"TypeDist", Form::Int, "typedist", {0, 1, 2}},
  };
  return rules;
}

const KeyRule* RuleOf(const std::string& key) {
  for (const auto& r : KeyRules())
    if (EqualsNoCase(r.key, key)) return &r;
  return nullptr;
}

bool IsBlockSide(int64_t v) { return v == 4 || v == 8 || v == 16 || v == 32 || v == 64; }

// "16" or "16x8".
bool ParseBlockSize(const std::string& v, int& w, int& h) {
  const auto parts = Split(ToLowerAscii(v), 'x');
  int64_t a = 0, b = 0;
  if (parts.size() == 1 && StrictInt(parts[0], a) && IsBlockSide(a)) {
    w = h = static_cast<int>(a);
    return true;
  }
  if (parts.size() == 2 && StrictInt(parts[0], a) && StrictInt(parts[1], b) && IsBlockSide(a) && IsBlockSide(b)) {
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
  }
  return false;
}

// "2p", "2pb": the radius and its letters.
bool ParseRadius(const std::string& v, int& radius) {
  size_t i = 0;
  while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i;
  if (i == 0 || i > 3) return false;
  for (size_t j = i; j < v.size(); ++j)
    if (v[j] < 'a' || v[j] > 'z') return false;
  radius = static_cast<int>(ParseIntLenient(v.substr(0, i)));
  return radius >= 1;
}

// "[-]threshold:blocks".
bool ParseBadSad(const std::string& v, int& threshold, int& blocks, bool& exhaustive) {
  std::string t = v;
  exhaustive = StartsWith(t, "-");
  if (exhaustive) t = t.substr(1);
  const auto parts = Split(t, ':');
  int64_t a = 0, b = 0;
  if (parts.size() != 2 || !StrictInt(parts[0], a) || !StrictInt(parts[1], b)) return false;
  if (a < 0 || a > 1000000 || b < 0 || b > 1000) return false;
  threshold = static_cast<int>(a);
  blocks = static_cast<int>(b);
  return true;
}

bool ValidMethod(const std::string& v) {
  if (v.empty()) return false;
  for (char c : v)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

bool CheckValue(const KeyRule& r, const std::string& v, std::string& error) {
  const std::string bad = std::string("profile: ") + r.key + "=" + v + " ";
  int64_t n = 0;
  double d = 0;
  int a = 0, b = 0;
  bool flag = false;
  switch (r.form) {
    case Form::Method:
      return ValidMethod(v) || Fail(error, bad + "is not a method name");
    case Form::Carried:
      return v.find('"') == std::string::npos || Fail(error, bad + "holds a double quote");
    case Form::Int:
      if (!StrictInt(v, n)) return Fail(error, bad + "is not a whole number");
      if (r.allowed.empty()) {
        // ExSearch below 1 means "chosen by the block size"; the other plain numbers are not negative.
        const int64_t lo = EqualsNoCase(r.key, "ExSearch") ? -1000 : 0;
        const int64_t hi = EqualsNoCase(r.key, "ExSearch") ? 4 : 100000;
        if (n < lo || n > hi) return Fail(error, bad + "is out of range");
        if (EqualsNoCase(r.key, "ExSearch") && n == 1) return Fail(error, bad + "is not a search type (2, 3 or 4)");
        return true;
      }
      for (int64_t x : r.allowed)
        if (x == n) return true;
      return Fail(error, bad + "is not one of the values this parameter takes");
    case Form::Decimal:
      if (!TryParseDecimal(Trim(v), d) || !(d > 0) || d > 100) return Fail(error, bad + "is not a positive number");
      return true;
    case Form::Bool:
      return EqualsNoCase(v, "true") || EqualsNoCase(v, "false") || Fail(error, bad + "is not true or false");
    case Form::Switch:
      return v == "0" || v == "1" || Fail(error, bad + "is not 0 or 1");
    case Form::Radius:
      return ParseRadius(v, a) || Fail(error, bad + "is not a search radius such as 2p");
    case Form::BlockSize:
      return ParseBlockSize(v, a, b) || Fail(error, bad + "is not a block size such as 16 or 16x8");
    case Form::BadSad:
      return ParseBadSad(v, a, b, flag) || Fail(error, bad + "is not a threshold:blocks pair such as 2000:24");
  }
  return false;
}

std::string Get(const Profile& p, const std::string& key, const std::string& def = "") {
  auto it = p.find(key);
  return it == p.end() ? def : it->second;
}

std::string Variant(const std::string& method) {
  const size_t u = method.find('_');
  return u == std::string::npos ? "" : method.substr(u + 1);
}

// --- script pieces -----------------------------------------------------------------------------------

std::string I(int64_t v) { return std::to_string(v); }

// The frame's way through the script. The decoder hands over 4:2:0 frames, where a crop, a size and a
// margin go by whole chroma samples: the engine refuses odd ones. Crops round up (a border's last line
// goes rather than leaving a dark line), output sizes and margins round down.
struct FrameShape {
  int cropLeft = 0, cropTop = 0, cropRight = 0, cropBottom = 0;
  int cropW = 0, cropH = 0;   // after the crop
  int outW = 0, outH = 0;     // after the resize
  int marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
};

int EvenUp(int v) { return (v + 1) & ~1; }
int EvenDown(int v) { return v & ~1; }

FrameShape ShapeOf(const MediaParams& m) {
  FrameShape f;
  f.cropLeft = EvenUp(m.cropLeft);
  f.cropRight = EvenUp(m.cropRight);
  if (m.width - f.cropLeft - f.cropRight < 2) f.cropLeft = EvenDown(m.cropLeft), f.cropRight = EvenDown(m.cropRight);
  f.cropTop = EvenUp(m.cropTop);
  f.cropBottom = EvenUp(m.cropBottom);
  if (m.height - f.cropTop - f.cropBottom < 2) f.cropTop = EvenDown(m.cropTop), f.cropBottom = EvenDown(m.cropBottom);
  f.cropW = m.width - f.cropLeft - f.cropRight;
  f.cropH = m.height - f.cropTop - f.cropBottom;
  // The size the manager asked for is the cropped one: no resize, whatever the rounding took.
  f.outW = m.resWidth == m.width - m.cropLeft - m.cropRight ? f.cropW : EvenDown(m.resWidth);
  f.outH = m.resHeight == m.height - m.cropTop - m.cropBottom ? f.cropH : EvenDown(m.resHeight);
  // The lit margins: what the lit size adds to the output size the manager asked for (not to the rounded
  // one, which would make a margin of the rounding), in even halves.
  const int dx = m.litWidth > m.resWidth ? EvenDown(m.litWidth - m.resWidth) : 0;
  const int dy = m.litHeight > m.resHeight ? EvenDown(m.litHeight - m.resHeight) : 0;
  f.marginLeft = EvenDown(dx / 2);
  f.marginRight = dx - f.marginLeft;
  f.marginTop = EvenDown(dy / 2);
  f.marginBottom = dy - f.marginTop;
  return f;
}

// An encode whose script opens the video file itself.
bool ReadsTheFile(const ScriptInputs& in) {
  return in.request.command == "encode" && EqualsNoCase(Trim(in.media.avsSrc), "DirectShowSource");
}

void AddSourceAndShape(std::vector<std::string>& out, const ScriptInputs& in, const FrameShape& f, bool interpolating) {
  const MediaParams& m = in.media;
  if (in.request.command == "play") {
    out.push_back("ffdShow_source()");
  } else if (ReadsTheFile(in)) {
    out.push_back("DirectShowSource(\"" + JoinPath(m.filePath, m.fileName) + "\")");
  }
  if (f.cropLeft || f.cropTop || f.cropRight || f.cropBottom)
    out.push_back("Crop(" + I(f.cropLeft) + ", " + I(f.cropTop) + ", " + (f.cropRight ? "-" : "") + I(f.cropRight) +
                  ", " + (f.cropBottom ? "-" : "") + I(f.cropBottom) + ")");
  if (interpolating && in.dropEven) out.push_back("SelectOdd()");
  if (f.outW != f.cropW || f.outH != f.cropH) out.push_back("BicubicResize(" + I(f.outW) + ", " + I(f.outH) + ")");
}

void AddLitMargins(std::vector<std::string>& out, const FrameShape& f) {
  if (!f.marginLeft && !f.marginTop && !f.marginRight && !f.marginBottom) return;
  out.push_back("AddBorders(" + I(f.marginLeft) + ", " + I(f.marginTop) + ", " + I(f.marginRight) + ", " +
                I(f.marginBottom) + ")");
}

// The jitter test over the finished frames: a white bar the full height of the picture that moves by its own
// width at every output frame and starts again at the left edge. On a display that shows every frame for
// the same time it glides; a frame shown twice or dropped makes it jerk.
void AddJitterBar(std::vector<std::string>& out) {
  out.push_back("# jitter test: the bar steps " + I(kJitterStep) + " pixels at every output frame");
  out.push_back("ScriptClip(last, \"Overlay(last, BlankClip(last, width=" + I(kJitterStep) +
                ", color=$FFFFFF), x=(current_frame * " + I(kJitterStep) + ") % (width(last) - " + I(kJitterStep) +
                "), y=0)\")");
}

// The conversion ratio in lowest terms; with DropEven the source runs at half rate, so the ratio doubles
// to keep the published target rate.
void Ratio(const ScriptInputs& in, int64_t& num, int64_t& den) {
  num = static_cast<int64_t>(in.media.num) * (in.dropEven ? 2 : 1);
  den = in.media.den;
  const int64_t g = std::gcd(num, den);
  num /= g;
  den /= g;
}

std::string PluginArgs(const ScriptInputs& in) {
  int64_t num = 0, den = 0;
  Ratio(in, num, den);
  std::string s = "num=" + I(num) + ", den=" + I(den) + ", threads=" + I(in.threads) +
                  ", gpu=" + (in.gpu ? "true" : "false") + ", method=\"" + Get(in.profile, "ExMethod") + "\"";
  for (const auto& r : KeyRules()) {
    if (!r.arg) continue;
    auto it = in.profile.find(r.key);
    if (it == in.profile.end()) continue;
    const std::string& v = it->second;
    s += ", " + std::string(r.arg) + "=";
    switch (r.form) {
      case Form::Int: s += I(ParseIntLenient(v)); break;
      case Form::Decimal: s += FormatDecimal(ParseDecimalLenient(v), 6); break;
      case Form::Bool: s += ToLowerAscii(v); break;
      case Form::Switch: s += v == "1" ? "true" : "false"; break;
      default: s += "\"" + v + "\""; break;
    }
  }
  return s;
}

// The profile's block, fitted to the frame that reaches MVTools2.
// A lighter set-up's block replaces the profile's (it is fitted the same way).
bool MvBlock(const ScriptInputs& in, const FrameShape& f, int& bw, int& bh) {
  bw = bh = 16;
  ParseBlockSize(Get(in.profile, "ExBlockSize", "16"), bw, bh);
  if (in.media.lighter.block > 0) bw = bh = in.media.lighter.block;
  return FitMvBlock(f.outW, f.outH, bw, bh);
}

void AddMvTools(std::vector<std::string>& out, const ScriptInputs& in, const FrameShape& f, bool blocks) {
  const Profile& p = in.profile;
  int bw = 16, bh = 16;
  MvBlock(in, f, bw, bh);
  int radius = 2;
  ParseRadius(Get(p, "ExRad", "2p"), radius);
  int badSad = 10000, badRange = 24;
  bool exhaustive = false;
  ParseBadSad(Get(p, "Badsad", "2000:24"), badSad, badRange, exhaustive);
  const int64_t pel = in.media.lighter.pel > 0 ? in.media.lighter.pel : ParseIntLenient(Get(p, "ExPel", "2"));
  const int64_t radPel = ParseIntLenient(Get(p, "ExRadPel", "1"));
  const bool satd = ParseIntLenient(Get(p, "ExSATD", "0")) > 0;
  const std::string blend = EqualsNoCase(Get(p, "ExBlend", "true"), "false") ? "false" : "true";
  const int64_t mode = ParseIntLenient(Get(p, "Ex1m", "3"));

  out.push_back("super = MSuper(last, pel=" + I(pel) + ")");
  // Blocks overlap by half for flow frames (smoother vectors); the block method takes them whole.
  const int ow = blocks ? 0 : bw / 2, oh = blocks ? 0 : bh / 2;
  const std::string common = "blksize=" + I(bw) + ", blksizev=" + I(bh) + ", overlap=" + I(ow) + ", overlapv=" +
                             I(oh) + ", search=" + I(MvSearchType(static_cast<int>(ParseIntLenient(Get(p, "ExSearch", "2"))), bw)) + ", searchparam=" + I(radius) +
                             (radPel > 0 ? ", pelsearch=" + I(radPel) : std::string()) + ", dct=" + (satd ? "5" : "0");
  out.push_back("bv = MAnalyse(super, isb=true, " + common + ", badSAD=" + I(badSad) + ", badrange=" +
                I(exhaustive ? -badRange : badRange) + ")");
  out.push_back("fv = MAnalyse(super, isb=false, " + common + ", badSAD=" + I(badSad) + ", badrange=" +
                I(exhaustive ? -badRange : badRange) + ")");
  // Refined on half-size blocks, never below 8 (see FitMvBlock).
  if (EqualsNoCase(Get(p, "ExRecalc", "false"), "true") && bw >= 16) {
    const std::string recalc = "thSAD=200, blksize=" + I(bw / 2) + ", blksizev=" + I(bh / 2) + ", overlap=" +
                               I(blocks ? 0 : bw / 4) + ", overlapv=" + I(blocks ? 0 : bh / 4) +
                               ", searchparam=" + I(radius) + ", dct=" + (satd ? "5" : "0");
    out.push_back("bv = MRecalculate(super, bv, " + recalc + ")");
    out.push_back("fv = MRecalculate(super, fv, " + recalc + ")");
  }
  int64_t num = 0, den = 0;
  Ratio(in, num, den);
  const std::string rate =
      "num=FramerateNumerator(last)*" + I(num) + ", den=FramerateDenominator(last)*" + I(den);
  if (blocks) {
    out.push_back("MBlockFps(last, super, bv, fv, " + rate + ", mode=" + (mode == 0 ? "0" : "3") + ", blend=" + blend + ")");
  } else {
    // The profile's mode: 0 uniform, 1 and 2 the masks of those kinds, 3 adaptive (the occlusion mask).
    const int64_t mask = mode == 0 ? 0 : mode == 1 ? 1 : 2;
    out.push_back("MFlowFps(last, super, bv, fv, " + rate + ", mask=" + I(mask) + ", ml=" +
                  I(ParseIntLenient(Get(p, "Exml", "100"))) + ", blend=" + blend + ")");
  }
}

bool SafeProfileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '\\' || c == '/' || c == ':' || c == '"' || static_cast<unsigned char>(c) < 32) return false;
  return true;
}

}  // namespace

// --- public rules ------------------------------------------------------------------------------------

bool ParseRequest(const std::vector<std::string>& args, Request& out, std::string& error) {
  const std::string usage = "usage: zirgen play|encode \"<settings root>\\\" avs|avs+ x86|x64";
  if (args.size() != 4) return Fail(error, usage);
  Request r;
  r.command = ToLowerAscii(Trim(args[0]));
  if (r.command != "play" && r.command != "encode") return Fail(error, "unknown command \"" + args[0] + "\"; " + usage);
  std::string root = Trim(args[1]);
  while (!root.empty() && root.back() == '"') root.pop_back();
  if (root.empty()) return Fail(error, "the settings root is empty; " + usage);
  r.settingsRoot = WithSlash(root);
  const std::string flavour = ToLowerAscii(Trim(args[2]));
  if (flavour != "avs" && flavour != "avs+") return Fail(error, "unknown AviSynth kind \"" + args[2] + "\"; " + usage);
  r.avsPlus = flavour == "avs+";
  const std::string bits = ToLowerAscii(Trim(args[3]));
  if (bits != "x86" && bits != "x64") return Fail(error, "unknown player kind \"" + args[3] + "\"; " + usage);
  r.x64 = bits == "x64";
  out = r;
  return true;
}

bool ReadMediaParams(const std::string& bytes, MediaParams& out, std::string& error) {
  const IniText ini(bytes);
  MediaReader rd{ini, error};
  // Windows' readers take the first of two lines of a key: one put ahead of the manager's own (a file name
  // holding a line break and "OptProfile=...") would choose for it.
  if (const std::string key = ini.RepeatedKey("main"); !key.empty())
    return Fail(error, "MediaInfo.ini: key " + key + " is written twice; the file is not the manager's as it wrote it");
  MediaParams m;
  std::string crop, fps;
  if (!rd.Text("FileName", m.fileName) || !rd.Text("FilePath", m.filePath)) return false;
  // The manager writes the name in its text-file form (characters the code page lacks as <U+XXXX>).
  m.fileName = FromTextFileForm(m.fileName);
  m.filePath = FromTextFileForm(m.filePath);
  if (!rd.Int("Xish", m.width, 16, kMaxFrameSide) || !rd.Int("Yish", m.height, 16, kMaxFrameSide)) return false;
  if (!rd.Text("CropParams", crop) || !ParseCrop(crop, m, error)) return false;
  if (!rd.Int("CBHWidth", m.cbhWidth, 0, kMaxFrameSide) || !rd.Int("CBHHeight", m.cbhHeight, 0, kMaxFrameSide))
    return false;
  if (!rd.Int("ResWidth", m.resWidth, 16, kMaxFrameSide) || !rd.Int("ResHeight", m.resHeight, 16, kMaxFrameSide))
    return false;
  if (!rd.Int("WithZuvadavovadWidth", m.litWidth, 0, kMaxFrameSide) ||
      !rd.Int("WithZuvadavovadHeight", m.litHeight, 0, kMaxFrameSide))
    return false;
  if (!rd.Text("FPS", fps)) return false;
  if (!TryParseDecimal(Trim(fps), m.fps) || !(m.fps > 0) || m.fps > 1000)
    return Fail(error, "MediaInfo.ini: FPS=" + fps + " is not a frame rate");
  if (!rd.Int("num", m.num, 1, 100000000) || !rd.Int("den", m.den, 1, 100000000)) return false;
  if (!rd.Text("OptProfile", m.optProfile)) return false;
  m.optProfile = Trim(m.optProfile);
  std::string last;
  if (!rd.Text("LightsZoom", last)) return false;  // the last line: present only in a whole file
  m.avsSrc = ini.Get("main", "AVSsrc").value_or("");
  // The lighter MVTools2 form the manager chose for this machine, when it chose one.
  const auto optional = [&](const char* key, const std::vector<int64_t>& allowed, int& out) {
    const auto v = ini.Get("main", key);
    if (!v || Trim(*v).empty()) return true;
    int64_t n = 0;
    if (StrictInt(*v, n) && std::find(allowed.begin(), allowed.end(), n) != allowed.end()) {
      out = static_cast<int>(n);
      return true;
    }
    return Fail(error, std::string("MediaInfo.ini: ") + key + "=" + *v + " is not one of the values it takes");
  };
  int byBlock = 0;
  if (!optional("MvBlockSize", {8, 16, 32, 64}, m.lighter.block) || !optional("MvPel", {1, 2, 4}, m.lighter.pel) ||
      !optional("MvByBlock", {0, 1}, byBlock))
    return false;
  m.lighter.blocks = byBlock == 1;
  out = m;
  return true;
}

bool ReadProfile(const std::string& bytes, Profile& out, std::string& error) {
  const IniText ini(bytes);
  if (!ini.HasSection("main")) return Fail(error, "profile: no [main] section");
  Profile p;
  for (const auto& key : ini.Keys("main")) {
    const KeyRule* r = RuleOf(key);
    if (!r) return Fail(error, "profile: unknown parameter " + key);
    std::string v = Trim(ini.Get("main", key).value_or(""));
    // A value may carry an interface tag (5#2); the value is the part before it.
    if (const size_t h = v.find('#'); h != std::string::npos) v = Trim(v.substr(0, h));
    if (!CheckValue(*r, v, error)) return false;
    p[r->key] = v;
  }
  if (!p.count("ExMethod")) return Fail(error, "profile: ExMethod is missing");
  out = p;
  return true;
}

bool IsFastProfile(const Profile& p) { return IsBlockProfile(Get(p, "ExMethod"), Get(p, "ExAlgo")); }

std::string OneToOneReason(const ScriptInputs& in) {
  if (in.media.num == in.media.den || !in.pluginPath.empty()) return "";
  const FrameShape f = ShapeOf(in.media);
  int bw = 16, bh = 16;
  if (MvBlock(in, f, bw, bh)) return "";
  return "a " + I(f.outW) + "x" + I(f.outH) + " frame is too small for MVTools2's blocks";
}

Engine ChooseEngine(const ScriptInputs& in) {
  if (in.media.num == in.media.den) return Engine::PassThrough;
  if (!in.pluginPath.empty()) return Engine::Plugin;
  if (!OneToOneReason(in).empty()) return Engine::PassThrough;
  return IsFastProfile(in.profile) || in.media.lighter.blocks ? Engine::MBlockFps : Engine::MFlowFps;
}

std::string PluginFileOf(const std::string& method) { return InterpolationModuleFile(method); }

std::string BuildScript(const ScriptInputs& in) {
  const Engine engine = ChooseEngine(in);
  const MediaParams& m = in.media;
  std::vector<std::string> out;
  const char* engineName = engine == Engine::PassThrough ? "1:1"
                           : engine == Engine::Plugin    ? "plug-in"
                           : engine == Engine::MFlowFps  ? "MVTools2 MFlowFps"
                                                         : "MVTools2 MBlockFps";
  // The name in its text-file form: the header stays one line, in the code page, whatever the name holds.
  out.push_back("# ZIR " + in.request.command + ": " + TextFileForm(m.fileName) + ", " + I(m.width) + "x" +
                I(m.height) + " @ " + FormatDecimal(m.fps, 3) + " fps x " + I(m.num) + "/" + I(m.den) + ", profile " +
                (m.optProfile.empty() ? "-" : m.optProfile) + ", " + engineName + ", " +
                (in.request.avsPlus ? "avs+" : "avs") + " " + (in.request.x64 ? "x64" : "x86"));
  if (const std::string why = OneToOneReason(in); !why.empty()) out.push_back("# played 1:1: " + why);
  if ((engine == Engine::MFlowFps || engine == Engine::MBlockFps) && m.lighter.Any())
    out.push_back("# lighter than the profile for this machine:" +
                  (m.lighter.block > 0 ? " blocks of " + I(m.lighter.block) : std::string()) +
                  (m.lighter.pel > 0 ? " pel " + I(m.lighter.pel) : std::string()) +
                  (m.lighter.blocks && !IsFastProfile(in.profile) ? " MBlockFps" : ""));
  if (engine == Engine::Plugin) out.push_back("LoadPlugin(\"" + in.pluginPath + "\")");
  const FrameShape shape = ShapeOf(m);
  AddSourceAndShape(out, in, shape, engine != Engine::PassThrough);
  if (engine == Engine::Plugin) out.push_back("ZRSmoothFps(last, " + PluginArgs(in) + ")");
  if (engine == Engine::MFlowFps || engine == Engine::MBlockFps) AddMvTools(out, in, shape, engine == Engine::MBlockFps);
  AddLitMargins(out, shape);
  if (in.jitterTest) AddJitterBar(out);
  // AviSynth+ runs the chain on the engine's thread count: MVTools2 itself works in the caller's thread,
  // and 1080p interpolation about halves its time per frame on two cores.
  if (in.request.avsPlus && (engine == Engine::MFlowFps || engine == Engine::MBlockFps) && in.threads > 1)
    out.push_back("Prefetch(" + I(in.threads) + ")");
  return Join(out, "\r\n") + "\r\n";
}

RunResult Generate(FileSystem& fs, const Request& request, const std::string& programFolder, int logicalProcessors) {
  RunResult r;
  const std::string& root = request.settingsRoot;
  r.path = root + (request.command == "encode" ? "AVS\\encode.avs" : "AVS\\ffdShow.avs");
  auto fail = [&](const std::string& text) {
    r.error = text;
    // A script left from an earlier video would be taken for this one's.
    if (fs.FileExists(r.path)) fs.DeleteFile(r.path);
    return r;
  };

  ScriptInputs in;
  in.request = request;
  const std::string mediaPath = root + "Settings\\MediaInfo.ini";
  std::string bytes;
  if (!fs.ReadFile(mediaPath, bytes)) return fail("cannot read " + mediaPath);
  std::string error;
  if (!ReadMediaParams(bytes, in.media, error)) return fail(error);
  // The file's name goes between the double quotes of DirectShowSource: it must not end them or the line.
  if (ReadsTheFile(in) && !FitsTextPlace(JoinPath(in.media.filePath, in.media.fileName), TextPlace::Quoted))
    return fail("MediaInfo.ini: the file name " + TextFileForm(JoinPath(in.media.filePath, in.media.fileName)) +
                " holds a double quote or a control character and cannot be opened by DirectShowSource");

  SettingsFiles settings(fs);
  settings.Open(root + "Settings\\settings.ini", root + "Settings", "ZIRMgr");
  const EngineSettings engine = ReadEngineSettings(settings);
  in.dropEven = settings.Manager().ReadBool("main", "DropEven", false);
  // The jitter test belongs to the playing video; an encode never carries it.
  in.jitterTest = request.command == "play" && settings.Settings().ReadBool("main", "JitterTest", false);
  const int64_t threads = EngineThreadCount(engine, logicalProcessors < 1 ? 1 : logicalProcessors);
  in.threads = static_cast<int>(threads < 1 ? 1 : threads > 256 ? 256 : threads);

  if (in.media.num != in.media.den) {
    int64_t num = 0, den = 0;
    Ratio(in, num, den);
    if (num > kMaxRatioTerm || den > kMaxRatioTerm)
      return fail("MediaInfo.ini: the ratio " + I(in.media.num) + "/" + I(in.media.den) + " is too fine to convert");
    const std::string& name = in.media.optProfile;
    if (name.empty()) return fail("MediaInfo.ini names no profile (OptProfile) for the ratio " + I(in.media.num) + "/" +
                                  I(in.media.den));
    if (!SafeProfileName(name)) return fail("MediaInfo.ini: OptProfile=" + name + " is not a profile name");
    const std::string profilePath = root + "Profiles\\" + name;
    if (!fs.ReadFile(profilePath, bytes)) return fail("profile " + name + " not found: " + profilePath);
    if (!ReadProfile(bytes, in.profile, error)) return fail(error + " (" + profilePath + ")");
    const std::string method = Get(in.profile, "ExMethod");
    const std::string plugin = WithSlash(programFolder) + (request.x64 ? "Plugins\\x64\\" : "Plugins\\") +
                               PluginFileOf(method);
    if (fs.FileExists(plugin)) in.pluginPath = plugin;
    in.gpu = EqualsNoCase(Variant(method), "GPU") && engine.zirLibflowgpu != 0;
  }

  r.script = BuildScript(in);
  r.note = OneToOneReason(in);
  bool lossy = false;
  const std::string ansi = Utf8ToAnsi(r.script, &lossy);
  if (lossy) return fail("the script names a path that code page " + I(AnsiCodePage()) + " cannot hold");
  const std::string avsDir = root + "AVS";
  if (!fs.DirExists(avsDir) && !fs.CreateDir(avsDir)) return fail("cannot create " + avsDir);
  if (!fs.ReplaceFile(r.path, ansi)) return fail("cannot write " + r.path);
  r.ok = true;
  return r;
}

}  // namespace zir::gen
