/*
 * Owns the player link's Win32 ports, player tracker, ffdshow link, ffdshow registry handling and
 * exit path, and ties them to start-up and the main window. The constructor points the exit path's
 * hooks back at the link and the registry. RegistrySetup saves the user's ffdshow values before
 * Configure writes the manager's, while RemoteSetup repeats only Configure. WM_COPYDATA goes to
 * the link, except test records when the test variable is "1".
 */
#include "playerlink/win32/link_module.h"

#include <cstdlib>

#include "filterchain/win32/ffdshow_win32.h"
#include "playerlink/test_commands.h"
#include "common/text.h"
#include "platform/win32/win32_text.h"

namespace zir {

// Members are built in declaration order, so remote_ and processes_ exist before players_ gets
// them, and players_ exists before link_ does.
PlayerLinkModule::PlayerLinkModule(Registry& reg, FileSystem& fs, SettingsFiles& settings, Log& log,
                                   const Translator& tr, AppState& state)
    : reg_(reg), fs_(fs), settings_(settings), log_(log), state_(state), players_(remote_, processes_, log, tr),
      link_(remote_, players_, log, tr), ffdshow_(reg), exit_(tr) {
  const char* hooks = std::getenv(kTestHooksVariable);
  // Only the exact text "1" turns the test channel on; an unset variable or any other value leaves
  // it off.
  testHooks_ = hooks && std::string(hooks) == "1";
  link_.hooks.pumpedWait = [](int ms) { PumpMessagesFor(ms); };
  exit_.hooks.pumpedWait = [](int ms) { PumpMessagesFor(ms); };
  // These hooks capture this; exit_ is a member, so they never outlive the link and registry they
  // reach.
  exit_.hooks.restorePlainSource = [this] { link_.ReopenTrick(); };
  exit_.hooks.avisynthOff = [this] { link_.SetParam(ffparam::kAvsOn, 0); };
  exit_.hooks.restoreFfdshowSettings = [this] { ffdshow_.Restore(); };
}

void PlayerLinkModule::Attach(HWND mainWindow) { remote_.SetOwnWindow(mainWindow); }

bool PlayerLinkModule::FirstUseCheck() {
  return EnsureFfdshowDefaults(reg_, fs_, [](const std::string& cmd) { RunAndEnd(cmd, 1000, PumpMessagesFor); });
}

void PlayerLinkModule::Configure() {
  FfdshowConfig c;
  c.settingsRoot = state_.folders.settingsRoot;
  c.forceRawInDecoder = static_cast<int>(ParseIntLenient(settings_.Cascade("forceRAWinDecoder", "1")));
  c.message.fromRegistry = settings_.Manager().ReadBool("main", "FFDMsgFromReg", true);
  c.message.ffdRemoteMsg = settings_.Manager().ReadInt("main", "ffdRemoteMsg", kDefaultFfdRemoteMsg);
  c.registeredMessage = link_.RegisteredMessage();
  // With no message number back, the link keeps the one it already had.
  if (auto msg = ffdshow_.Configure("32", c)) link_.SetMessageNumber(*msg);
}

void PlayerLinkModule::RegistrySetup() {
  players_.SetBlackList(state_.settings.blackListApps);
  link_.SetX64Mode(state_.x64Mode);
  // The user's values must be saved before Configure overwrites them with the manager's.
  ffdshow_.Save("32");
  Configure();
}

void PlayerLinkModule::RemoteSetup() {
  link_.SetMultiPlayersSupport(state_.settings.multiPlayersSupport);
  Configure();
}

std::string PlayerLinkModule::FfdshowVersion() { return FfdshowVersionText(reg_, FileVersionNumbers); }

bool PlayerLinkModule::OnMessage(UINT msg, WPARAM w, LPARAM l, LRESULT& result) {
  if (msg != WM_COPYDATA) return false;
  const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
  // Every WM_COPYDATA counts as handled; only a test record can set result to 0.
  result = TRUE;
  if (testHooks_ && cds && cds->dwData == kLinkTestRecord) {
    result = OnTestCommand(reinterpret_cast<HWND>(w), *cds) ? 1 : 0;
    return true;
  }
  // A null lParam still reaches the link, as an empty record.
  if (cds) link_.OnCopyData(cds->lpData, cds->cbData);
  else link_.OnCopyData(nullptr, 0);
  return true;
}

bool PlayerLinkModule::OnTestCommand(HWND from, const COPYDATASTRUCT& cds) {
  std::string command;
  if (cds.lpData && cds.cbData) command.assign(static_cast<const char*>(cds.lpData), cds.cbData);
  while (!command.empty() && command.back() == '\0') command.pop_back();
  const std::string answer =
      command == "ffdversion" ? "ok " + FfdshowVersion() : RunLinkTestCommand(link_, command);
  if (from && IsWindow(from)) {
    COPYDATASTRUCT reply{};
    reply.dwData = kLinkTestRecord;
    reply.cbData = static_cast<DWORD>(answer.size());
    reply.lpData = const_cast<char*>(answer.data());
    DWORD_PTR r = 0;
    // answer outlives this synchronous send, so lpData stays valid while the receiver reads it;
    // the wait ends after 5000 ms.
    SendMessageTimeoutW(from, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&reply), SMTO_NORMAL, 5000, &r);
  }
  // Success means the answer starts with "ok "; a shorter answer fails the compare.
  return answer.compare(0, 3, "ok ") == 0;
}

}  // namespace zir
