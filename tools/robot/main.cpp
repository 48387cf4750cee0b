// zirrobot.exe: the desktop robot of the end-to-end tests. One command per run; one line per item on
// stdout (UTF-8); exit code 0 on success, 1 on failure or time-out, 2 on a bad command line.
#include <windows.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "emulator/model/control_channel.h"
#include "emulator/model/options.h"
#include "emulator/model/remote_settings.h"
#include "platform/win32/win32_filesystem.h"
#include "platform/win32/win32_text.h"
#include "tools/robot/dialogs.h"
#include "tools/robot/menu_spy.h"
#include "tools/robot/receiver.h"
#include "tools/robot/remote_client.h"
#include "tools/robot/window_finder.h"

namespace zir::robot {
namespace {

// Parses one robot command line, turns the window-selection options into a WindowMatch, and hands
// the command name to a Robot method that finds the target window and acts on it. wmain expands
// @FILE arguments and ParseArgs splits them into the command, positional arguments and options.
// Robot::Run checks the command name before ReadMatch reads the selection and time-out, so an
// unknown command is reported without any waiting. Each command method checks its own arguments
// before calling Target, returning 2 for bad input and 1 when the window, control or answer is
// missing. Results go to stdout through Out and OutLines, errors to stderr through Err, and kUsage
// is printed to stdout after command-line errors.
const char* kUsage =
    "zirrobot COMMAND [ARGS] [OPTIONS]    (an argument @FILE stands for the UTF-8 lines of FILE)\n"
    "Window selection (all given must hold): --class C  --caption T  --caption-has T  --pid N  --hwnd H\n"
    "  --visible   --timeout MS (waits up to MS for the window; default 0, 5000 for wait* and msgbox-*)\n"
    "  list                           hwnd, pid, visible, class, caption of each top-level window\n"
    "  wait | wait-gone               until a window matches / none does (exit 1 on time-out)\n"
    "  msgbox-text                    texts of a visible \"#32770\" dialog (select it with --caption)\n"
    "  msgbox-buttons                 id and caption of its buttons\n"
    "  msgbox-press BUTTON | --id N   press a button by caption (\"&\" ignored) or id\n"
    "  msgbox-settext TEXT            type TEXT into its first edit field (a file dialog's file name)\n"
    "  menu-items                     items of the open popup menu (\"#32768\"): depth, kind (i, g greyed, s, p), id, caption\n"
    "  menu-pick CAPTION [CAPTION...] choose the item reached through the submenus named (\"&\" ignored)\n"
    "  settext ID TEXT                the text of the window's control ID (as typing it would change it)\n"
    "  dlg-settext ID TEXT            set the text of a dialog's control (select the dialog with --caption)\n"
    "  dlg-select ID INDEX...         select list-box items or a combo-box entry, the dialog told\n"
    "  close                          post WM_CLOSE\n"
    "  command ID                     post WM_COMMAND with the id\n"
    "  hotkey ID                      post WM_HOTKEY with the id\n"
    "  post MSG [WPARAM [LPARAM]]     post any message\n"
    "  send MSG [WPARAM [LPARAM]]     send any message, print the result\n"
    "  emu COMMAND...                 control command to an emulator's video window, print its answer\n"
    "Remote requests to a \"ffdshow_remote_class\" window (select with --pid/--hwnd; --msg N overrides the\n"
    "message number the registry selects):\n"
    "  remote-msg                     print the message number in use\n"
    "  remote-get PARAM | remote-set PARAM VALUE | remote-code CODE [ARG]\n"
    "  remote-text PARAM | remote-puttext PARAM TEXT [--ansi] | remote-filename\n";

// The parsed command line: options maps each "--name" to its value, or to "1" for the flags IsFlag
// names. Flag tests presence only, so "--pid 0" counts as given.
struct Args {
  std::string command;
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;
  bool Flag(const std::string& name) const { return options.count(name) > 0; }
  std::string Opt(const std::string& name, const std::string& fallback = "") const {
    const auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
  }
};

// Only these two options take no value; every other "--name" consumes the next token.
bool IsFlag(const std::string& name) { return name == "--visible" || name == "--ansi"; }

// Any token starting with "--" and longer than two characters is an option, even right after
// another option, and a repeated option keeps its last value; a bare "--" stays positional. For
// "msgbox-press --id 6 OK" the command is msgbox-press, options["--id"] is "6" and positional
// holds "OK". False with error set when the command is missing or the last option lacks a value.
bool ParseArgs(const std::vector<std::string>& raw, Args& a, std::string& error) {
  if (raw.empty()) {
    error = "no command";
    return false;
  }
  a.command = raw[0];
  for (size_t i = 1; i < raw.size(); ++i) {
    const std::string& s = raw[i];
    if (s.rfind("--", 0) == 0 && s.size() > 2) {
      if (IsFlag(s)) {
        a.options[s] = "1";
      } else if (i + 1 < raw.size()) {
        a.options[s] = raw[++i];
      } else {
        error = "missing value for " + s;
        return false;
      }
    } else {
      a.positional.push_back(s);
    }
  }
  return true;
}

// Base 0 reads "0x1F" as hex, a leading 0 as octal and anything else as decimal. The whole string
// must be consumed, so "12ab" and the empty string fail.
bool ToNumber(const std::string& s, long long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtoll(s.c_str(), &end, 0);
  if (*end == '\0') return true;
  // Handles and messages above 0x7FFFFFFF.
  out = static_cast<long long>(std::strtoull(s.c_str(), &end, 0));
  return *end == '\0';
}

// Writes the bytes straight to the handle with WriteFile, so the UTF-8 text and its single "\n"
// reach the reader unchanged.
void Out(const std::string& line) {
  const std::string text = line + "\n";
  DWORD put = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
}

// Errors go to stderr, so stdout holds only result items.
void Err(const std::string& line) {
  const std::string text = "zirrobot: " + line + "\n";
  DWORD put = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
}

// One line per line of a text: line breaks inside an item would break "one line per item".
void OutLines(const std::string& text) {
  std::string line;
  // The loop runs one past the end so the last line is flushed. "a\r\nb" prints "a" and "b", an
  // empty text prints one empty line, and a trailing "\n" yields a final empty line.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      Out(line);
      line.clear();
    } else {
      line += text[i];
    }
  }
}

