/*
 * Implements the FfdshowSetup port over the player link and the ffdshow registry, and Form1's
 * WM_COPYDATA handler. Configure gathers the settings and the link's registered message into an
 * FfdshowConfig, and SaveAndConfigure and RemoteSetup push state to the tracker or link before
 * calling it. LinkMessages sends each copy-data record either to the test channel, if the switch
 * read at construction is on and the record carries kLinkTestRecord, or to the link's OnCopyData.
 * Each test command is answered to its sender as a copy-data reply with the same tag.
 */
#include "link_adapters.h"

#include <cstdlib>

#include "app/settings_catalogue.h"
#include "common/text.h"
#include "platform/win32/process_runner.h"
#include "platform/win32/version_resource.h"
#include "playerlink/test_commands.h"

namespace zir {

namespace {
// ffdshow's configuration dialog writes its defaults; it is given a second and then closed.
class TimedConfiguration : public FfdshowConfiguration {
 public:
  explicit TimedConfiguration(MessagePump& pump) : pump_(pump) {}
  void Run(const std::string& commandLine) override {
    ProcessRun run;
    run.commandLine = commandLine;
    run.waitMs = 1000;
    run.endWhenOverdue = true;
    RunProcess(run, pump_);
  }

 private:
  MessagePump& pump_;
};
}  // namespace

bool FfdshowSetupOverLink::FirstUseCheck() {
  TimedConfiguration configuration(pump_);
  return EnsureFfdshowDefaults(reg_, fs_, configuration);
}

void FfdshowSetupOverLink::Configure() {
  FfdshowConfig c;
  c.settingsRoot = state_.folders.settingsRoot;
  c.forceRawInDecoder = static_cast<int>(ReadInt(settings_, setting::forceRAWinDecoder));
  c.message.fromRegistry = ReadBool(settings_, setting::FFDMsgFromReg);
  c.message.ffdRemoteMsg = ReadInt(settings_, setting::ffdRemoteMsg);
  c.registeredMessage = link_.RegisteredMessage();
  // The link switches to a new message number only when Configure returns one; otherwise it keeps
  // its current number.
  if (auto msg = ffdshow_.Configure("32", c)) link_.SetMessageNumber(*msg);
}

void FfdshowSetupOverLink::SaveAndConfigure() {
  players_.SetBlackList(state_.settings.blackListApps);
  link_.SetX64Mode(state_.x64Mode);
  ffdshow_.Save("32");
  Configure();
}

void FfdshowSetupOverLink::RemoteSetup() {
  link_.SetMultiPlayersSupport(state_.settings.multiPlayersSupport);
  Configure();
}

std::string FfdshowSetupOverLink::VersionText() {
  Win32FileVersionReader versions;
  return FfdshowVersionText(reg_, versions);
}

LinkMessages::LinkMessages(const LinkMessagesParts& parts) : p_(parts) {
  const char* hooks = std::getenv(kTestHooksVariable);
  // Read once, at construction: only the exact value "1" turns the channel on, and later changes
  // to the environment have no effect.
  testHooks_ = hooks && std::string(hooks) == "1";
}

bool LinkMessages::OnMessage(UINT msg, WPARAM w, LPARAM l, LRESULT& result) {
  if (msg != WM_COPYDATA) return false;
  const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
  // Set before branching, so every record passed to the link is acknowledged with TRUE; the test
  // branch overwrites it with 1 or 0 depending on its answer.
  result = TRUE;
  if (testHooks_ && cds && cds->dwData == kLinkTestRecord) {
    result = OnTestCommand(reinterpret_cast<HWND>(w), *cds) ? 1 : 0;
    return true;
  }
  // A missing COPYDATASTRUCT still reaches the link, as an empty record.
  if (cds) p_.link.OnCopyData(cds->lpData, cds->cbData);
  else p_.link.OnCopyData(nullptr, 0);
  return true;
}

bool LinkMessages::OnTestCommand(HWND from, const COPYDATASTRUCT& cds) {
  std::string command;
  // Trailing NULs are stripped, so a sender that includes the string's terminator still matches:
  // "perfwindow\0" (11 bytes) becomes "perfwindow".
  if (cds.lpData && cds.cbData) command.assign(static_cast<const char*>(cds.lpData), cds.cbData);
  while (!command.empty() && command.back() == '\0') command.pop_back();
  std::string answer;
  if (command == "ffdversion") {
    answer = "ok " + p_.ffdshow.VersionText();
  } else if (command.compare(0, 5, "hook ") == 0) {
    // hook KEY VALUE: the user's hook of that setting, waited for.
    const std::string rest = command.substr(5);
    // "hook KEY VALUE" gives rest "KEY VALUE", blank 3, key "KEY" and value "VALUE"; "hook KEY"
    // has no blank, so the whole rest is the key and the value is empty.
    const size_t blank = rest.find(' ');
    p_.commands.RunHook(rest.substr(0, blank), blank == std::string::npos ? "" : rest.substr(blank + 1));
    answer = "ok ran";
  } else if (command.compare(0, 8, "autorun ") == 0 && command.size() == 11) {
    // Only the 11-character form "autorun E A" gets here, and positions 8 and 10 are the flags:
    // any character but '1' means false. Other lengths fall through to RunLinkTestCommand.
    answer = std::string("ok ") + (p_.environment.Autorun(command[8] == '1', command[10] == '1') ? "1" : "0");
  } else if (command.compare(0, 9, "profiles ") == 0) {
    const std::string what = command.substr(9);
    if (what == "add") p_.profiles.ShowAdd();
    else if (what == "delete") p_.profiles.ShowDelete();
    else if (what == "editor") p_.profiles.ShowEditor();
    else if (what.compare(0, 5, "show ") == 0) p_.profiles.ShowSetup(what.substr(5));
    // An unknown sub-word opens nothing but still answers "ok 1".
    answer = "ok 1";
  } else if (command == "perfwindow") {
    p_.graphs.Show();
    answer = "ok 1";
  } else if (command == "resetwindow") {
    p_.reset.Show();
    answer = "ok 1";
  } else if (command.compare(0, 10, "cropwindow") == 0) {
    // cropwindow [live] [L:T:R:B]
    p_.cropWindow.Show();
    for (const std::string& word : Split(command.substr(10), ' ')) {
      if (word == "live")
        p_.cropWindow.ClickLive();
      else if (!word.empty())
        p_.cropWindow.TypeCrop(word);
    }
    answer = std::string("ok ") + (p_.cropWindow.Shown() ? "1" : "0");
  } else {
    answer = RunLinkTestCommand(p_.link, command);
  }
  // The answer is sent only to a sender window that still exists. The timeout caps the wait at
  // 5000 ms, and the reply points into `answer`, which stays alive during this synchronous send.
  if (from && IsWindow(from)) {
    COPYDATASTRUCT reply{};
    reply.dwData = kLinkTestRecord;
    reply.cbData = static_cast<DWORD>(answer.size());
    reply.lpData = const_cast<char*>(answer.data());
    DWORD_PTR r = 0;
    SendMessageTimeoutW(from, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&reply), SMTO_NORMAL, 5000, &r);
  }
  // Only answers starting with "ok " count as success, which becomes the message result.
  return answer.compare(0, 3, "ok ") == 0;
}

}  // namespace zir
