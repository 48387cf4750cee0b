/*
 * Turns the emulator's command line into EmuOptions. ExpandArgumentFiles runs first and replaces
 * each @file argument with that file's lines. ParseEmuOptions then walks the list once, writing
 * switches and values into the decoder's config and the shell's fields, and stops with an error at
 * the first bad option. Later options overwrite earlier ones, and options not given keep
 * EmuOptions' defaults.
 */
#include "emulator/model/options.h"

#include <cmath>
#include <cstdint>

#include "common/text.h"

namespace zir::emu {

namespace {

bool ToInt(const std::string& s, int& out) {
  int64_t v = 0;
  // TryParseInt yields 64 bits, so values outside the int range fail instead of wrapping.
  if (!TryParseInt(s, v) || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

bool ToNumber(const std::string& s, double& out) { return TryParseDecimal(s, out); }

// "1280x720"
bool ToSize(const std::string& s, int& w, int& h) {
  // Splits at the first x or X, and both sides must be positive, so "0x720" fails.
  const size_t x = s.find_first_of("xX");
  return x != std::string::npos && ToInt(s.substr(0, x), w) && ToInt(s.substr(x + 1), h) && w > 0 && h > 0;
}

// "64/45" or "64:45"
bool ToRatio(const std::string& s, int& n, int& d) {
  const size_t at = s.find_first_of("/:");
  // Unlike ToSize, zero is allowed on either side, so "0/0" passes; negatives fail.
  return at != std::string::npos && ToInt(s.substr(0, at), n) && ToInt(s.substr(at + 1), d) && n >= 0 && d >= 0;
}

// "%XX" stands for the byte XX (hex), so that a command line can carry any bytes: "x.mkv%0D%0Anum=1".
bool PercentDecoded(const std::string& s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // A "%" needs two more characters after it: "ab%4" fails, while "a%41b" becomes "aAb".
    if (i + 2 >= s.size()) return false;
    int byte = 0;
    for (char c : s.substr(i + 1, 2)) {
      const int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : -1;
      if (d < 0) return false;
      byte = byte * 16 + d;
    }
    out += static_cast<char>(byte);
    i += 2;
  }
  return true;
}

}  // namespace

bool ExpandArgumentFiles(std::vector<std::string>& args, FileSystem& fs, std::string& error) {
  std::vector<std::string> out;
  for (const auto& a : args) {
    // A lone "@" is kept as an argument. Lines read from a file are not expanded again, so an "@"
    // line in it stays literal.
    if (a.size() < 2 || a[0] != '@') {
      out.push_back(a);
      continue;
    }
    std::string text;
    if (!fs.ReadFile(a.substr(1), text)) {
      error = "cannot read the argument file " + a.substr(1);
      return false;
    }
    // These three bytes are the UTF-8 byte-order mark.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      // An empty line in the middle of the file gives an empty argument. An empty remainder after
      // the last LF adds nothing, because the loop ends there.
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      out.push_back(line);
      start = end + 1;
    }
  }
  // args changes only on success; a read failure returns with it untouched.
  args = std::move(out);
  return true;
}

std::string EmuUsage() {
  return "ffdemu [--file PATH|--file-escaped TEXT] [--size WxH] [--rate FPS] [--sar N/D] [--duration SEC]\n"
         "       [--start SEC]\n"
         "       [--paused|--playing] [--text utf16|ansi] [--codepage N] [--kind N] [--avs-order N]\n"
         "       [--journal PATH] [--window WxH] [--title TEXT] [--mark-x64] [@ARGFILE]\n"
         "       [--grab-claims WxH] [--grab-truncate BYTES] [--rate-reply N] [--text-reply-bytes N] [--grab-never]\n"
         "       [--reclock]\n"
         "       [--engine-pipe] [--black-bars TOP:BOTTOM[:LEFT:RIGHT]] [--crop-flood N]\n"
         "       [--avs-engine] [--avs-plugins DIR]\n";
}

std::string DefaultTitle(const EmuOptions& o) {
  if (!o.title.empty()) return o.title;
  const std::string& f = o.decoder.video.file;
  // Keeps only the last path part: "C:\Video\sample.mkv" gives "ffdemu - sample.mkv".
  const size_t slash = f.find_last_of("\\/");
  return "ffdemu - " + (slash == std::string::npos ? f : f.substr(slash + 1));
}

bool ParseEmuOptions(const std::vector<std::string>& args, EmuOptions& o, std::string& error) {
  VideoSpec& v = o.decoder.video;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& opt = args[i];
    // Takes the next argument as the option's value, even one that starts with "-", and moves i
    // past it. Returns false when no argument is left.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string s;
    bool ok = true;
    if (opt == "--help" || opt == "-h" || opt == "/?") {
      o.help = true;
    } else if (opt == "--paused") {
      v.playing = false;
    } else if (opt == "--playing") {
      v.playing = true;
    } else if (opt == "--mark-x64") {
      o.markX64 = true;
    } else if (opt == "--reclock") {
      o.reclock = true;
    } else if (opt == "--grab-never") {
      o.decoder.misbehave.grabNever = true;
    } else if (opt == "--engine-pipe") {
      o.enginePipe = true;
    } else if (opt == "--avs-engine") {
      o.avsEngine = true;
    } else if (opt == "/play" || opt == "/minimized") {
      // Media Player Classic's own switches, so that a copy can stand in for the player the manager
      // starts to open a video: it plays at once, and the window stays as it is.
      v.playing = true;
    } else if (!opt.empty() && opt[0] != '-' && opt[0] != '/') {
      // Any later bare argument or --file replaces this one. An empty argument is never taken as a
      // file.
      v.file = opt;  // the player's file argument
    } else if (!value(s)) {
      ok = false;
    } else if (opt == "--file") {
      v.file = s;
    } else if (opt == "--file-escaped") {
      ok = PercentDecoded(s, v.file);
    } else if (opt == "--size") {
      ok = ToSize(s, v.width, v.height);
    } else if (opt == "--rate") {
      // The rate must be positive, while the duration and start below may be zero.
      ok = ToNumber(s, v.fps) && v.fps > 0;
    } else if (opt == "--sar") {
      ok = ToRatio(s, v.sarNum, v.sarDen);
    } else if (opt == "--duration") {
      ok = ToNumber(s, v.durationSec) && v.durationSec >= 0;
    } else if (opt == "--start") {
      ok = ToNumber(s, v.startSec) && v.startSec >= 0;
    } else if (opt == "--text") {
      if (s == "utf16" || s == "unicode") o.decoder.textMode = TextMode::Utf16;
      else if (s == "ansi" || s == "8bit") o.decoder.textMode = TextMode::Ansi;
      else ok = false;
    } else if (opt == "--codepage") {
      int cp = 0;
      // Negative code pages fail, and 0 is accepted.
      ok = ToInt(s, cp) && cp >= 0;
      o.decoder.ansiCodePage = static_cast<unsigned>(cp);
    } else if (opt == "--kind") {
      ok = ToInt(s, o.decoder.decoderKind);
    } else if (opt == "--avs-order") {
      ok = ToInt(s, o.decoder.avsOrder);
    } else if (opt == "--journal") {
      o.journal = s;
    } else if (opt == "--window") {
      ok = ToSize(s, o.windowWidth, o.windowHeight);
    } else if (opt == "--black-bars") {
      ok = ParseBlackBars(s, o.blackBars);
    } else if (opt == "--crop-flood") {
      // At most 10000 flickering crop reports per frame.
      ok = ToInt(s, o.cropFlood) && o.cropFlood >= 0 && o.cropFlood <= 10000;
    } else if (opt == "--avs-plugins") {
      o.avsPlugins = s;
    } else if (opt == "--title") {
      o.title = s;
    } else if (opt == "--grab-claims") {
      // Unlike --size, zero and negative sizes are accepted, so 0x0 leaves the grab header at the
      // frame's own size.
      const size_t x = s.find_first_of("xX");
      ok = x != std::string::npos && ToInt(s.substr(0, x), o.decoder.misbehave.grabClaimWidth) &&
           ToInt(s.substr(x + 1), o.decoder.misbehave.grabClaimHeight);
    } else if (opt == "--grab-truncate") {
      ok = TryParseInt(s, o.decoder.misbehave.grabTruncateBytes) && o.decoder.misbehave.grabTruncateBytes >= 0;
    } else if (opt == "--rate-reply") {
      ok = TryParseInt(s, o.decoder.misbehave.rateReply);
      // rateReplySet makes code 24 answer with this value; a failed parse leaves it false.
      o.decoder.misbehave.rateReplySet = ok;
    } else if (opt == "--text-reply-bytes") {
      // Limited to 0..2^30, that is 1073741824 bytes.
      ok = TryParseInt(s, o.decoder.misbehave.textReplyBytes) && o.decoder.misbehave.textReplyBytes >= 0 &&
           o.decoder.misbehave.textReplyBytes <= (int64_t{1} << 30);
    } else {
      error = "unknown option: " + opt;
      return false;
    }
    if (!ok) {
      error = "bad or missing value for " + opt;
      return false;
    }
  }
  return true;
}

}  // namespace zir::emu
