/*
 * Reads an AviSynth script once, left to right, keeping a read position, a line number, the
 * bracket depths and a set of callable function names, and stops at the first fault with a message
 * naming the path and line. Known names start from a fixed set. A `function` definition adds its
 * name, and a LoadPlugin call with a literal path adds the plug-in's functions once the file is
 * found to exist. The result carries the ok flag, the error text, each called function once in
 * order of first use, and the plug-ins loaded.
 */
#include "emulator/model/avs_script_check.h"

#include <cctype>
#include <set>

#include "common/text.h"

namespace zir::emu {

namespace {

// AviSynth's own functions that scripts for a player use, ffdshow's source, and MVTools2.
const std::set<std::string>& KnownFunctions() {
  // Built once, on the first call. The names are stored lowercase because every lookup uses the
  // lowered identifier.
  static const std::set<std::string> names = [] {
    std::set<std::string> s;
    for (const char* n :
         {"ffdshow_source", "import", "loadplugin", "loadcplugin", "crop", "addborders", "bicubicresize",
          "bilinearresize", "lanczosresize", "lanczos4resize", "spline16resize", "spline36resize", "spline64resize",
          "pointresize", "selecteven", "selectodd", "selectevery", "assumefps", "changefps", "convertfps",
          "converttoyv12", "converttoyuy2", "converttorgb32", "converttorgb24", "subtitle", "writefile",
          "writefilestart", "writefileend", "writefileif", "trim", "directshowsource", "avisource",
          "frameratenumerator", "frameratedenominator", "framerate", "width", "height", "framecount", "string",
          "int", "float", "round", "floor", "ceil", "abs", "min", "max", "default", "defined", "assert", "eval",
          "exist", "prefetch", "setmtmode", "setmemorymax", "setfiltermtmode", "info", "version", "blankclip",
          "stackhorizontal", "stackvertical", "overlay", "levels", "tweak", "sharpen", "blur", "value", "select",
          "nop", "isclip", "isint", "isfloat", "isstring", "isbool", "leftstr", "rightstr", "midstr", "findstr",
          "strlen", "lcase", "ucase", "fliphorizontal", "flipvertical", "turnleft", "turnright", "killaudio",
          "scriptclip",
          // MVTools2
          "msuper", "manalyse", "mrecalculate", "mflowfps", "mblockfps", "mflowinter", "mflowblur", "mcompensate",
          "mdegrain1", "mdegrain2", "mdegrain3", "mmask", "mshow", "mscdetection", "mfinest"})
      s.insert(n);
    return s;
  }();
  return names;
}

// The functions a plug-in adds, by its file name.
std::vector<std::string> PluginFunctions(const std::string& file) {
  // Compared lowercased, so the case of the plug-in's file name does not matter. The returned
  // names are lowercase to match the lookups.
  const std::string name = ToLowerAscii(FileNameOf(file));
  if (name == "zirflow1.dll" || name == "zirflow2.dll") return {"zrsmoothfps"};
  return {};
}

// The cast to unsigned char keeps bytes at or above 0x80, such as UTF-8 lead bytes, out of the
// negative range these functions do not accept.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdent(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Holds references to the text and path, so it must not outlive them. CheckAvsScript keeps it
// local.
struct Checker {
  Checker(const std::string& text, const std::string& p, FileSystem& files) : t(text), path(p), fs(files) {}
  const std::string& t;
  const std::string& path;
  FileSystem& fs;
  ScriptCheck out;
  // A copy per check, so script functions and plug-in functions found in one script never become
  // known in the next.
  std::set<std::string> known = KnownFunctions();
  std::set<std::string> seen;
  // `i` is the read position. `line` starts at 1 and rises at each newline, including newlines
  // inside triple-quoted strings.
  size_t i = 0;
  int line = 1;

