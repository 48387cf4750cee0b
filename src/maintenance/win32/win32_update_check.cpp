/*
 * Connects the portable update checker to Windows and to the manager's settings. The user id lives
 * in the current user's registry key and is made from a new GUID only once. The checker is built
 * on the first start, with the server, the id and the installed versions fixed at that moment, and
 * it receives the socket's events through Form1's messages. Two notice windows, one for a new
 * version and one for the announcement, each call back into an actions object. That object writes
 * its check box to ZIRMgr.ini and reports a refused write through Stored. Win32LocaleDates formats
 * and parses dates in the user's locale format.
 */
#include "maintenance/win32/win32_update_check.h"

#include <objbase.h>
#include <shellapi.h>

#include "app/web_pages.h"
#include "maintenance/locale_dates.h"
#include "platform/win32/win32_text.h"

namespace zir {

namespace {

constexpr char kUserKey[] = "Software\\ZIR-Team\\ZIR\\";
// Said in a window whose page this build does not name; its go button is greyed.
constexpr char kNoPage[] = "Адрес страницы в этой сборке программы не задан.";

void OpenPage(const std::string& url) {
  // Nothing opens for an empty address.
  if (url.empty()) return;  // a page this build does not name
  ShellExecuteW(nullptr, L"open", Wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::string LocaleText(LCTYPE type) {
  wchar_t buf[80] = {};
  // Empty when GetLocaleInfoW fails, which leaves the parse without that locale detail.
  return GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buf, 80) > 0 ? Narrow(buf) : "";
}

// Whether the interface speaks English: the download page has an English edition.
bool EnglishInterface(const Translator& tr) { return tr.Tr("Отмена") == "Cancel"; }

}  // namespace

std::string Win32LocaleDates::Format(int64_t localMs) {
  // The fields are narrowed to WORD without range checks, so the values must already be valid
  // calendar values.
  const LocalTime t = ToLocalTime(localMs);
  SYSTEMTIME st = {};
  st.wYear = static_cast<WORD>(t.year);
  st.wMonth = static_cast<WORD>(t.month);
  st.wDay = static_cast<WORD>(t.day);
  st.wHour = static_cast<WORD>(t.hour);
  st.wMinute = static_cast<WORD>(t.minute);
  st.wSecond = static_cast<WORD>(t.second);
  wchar_t date[80] = {}, time[80] = {};
  GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 80);
  GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, 80);
  // Short date, then time, joined with one space, for example "05.03.2024 14:07:00" under a
  // Russian locale.
  return Narrow(date) + " " + Narrow(time);
}

bool Win32LocaleDates::Parse(const std::string& text, int64_t& localMs) {
  DateLayout layout;
  // The day, month and year order comes from the locale's short date pattern.
  layout.order = DateOrderOf(LocaleText(LOCALE_SSHORTDATE));
  // An LOCALE_ITIME of "0" means a 12-hour clock, so the AM and PM designators are also given to
  // the parser; under a 24-hour clock they stay empty.
  if (LocaleText(LOCALE_ITIME) == "0") {
    layout.am = LocaleText(LOCALE_S1159);
    layout.pm = LocaleText(LOCALE_S2359);
  }
  return ParseLocalDateTime(text, layout, localMs);
}

class Win32UpdateCheck::NewVersionActions : public NoticeActions {
 public:
  explicit NewVersionActions(Win32UpdateCheck& owner) : o_(owner) {}
  // "не проверять обновления": checking stops (or starts again) at once.
  void CheckChanged(bool checked) override {
    // The box means "don't check", so the setting holds its inverse, and the in-memory setting
    // changes before the file write.
    o_.p_.state.settings.checkForUpdates = !checked;
    o_.Stored(o_.Ini().WriteBool("main", "CheckForUpdates", !checked));
  }
  void Go() override { OpenPage(Page()); }
  std::string Page() const {
    // The page is chosen at each call from the interface language, and ShowNewVersion uses the
    // same choice to decide whether its go button is enabled.
    return BuildWebPage(EnglishInterface(o_.p_.tr) ? WebPage::DownloadEnglish : WebPage::Download);
  }

 private:
  Win32UpdateCheck& o_;
};

class Win32UpdateCheck::AnnouncementActions : public NoticeActions, public AnnouncementWindow {
 public:
  explicit AnnouncementActions(Win32UpdateCheck& owner) : o_(owner) {}
  // Here a ticked box is stored as it is, meaning the announcement is not shown again.
  void CheckChanged(bool checked) override { o_.Stored(o_.Ini().WriteBool("main", "DontShowIndieWnd", checked)); }
  void Go() override { OpenPage(BuildWebPage(WebPage::Campaign)); }
  void Show(const AnnouncementTexts& t) override {
    NoticeTexts n;
    n.title = t.title;
    n.lines = {t.lead, t.campaign, t.ends};
    // When the build names no campaign page, the go button is greyed and one more line explains
    // why.
    n.goEnabled = !BuildWebPage(WebPage::Campaign).empty();
    if (!n.goEnabled) n.lines.push_back(o_.p_.tr.Tr(kNoPage));
    n.check = t.dontShow;
    n.go = t.open;
    n.cancel = t.cancel;
    // The box starts from the stored choice, or unticked when nothing is stored.
    n.checked = o_.Ini().ReadBool("main", "DontShowIndieWnd", false);
    o_.announcementWindow_->Show(n);
  }

 private:
  Win32UpdateCheck& o_;
};