// Holds the parsed arguments, the window selection that ReadMatch builds and the time-out; Run
// performs one command per Robot.
class Robot {
 public:
  explicit Robot(const Args& a) : a_(a) {}

  int Run() {
    // Maps each command name to its method; the lambdas capture this by reference, and the map
    // lives only for this call.
    const std::map<std::string, std::function<int()>> commands = {
        {"list", [&] { return List(); }},
        {"wait", [&] { return Wait(false); }},
        {"wait-gone", [&] { return Wait(true); }},
        {"msgbox-text", [&] { return MsgBoxText(); }},
        {"msgbox-buttons", [&] { return MsgBoxButtons(); }},
        {"msgbox-press", [&] { return MsgBoxPress(); }},
        {"msgbox-settext", [&] { return MsgBoxSetText(); }},
        {"menu-items", [&] { return MenuItems(); }},
        {"menu-pick", [&] { return MenuPick(); }},
        {"settext", [&] { return SetText(nullptr); }},
        {"dlg-settext", [&] { return SetText("#32770"); }},
        {"dlg-select", [&] { return DlgSelect(); }},
        {"close", [&] { return PostTo(WM_CLOSE, 0, 0); }},
        {"command", [&] { return PostWithId(WM_COMMAND); }},
        {"hotkey", [&] { return PostWithId(WM_HOTKEY); }},
        {"post", [&] { return Message(false); }},
        {"send", [&] { return Message(true); }},
        {"emu", [&] { return Emu(); }},
        {"remote-msg", [&] { return RemoteMsg(); }},
        {"remote-get", [&] { return RemoteGet(); }},
        {"remote-set", [&] { return RemoteSet(); }},
        {"remote-code", [&] { return RemoteCode(); }},
        {"remote-text", [&] { return RemoteText(); }},
        {"remote-puttext", [&] { return RemotePutText(); }},
        {"remote-filename", [&] { return RemoteFileName(); }},
    };
    const auto it = commands.find(a_.command);
    if (it == commands.end()) {
      Err("unknown command " + a_.command);
      Out(kUsage);
      return 2;
    }
    // Selection options are read only for a known command; a bad --pid, --hwnd or --timeout exits
    // 2 before the command runs.
    if (!ReadMatch()) return 2;
    return it->second();
  }