  bool Error(const std::string& what) {
    out.ok = false;
    out.error = "Script error: " + what + "\n(" + path + ", line " + std::to_string(line) + ")";
    return false;
  }
  void SkipBlanks() {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  }
  // The string literal at i (after the opening quote or quotes); its text in `s`.
  bool String(std::string& s) {
    // A triple-quoted string may span lines. A single-quoted one ends at the next quote and must
    // not cross a newline, so `"abc` followed by a line break is reported as unterminated.
    const bool triple = t.compare(i, 3, "\"\"\"") == 0;
    const size_t start = i + (triple ? 3 : 1);
    const size_t end = t.find(triple ? "\"\"\"" : "\"", start);
    const size_t nl = t.find('\n', start);
    if (end == std::string::npos || (!triple && nl != std::string::npos && nl < end))
      return Error("unterminated string");
    s = t.substr(start, end - start);
    // Newlines inside the string are counted so that later error messages keep the right line.
    for (char c : s)
      if (c == '\n') ++line;
    i = end + (triple ? 3 : 1);
    return true;
  }
  // Identifiers that are syntax, not functions.
  static bool Keyword(const std::string& lower) {
    return lower == "function" || lower == "return" || lower == "global" || lower == "try" || lower == "catch" ||
           lower == "if" || lower == "else" || lower == "while" || lower == "for" || lower == "last" ||
           lower == "true" || lower == "false";
  }
  // An unknown name stops the check. Only the first use of each lowercased name is recorded, with
  // the spelling of that first use, so `Crop` followed by `crop` adds one entry.
  bool Call(const std::string& name) {
    const std::string lower = ToLowerAscii(name);
    if (!known.count(lower)) return Error("there is no function named \"" + name + "\"");
    if (seen.insert(lower).second) out.calls.push_back(name);
    return true;
  }
  // LoadPlugin("file"): the file must exist; its functions become known.
  bool LoadPlugin() {
    SkipBlanks();
    // Without a parenthesis, or with a path that is not a string literal, nothing is checked and
    // the call passes.
    if (i >= t.size() || t[i] != '(') return true;
    size_t j = i + 1;
    while (j < t.size() && (t[j] == ' ' || t[j] == '\t')) ++j;
    if (j >= t.size() || t[j] != '"') return true;  // a computed path: not checked
    const size_t save = i;
    i = j;
    std::string file;
    if (!String(file)) return false;
    // The position is restored to the `(` so that Run's loop still counts the parenthesis and
    // reads the string again.
    i = save;
    if (!fs.FileExists(file)) return Error("LoadPlugin: unable to load \"" + file + "\"");
    out.plugins.push_back(file);
    for (const auto& f : PluginFunctions(file)) known.insert(f);
    return true;
  }

  bool Run() {
    // `parenLine` remembers where the outermost open `(` began, for the message about a missing
    // `)`.
    int parens = 0, braces = 0;
    int parenLine = 0;
    bool afterFunctionKeyword = false;
    while (i < t.size()) {
      const char c = t[i];
      if (c == '\n') {
        ++line;
        ++i;
      } else if (c == '#') {
        while (i < t.size() && t[i] != '\n') ++i;
      } else if (c == '"') {
        std::string s;
        if (!String(s)) return false;
      } else if (c == '(') {
        // Set only when the depth goes from 0 to 1.
        if (parens++ == 0) parenLine = line;
        ++i;
      } else if (c == ')') {
        if (--parens < 0) return Error("unexpected \")\"");
        ++i;
      } else if (c == '{') {
        ++braces;
        ++i;
      } else if (c == '}') {
        if (--braces < 0) return Error("unexpected \"}\"");
        ++i;
      } else if (IsIdentStart(c)) {
        const size_t start = i;
        while (i < t.size() && IsIdent(t[i])) ++i;
        const std::string name = t.substr(start, i - start);
        const std::string lower = ToLowerAscii(name);
        // The identifier after `function` is a definition. It becomes callable only for calls
        // later in the text, so a call placed above its definition fails.
        if (afterFunctionKeyword) {
          known.insert(lower);  // a script function: callable from here on
          afterFunctionKeyword = false;
          continue;
        }
        if (lower == "function") {
          afterFunctionKeyword = true;
          continue;
        }
        SkipBlanks();
        // An identifier counts as a call only when a `(` follows it after spaces or tabs. In
        // `last.Crop(0,0,0,0)`, `last` is skipped and `Crop` is checked. Keywords such as `if(`
        // are skipped too.
        const bool call = i < t.size() && t[i] == '(';
        if (!call || Keyword(lower)) continue;
        if (!Call(name)) return false;
        if (lower == "loadplugin" && !LoadPlugin()) return false;
      } else {
        // Digits, operators, commas, dots and any other bytes are passed over.
        ++i;
      }
    }
    if (parens > 0) {
      line = parenLine;
      return Error("\"(\" without its \")\"");
    }
    if (braces > 0) return Error("\"{\" without its \"}\"");
    return true;
  }
};

}  // namespace

ScriptCheck CheckAvsScript(const std::string& text, const std::string& path, FileSystem& fs) {
  Checker c(text, path, fs);
  // Run's return value is not needed here, because `out` already holds the ok flag and the error.
  c.Run();
  return c.out;
}

}  // namespace zir::emu