Win32UpdateCheck::Win32UpdateCheck(const UpdateCheckParts& parts)
    : p_(parts), socket_(parts.form1, kSocketMessage, kSocketResolveMessage) {
  newVersionActions_ = std::make_unique<NewVersionActions>(*this);
  announcementActions_ = std::make_unique<AnnouncementActions>(*this);
  // The windows hold references to the actions objects, so the actions are created first; being
  // declared earlier, they are also destroyed after the windows.
  newVersion_ = std::make_unique<NoticeWindow>(L"TNewVersionForm", *newVersionActions_);
  announcementWindow_ = std::make_unique<NoticeWindow>(L"TIndieForm", *announcementActions_);
}

// checker_ is destroyed before socket_, so the socket is detached first and cannot forward a late
// message to a checker that no longer exists.
Win32UpdateCheck::~Win32UpdateCheck() { socket_.SetCheck(nullptr); }

void Win32UpdateCheck::EnsureUserId() {
  // A stored non-empty id is reused, so the id stays the same across runs.
  if (auto id = p_.reg.ReadString(RegRoot::CurrentUser, kUserKey, "UserID"); id && !id->empty()) {
    userId_ = *id;
    return;
  }
  GUID guid;
  wchar_t text[64] = {};
  // On failure userId_ stays empty and nothing is stored, so the next start tries again.
  if (CoCreateGuid(&guid) != S_OK || StringFromGUID2(guid, text, 64) == 0) {
    p_.log.Line("Updates: UserID: CoCreateGuid failed");
    return;
  }
  userId_ = UserIdFromGuid(Narrow(text));
  p_.reg.WriteString(RegRoot::CurrentUser, kUserKey, "UserID", userId_);
}

UpdateServer Win32UpdateCheck::Server() {
  // The build's server (none unless the build names one), or ZIRMgr.ini's UpdateHost for a mirror or a test.
  UpdateServer server;
  const std::string built(BuildUpdateServer());
  // The build's server is parsed first, so a valid UpdateHost parsed afterwards takes its place.
  if (!built.empty() && !ParseUpdateServer(built, server)) p_.log.Line("Updates: the build's update server " + built + " is no host[:port]");
  const std::string custom = Ini().ReadString("main", "UpdateHost", "");
  if (!custom.empty() && !ParseUpdateServer(custom, server))
    p_.log.Line("Updates: UpdateHost=" + custom + ": " + p_.tr.Tr("неверное значение, используется") + " " +
                (server.Configured() ? server.Authority() : "-"));
  return server;
}

UpdateChecker& Win32UpdateCheck::Checker() {
  // Created once. EnsureUserId must run before the first start, otherwise the checker keeps an
  // empty id for its whole life, and later changes to the RIZevedu findings are not seen either.
  if (!checker_) {
    // Made at the first check: the user id and the installed versions are known by then.
    UpdateCheckerConfig config;
    config.server = Server();
    config.userId = userId_;
    config.installed.manager = p_.state.version.manager;
    config.installed.pluginInstalled = p_.environment.RizevedInstalled();
    config.installed.plugin = p_.environment.RizevedVersion();
    checker_ = std::make_unique<UpdateChecker>(socket_, Ini(), p_.clock, p_.log, p_.tr, *this, dates_,
                                               config);
    // From here on the socket's events go to this checker.
    socket_.SetCheck(checker_.get());
  }
  return *checker_;
}

// A check box of the notices that ZIRMgr.ini refused: the user is told, the choice would not last.
void Win32UpdateCheck::Stored(bool stored) {
  // A refused write is reported with ZIRMgr.ini's path.
  if (!stored) TellUnsavedChange({Ini().Path()}, p_.log, p_.boxes, p_.tr);
}

// The flag is ignored; the checker is started with true either way.
void Win32UpdateCheck::AtStartup(bool) { Checker().Start(true); }

void Win32UpdateCheck::Periodic() { Checker().Start(false); }

void Win32UpdateCheck::UserSwitchedOn() {
  // Set before Start so this run's outcome is reported in message boxes.
  Checker().SetUserInitiated(true);
  Checker().Start(false);
}

bool Win32UpdateCheck::OnMessage(UINT msg, WPARAM w, LPARAM l, LRESULT& result) {
  result = 0;
  // The result is always 0; the return value tells whether the socket handled the message.
  return socket_.OnMessage(msg, w, l);
}

void Win32UpdateCheck::ShowNewVersion(const NewVersionTexts& t) {
  NoticeTexts n;
  n.title = t.title;
  n.lines = {t.heading, t.versionLine, t.changesNote, t.question};
  n.goEnabled = !newVersionActions_->Page().empty();
  // The missing-page text replaces the last line, the question, since there is nothing to go to.
  if (!n.goEnabled) n.lines.back() = p_.tr.Tr(kNoPage);
  n.check = t.dontCheck;
  n.go = t.go;
  n.cancel = t.cancel;
  // ZIRMgr.ini's CheckForUpdates defaults to true, so by default the "don't check" box is
  // unticked.
  n.checked = !Ini().ReadBool("main", "CheckForUpdates", true);
  newVersion_->Show(n);
}

void Win32UpdateCheck::Inform(const std::string& text) {
  p_.log.Line("Updates: " + text);
  p_.boxes.Show(text, mb::kOk | mb::kIconInformation | mb::kSetForeground);
}

void Win32UpdateCheck::ShowError(const std::string& text) { p_.reporter.ShowError(text); }

void Win32UpdateCheck::AnnouncementCheck() {
  // Created on the first call and reused after that.
  if (!announcement_)
    announcement_ = std::make_unique<Announcement>(Ini(), p_.clock, dates_, p_.tr, p_.idle, *announcementActions_);
  announcement_->Check();
}

}  // namespace zir