 private:
  // Fills m_ and timeoutMs_ from the options. Commands starting with msgbox-, menu- or dlg- are
  // forced to visible windows and, like wait and wait-gone, default to a 5000 ms time-out; every
  // other command defaults to 0. An explicit --timeout overrides either default.
  bool ReadMatch() {
    m_.cls = a_.Opt("--class");
    m_.caption = a_.Opt("--caption");
    m_.captionHas = a_.Opt("--caption-has");
    m_.visibleOnly = a_.Flag("--visible");
    long long n = 0;
    if (a_.Flag("--pid")) {
      if (!ToNumber(a_.Opt("--pid"), n)) return Bad("--pid");
      m_.pid = static_cast<DWORD>(n);
    }
    if (a_.Flag("--hwnd")) {
      if (!ToNumber(a_.Opt("--hwnd"), n)) return Bad("--hwnd");
      m_.hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(n));
    }
    // A dialog is only complete once it shows: before that its buttons may not exist yet.
    const bool dialog = a_.command.rfind("msgbox-", 0) == 0 || a_.command.rfind("menu-", 0) == 0 ||
                        a_.command.rfind("dlg-", 0) == 0;
    if (dialog) m_.visibleOnly = true;
    const bool waits = dialog || a_.command == "wait" || a_.command == "wait-gone";
    if (!ToNumber(a_.Opt("--timeout", waits ? "5000" : "0"), n)) return Bad("--timeout");
    timeoutMs_ = static_cast<int>(n);
    return true;
  }

  bool Bad(const std::string& what) {
    Err("bad value for " + what);
    return false;
  }

  // The first window matching the selection, with `cls` as the class when none was given.
  std::optional<WindowInfo> Target(const char* cls = nullptr) {
    // Works on a copy, so the default class affects only this lookup and an explicit --class
    // always wins.
    WindowMatch m = m_;
    if (cls && m.cls.empty()) m.cls = cls;
    // Checked after the default class is filled in; with no selection the command fails before any
    // waiting.
    if (!m.Any()) {
      Err("select a window (--class, --caption, --caption-has, --pid or --hwnd)");
      return std::nullopt;
    }
    WindowInfo w;
    // Waits up to timeoutMs_ for a match and takes the first one into w.
    if (!WaitFor(m, timeoutMs_, false, &w)) {
      Err("no such window");
      return std::nullopt;
    }
    return w;
  }

  // Needs no selection and does not wait; whatever FindWindows returns for m_ is printed, and the
  // exit code is always 0.
  int List() {
    for (const auto& w : FindWindows(m_)) Out(FormatWindow(w));
    return 0;
  }

  // Returns 2 when nothing is selected and 1 on time-out. With gone set it succeeds once no window
  // matches, and it prints the window only when waiting for one to appear.
  int Wait(bool gone) {
    WindowInfo w;
    if (!m_.Any()) {
      Err("select a window to wait for");
      return 2;
    }
    if (!WaitFor(m_, timeoutMs_, gone, &w)) {
      Err("timed out");
      return 1;
    }
    if (!gone) Out(FormatWindow(w));
    return 0;
  }

  int MsgBoxText() {
    const auto w = Target("#32770");
    if (!w) return 1;
    // Each text goes through OutLines, so a multi-line message becomes several output lines.
    for (const auto& t : DialogTexts(w->hwnd)) OutLines(t);
    return 0;
  }

  int MsgBoxButtons() {
    const auto w = Target("#32770");
    if (!w) return 1;
    for (const auto& [id, caption] : DialogButtons(w->hwnd)) Out(std::to_string(id) + "\t" + caption);
    return 0;
  }

  int MsgBoxPress() {
    const auto w = Target("#32770");
    if (!w) return 1;
    long long id = 0;
    // A positional caption takes precedence and --id is parsed only when none is given, so
    // "msgbox-press OK --id 2" presses by caption, with id passed as 0.
    const std::string caption = a_.positional.empty() ? std::string() : a_.positional[0];
    if (caption.empty() && !ToNumber(a_.Opt("--id"), id)) {
      Err("name the button by caption or --id");
      return 2;
    }
    if (!PressDialogButton(w->hwnd, caption, static_cast<int>(id))) {
      Err("no such button");
      return 1;
    }
    // Prints HandleText of the dialog that took the press.
    Out(HandleText(w->hwnd));
    return 0;
  }

  int MsgBoxSetText() {
    const auto w = Target("#32770");
    if (!w) return 1;
    if (a_.positional.empty()) {
      Err("give the text");
      return 2;
    }
    if (!SetDialogEditText(w->hwnd, a_.positional[0])) {
      Err("no edit field");
      return 1;
    }
    Out(HandleText(w->hwnd));
    return 0;
  }

  // Finds the visible popup-menu window and reads its items through the spy library, using the
  // same time-out. It yields the popup handle together with the items so that MenuPick can post
  // keys to it.
  std::optional<std::pair<HWND, std::vector<PopupItem>>> OpenMenu() {
    const auto w = Target("#32768");
    if (!w) return std::nullopt;
    std::vector<PopupItem> items;
    std::string error;
    if (!ReadPopupMenu(w->hwnd, timeoutMs_, items, error)) {
      Err(error);
      return std::nullopt;
    }
    return std::make_pair(w->hwnd, items);
  }

  int MenuItems() {
    const auto menu = OpenMenu();
    if (!menu) return 1;
    for (const PopupItem& i : menu->second)
      Out(std::to_string(i.depth) + "\t" + i.kind + "\t" + std::to_string(i.id) + "\t" + i.caption);
    return 0;
  }

  int MenuPick() {
    if (a_.positional.empty()) {
      Err("name the item by its caption (submenus first)");
      return 2;
    }
    const auto menu = OpenMenu();
    if (!menu) return 1;
    std::string error;
    // The path is the positional captions, submenus first; an empty key list means the path
    // failed, and error says why.
    const std::vector<int> keys = KeysToPick(menu->second, a_.positional, error);
    if (keys.empty()) {
      Err(error);
      return 1;
    }
    // Returns 0 once the keys are posted; whether the menu acted on them is not checked.
    PressKeys(menu->first, keys);
    return 0;
  }

  // "settext" reaches a control of any window, "dlg-settext" one of a dialog ("#32770" unless --class says).
  int SetText(const char* windowClass) {
    long long id = 0;
    // Arguments are checked before Target, so a bad command line exits 2 without waiting for a
    // window. With windowClass null, settext gets no default class and needs its own selection
    // option.
    if (a_.positional.size() < 2 || !ToNumber(a_.positional[0], id)) {
      Err("give the control id and the text");
      return 2;
    }
    const auto w = Target(windowClass);
    if (!w) return 1;
    if (!SetDialogItemText(w->hwnd, static_cast<int>(id), a_.positional[1])) {
      Err("no control " + a_.positional[0] + ", or the window did not answer");
      return 1;
    }
    return 0;
  }

  int DlgSelect() {
    long long id = 0, n = 0;
    std::vector<int> indexes;
    // Collects indexes from the second positional argument on and stops at the first non-number;
    // the check below rejects any leftover. "dlg-select 1001 0 2" gives id 1001 and indexes {0,
    // 2}, while "dlg-select 1001 x" exits 2.
    for (size_t i = 1; i < a_.positional.size(); ++i) {
      if (!ToNumber(a_.positional[i], n)) break;
      indexes.push_back(static_cast<int>(n));
    }
    if (a_.positional.empty() || !ToNumber(a_.positional[0], id) || indexes.size() + 1 != a_.positional.size() ||
        indexes.empty()) {
      Err("give ID INDEX...");
      return 2;
    }
    const auto w = Target("#32770");
    if (!w) return 1;
    if (!SelectDialogItems(w->hwnd, static_cast<int>(id), indexes)) {
      Err("no such control");
      return 1;
    }
    return 0;
  }

  int PostTo(UINT msg, WPARAM wp, LPARAM lp) {
    // Target() adds no default class, so close, command, hotkey and post need an explicit
    // selection.
    const auto w = Target();
    if (!w) return 1;
    // PostMessageW returns at once; success only means that the message was queued.
    if (!PostMessageW(w->hwnd, msg, wp, lp)) {
      Err("post failed: " + LastErrorText());
      return 1;
    }
    Out(HandleText(w->hwnd));
    return 0;
  }

  int PostWithId(UINT msg) {
    long long id = 0;
    if (a_.positional.empty() || !ToNumber(a_.positional[0], id)) {
      Err("give the id");
      return 2;
    }
    // The id goes in wParam with lParam 0: "command 40001" posts WM_COMMAND with wParam 40001.
    return PostTo(msg, static_cast<WPARAM>(id), 0);
  }

  int Message(bool send) {
    long long msg = 0, wp = 0, lp = 0;
    const auto& p = a_.positional;
    // MSG is required; WPARAM and LPARAM default to 0 when absent, and any that is given must be a
    // number.
    if (p.empty() || !ToNumber(p[0], msg) || (p.size() > 1 && !ToNumber(p[1], wp)) ||
        (p.size() > 2 && !ToNumber(p[2], lp))) {
      Err("give MSG [WPARAM [LPARAM]] as numbers");
      return 2;
    }
    if (!send) return PostTo(static_cast<UINT>(msg), static_cast<WPARAM>(wp), static_cast<LPARAM>(lp));
    const auto w = Target();
    if (!w) return 1;
    DWORD_PTR r = 0;
    // The 5000 ms limit keeps a hung target from blocking the robot; the result is printed as a
    // signed number.
    if (!SendMessageTimeoutW(w->hwnd, static_cast<UINT>(msg), static_cast<WPARAM>(wp), static_cast<LPARAM>(lp),
                             SMTO_NORMAL, 5000, &r)) {
      Err("send failed or timed out");
      return 1;
    }
    Out(std::to_string(static_cast<long>(r)));
    return 0;
  }

  int Emu() {
    if (a_.positional.empty()) {
      Err("give the control command");
      return 2;
    }
    std::string command;
    // Joins the positional arguments with single spaces, so "emu seek 10" sends "seek 10".
    for (const auto& p : a_.positional) command += (command.empty() ? "" : " ") + p;
    const auto w = Target(emu::kPlayerClass);
    if (!w) return 1;
    // The receiver must exist before the send: its handle goes in wParam, and an answer sent back
    // to it arrives while SendMessageTimeoutW waits.
    Receiver receiver;
    COPYDATASTRUCT cds{};
    cds.dwData = emu::kControlRecord;
    // The command goes without a terminating zero; cbData counts only its characters.
    cds.cbData = static_cast<DWORD>(command.size());
    cds.lpData = const_cast<char*>(command.data());
    DWORD_PTR r = 0;
    if (!SendMessageTimeoutW(w->hwnd, WM_COPYDATA, reinterpret_cast<WPARAM>(receiver.Handle()),
                             reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 5000, &r)) {
      Err("the emulator did not answer");
      return 1;
    }
    // A reply received during the send is printed as it came; without one, only the return value
    // is shown, as "ok" or "error". The exit code is 0 only for a return value of exactly 1.
    Out(receiver.Received() ? receiver.Bytes() : std::string(r ? "ok" : "error"));
    return r == 1 ? 0 : 1;
  }

  // Finds the remote window and builds a client on the caller's receiver, which must outlive the
  // client. Without --msg the number stays 0, so RemoteClient falls back to DecoderMessageNumber.
  std::optional<RemoteClient> Remote(Receiver& receiver) {
    const auto w = Target(kRemoteWindowClass);
    if (!w) return std::nullopt;
    long long msg = 0;
    if (a_.Flag("--msg") && !ToNumber(a_.Opt("--msg"), msg)) {
      Bad("--msg");
      return std::nullopt;
    }
    return RemoteClient(w->hwnd, static_cast<UINT>(msg), receiver);
  }

  // Prints an error when argument i is absent or not a number; callers then exit 2.
  bool IntArg(size_t i, long long& out) {
    if (a_.positional.size() > i && ToNumber(a_.positional[i], out)) return true;
    Err("missing or bad number argument");
    return false;
  }

  int RemoteMsg() {
    Receiver receiver;
    auto r = Remote(receiver);
    if (!r) return 1;
    Out(std::to_string(r->MessageNumber()));
    return 0;
  }

  // An empty value means the send failed or timed out.
  int PrintReply(std::optional<LRESULT> v) {
    if (!v) {
      Err("no answer");
      return 1;
    }
    Out(std::to_string(static_cast<long>(*v)));
    return 0;
  }

  int RemoteGet() {
    long long id = 0;
    if (!IntArg(0, id)) return 2;
    Receiver receiver;
    auto r = Remote(receiver);
    return r ? PrintReply(r->GetParam(static_cast<int>(id))) : 1;
  }

  int RemoteSet() {
    long long id = 0, value = 0;
    if (!IntArg(0, id) || !IntArg(1, value)) return 2;
    Receiver receiver;
    auto r = Remote(receiver);
    if (!r) return 1;
    // SetParam succeeds only when both of its sends are answered.
    if (!r->SetParam(static_cast<int>(id), static_cast<LPARAM>(value))) {
      Err("no answer");
      return 1;
    }
    return 0;
  }

  int RemoteCode() {
    long long code = 0, arg = 0;
    if (!IntArg(0, code)) return 2;
    // ARG is optional and defaults to 0, but when given it must be a number.
    if (a_.positional.size() > 1 && !IntArg(1, arg)) return 2;
    Receiver receiver;
    auto r = Remote(receiver);
    return r ? PrintReply(r->Code(static_cast<WPARAM>(code), static_cast<LPARAM>(arg))) : 1;
  }

  int PrintText(const std::optional<std::string>& text) {
    if (!text) {
      Err("no text answer");
      return 1;
    }
    OutLines(*text);
    return 0;
  }

  int RemoteText() {
    long long id = 0;
    if (!IntArg(0, id)) return 2;
    Receiver receiver;
    auto r = Remote(receiver);
    return r ? PrintText(r->GetParamText(static_cast<int>(id))) : 1;
  }

  int RemotePutText() {
    long long id = 0;
    if (!IntArg(0, id)) return 2;
    // A missing TEXT is sent as an empty string.
    const std::string text = a_.positional.size() > 1 ? a_.positional[1] : std::string();
    Receiver receiver;
    auto r = Remote(receiver);
    if (!r) return 1;
    if (!r->PutParamText(static_cast<int>(id), text, a_.Flag("--ansi"))) {
      Err("no answer");
      return 1;
    }
    return 0;
  }

  int RemoteFileName() {
    Receiver receiver;
    auto r = Remote(receiver);
    return r ? PrintText(r->SourceFileName()) : 1;
  }

  // A reference, so the Args must outlive the Robot, as wmain's local does.
  const Args& a_;
  WindowMatch m_;
  int timeoutMs_ = 0;
};

}  // namespace
}  // namespace zir::robot

// Converts each wide argument with Narrow, expands @FILE arguments through the real file system,
// then parses. Either failure prints the error and the usage and exits 2; otherwise Run's result
// becomes the exit code.
int wmain(int argc, wchar_t** argv) {
  zir::InstallAnsiCodePage();
  std::vector<std::string> raw;
  for (int i = 1; i < argc; ++i) raw.push_back(zir::Narrow(argv[i]));
  zir::Win32FileSystem fs;
  zir::robot::Args args;
  std::string error;
  if (!zir::emu::ExpandArgumentFiles(raw, fs, error) || !zir::robot::ParseArgs(raw, args, error)) {
    zir::robot::Err(error);
    zir::robot::Out(zir::robot::kUsage);
    return 2;
  }
  return zir::robot::Robot(args).Run();
}
