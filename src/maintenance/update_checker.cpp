#include "maintenance/update_checker.h"

#include <algorithm>

#include "common/text.h"

namespace zir {

namespace {

constexpr int64_t kDayMs = 24LL * 3600 * 1000;

// Drops the text up to and including the first `sep`; false when there is none.
bool DropThrough(std::string& s, std::string_view sep) {
  size_t at = s.find(sep);
  if (at == std::string::npos) return false;
  s.erase(0, at + sep.size());
  return true;
}

// The first "\n"-separated line, removed from `s`.
std::string TakeLine(std::string& s) {
  size_t at = s.find('\n');
  std::string line = s.substr(0, at);
  s.erase(0, at == std::string::npos ? s.size() : at + 1);
  return line;
}

// A group of digits compared as a number of any length: leading zeros dropped, then length, then digits.
int CompareGroup(std::string_view a, std::string_view b) {
  while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
  while (b.size() > 1 && b.front() == '0') b.remove_prefix(1);
  if (a.empty()) a = "0";
  if (b.empty()) b = "0";
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

bool ParseUpdateServer(std::string_view text, UpdateServer& out) {
  std::string t = Trim(text);
  if (t.empty() || t.find_first_of(" \t/") != std::string::npos) return false;
  UpdateServer s;
  size_t colon = t.rfind(':');
  if (colon == std::string::npos) {
    s.host = t;
  } else {
    int64_t port = 0;
    if (!TryParseInt(t.substr(colon + 1), port) || port < 1 || port > 65535) return false;
    s.host = t.substr(0, colon);
    s.port = static_cast<int>(port);
  }
  if (s.host.empty()) return false;
  out = s;
  return true;
}

std::vector<std::string> UpdateRequestWrites(const std::string& host, const std::string& userId,
                                             const std::string& ownVersion) {
  return {"GET http://" + host + "/get-version" + ".php?id=" + userId + "&ver=" + ownVersion + " HTTP/1.1\r\n",
          "User-Agent: KOL-HTTP\r\n", "Host: http://" + host + "\r\n", "\r\n"};
}

bool IsVersionText(std::string_view v) {
  if (v.empty() || v.front() == '.' || v.back() == '.') return false;
  char prev = 0;
  for (char c : v) {
    if (c == '.') {
      if (prev == '.') return false;
    } else if (c < '0' || c > '9') {
      return false;
    }
    prev = c;
  }
  return true;
}

int CompareVersions(std::string_view a, std::string_view b) {
  std::vector<std::string> ga = Split(a, '.'), gb = Split(b, '.');
  size_t n = ga.size() > gb.size() ? ga.size() : gb.size();
  for (size_t i = 0; i < n; ++i) {
    int c = CompareGroup(i < ga.size() ? ga[i] : "0", i < gb.size() ? gb[i] : "0");
    if (c != 0) return c;
  }
  return 0;
}

UpdateVerdict EvaluateUpdateReply(const std::string& buffer, const InstalledVersions& installed) {
  UpdateVerdict v;
  std::string body = buffer;
  DropThrough(body, "\r\n\r\n");
  if (body.size() > 2 && EndsWith(body, "\r\n")) body.resize(body.size() - 2);
  DropThrough(body, "\r\n");  // a chunk-size line
  if (StartsWith(body, "\r\n")) body.erase(0, 2);
  body = body.substr(0, body.find('\r'));

  v.managerVersion = TakeLine(body);
  // "3.1.6" is what the server answers when it has nothing to offer. Anything that is not a version
  // number newer than ours is "up to date"; text that is no version at all fails below.
  if (v.managerVersion == installed.manager || v.managerVersion == "3.1.6" ||
      (IsVersionText(v.managerVersion) && CompareVersions(v.managerVersion, installed.manager) <= 0)) {
    v.state = update::kUpToDate;
    v.managerVersion = "---";
  } else {
    v.state = IsVersionText(v.managerVersion) ? update::kNewer : update::kFailed;
  }

  TakeLine(body);
  v.pluginVersion = TakeLine(body);
  if (!v.pluginVersion.empty() && installed.pluginInstalled && IsVersionText(v.pluginVersion) &&
      CompareVersions(v.pluginVersion, installed.plugin) > 0) {
    if (v.state != update::kFailed) v.state = update::kNewer;
  } else {
    v.pluginVersion.clear();
  }

  if (v.managerVersion.size() < 3 || v.managerVersion.size() > 7) v.state = update::kFailed;
  return v;
}

bool ReplyComplete(const std::string& buffer) {
  size_t end = buffer.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  std::string headers = ToLowerAscii(buffer.substr(0, end + 2));
  size_t body = end + 4;
  size_t at = headers.find("\r\ncontent-length:");
  if (at != std::string::npos) {
    int64_t length = ParseIntLenient(headers.substr(at + 17));
    return length >= 0 && buffer.size() - body >= static_cast<uint64_t>(length);
  }
  if (headers.find("\r\ntransfer-encoding: chunked") != std::string::npos)
    return EndsWith(buffer, "\r\n0\r\n\r\n") || buffer.compare(body, std::string::npos, "0\r\n\r\n") == 0;
  return false;
}

NewVersionTexts MakeNewVersionTexts(const UpdateVerdict& v, const Translator& tr) {
  NewVersionTexts t;
  bool managerNew = v.managerVersion != "---";
  bool pluginNew = !v.pluginVersion.empty();
  if (!managerNew) {
    t.title = tr.Tr("Доступна новая версия плагина RIZevedu");
    t.heading = tr.Tr("Доступна новая версия плагина") + ":";
    t.versionLine = "RIZevedu " + v.pluginVersion;
  } else if (!pluginNew) {
    t.title = tr.Tr("Доступна новая версия ZIR");
    t.heading = tr.Tr("Доступна новая версия") + ":";
    t.versionLine = "ZIR " + v.managerVersion;
  } else {
    t.title = tr.Tr("Доступны новые версии");
    t.heading = tr.Tr("Доступны новые версии") + ":";
    t.versionLine = "ZIR " + v.managerVersion + ", " + "RIZevedu " + v.pluginVersion;
  }
  t.changesNote = tr.Tr("Список изменений указан на странице загрузки.");
  t.question = tr.Tr("Перейти на страницу загрузки для того, чтобы скачать эту версию?");
  t.dontCheck = tr.Tr("не проверять обновления");
  t.go = tr.Tr("Перейти и скачать");
  t.cancel = tr.Tr("Отмена");
  return t;
}

UpdateChecker::UpdateChecker(UpdateSocket& socket, IniFile& managerIni, Clock& clock, Log& log, const Translator& tr,
                         UpdateListener& listener, LocaleDates& dates, UpdateCheckerConfig config)
    : socket_(socket), ini_(managerIni), clock_(clock), log_(log), tr_(tr), listener_(listener), dates_(dates),
      cfg_(std::move(config)) {}

void UpdateChecker::Line(const std::string& ru, const std::string& tail) {
  log_.Line("Updates: " + T(ru) + tail);
  log_.ResetInterval();
}

void UpdateChecker::Start(bool forced) {
  announced_ = false;
  if (!ini_.ReadBool("main", "CheckForUpdates", true)) {
    Announce();
    return;
  }
  if (socket_.Connected()) socket_.Disconnect();
  int64_t now = clock_.LocalMs();
  int64_t last = 0;
  if (!dates_.Parse(ini_.ReadString("main", "LastSuccessCheckDate", ""), last)) last = now - 2 * kDayMs;
  // Every start-up reports in, but the reply is looked at no more than once a day unless the user asked.
  quiet_ = !userInitiated_ && last <= now && now <= last + kDayMs;
  if (!quiet_) Line("проверка обновлений. Отправлен запрос");
  if (!forced && quiet_) {
    Announce();
    return;
  }
  buffer_.clear();
  received_ = 0;
  state_ = update::kNothing;
  verdict_ = UpdateVerdict{};
  if (!socket_.Connect(cfg_.server.host, cfg_.server.port)) OnError(0, T("не удалось соединиться с сервером"));
}

void UpdateChecker::OnConnect() {
  for (const std::string& w : UpdateRequestWrites(cfg_.server.host, cfg_.userId, cfg_.installed.manager))
    socket_.Send(w);
  if (!quiet_) log_.ResetInterval();
}

void UpdateChecker::OnRead() {
  for (;;) {
    std::string block = socket_.Receive(update::kReadBlock);
    if (block.empty()) break;
    received_ += block.size();
    if (!quiet_) buffer_ += block;
    if (received_ > update::kMaxReplyBytes) {
      // A reply is a few short lines: a server that keeps sending is not the update server.
      log_.Line("Updates: " + T("ответ сервера слишком длинный, соединение прервано"));
      log_.ResetInterval();
      socket_.Disconnect();
      if (quiet_) {
        Announce();
        return;
      }
      lastError_ = T("ответ сервера слишком длинный, соединение прервано");
      state_ = update::kFailed;
      ReportError();
      userInitiated_ = false;
      Announce();
      return;
    }
  }
  if (quiet_ || !ReplyComplete(buffer_)) return;
  Evaluate();
}

void UpdateChecker::Evaluate() {
  if (buffer_.find("200 OK") == std::string::npos) return;
  if (state_ == update::kNewer || state_ == update::kUpToDate) return;

  verdict_ = EvaluateUpdateReply(buffer_, cfg_.installed);
  state_ = verdict_.state;
  if (state_ == update::kFailed) return;
  // Only a reply that parsed counts as a successful check.
  ini_.WriteString("main", "LastSuccessCheckDate", dates_.Format(clock_.LocalMs()));
  if (state_ == update::kNewer) {
    listener_.ShowNewVersion(MakeNewVersionTexts(verdict_, tr_));
  } else if (userInitiated_) {
    listener_.Inform(T("Вы используете самую последнюю версию ZIR"));
  }
}

void UpdateChecker::OnError(int code, const std::string& text) {
  (void)code;
  lastError_ = text;
  state_ = update::kFailed;
  if (!quiet_) Line("ошибка", " " + text);
  ReportError();
  userInitiated_ = false;
  socket_.Disconnect();
  // The socket reports no close after an error: the check ends here.
  Announce();
}

void UpdateChecker::OnClose() {
  if (!quiet_) {
    Evaluate();  // a reply without a length ends here
    Line("соединение закрыто", "\r\n");
    if (state_ == update::kNothing || state_ == update::kFailed) {
      lastError_ = T("Неизвестная ошибка, см. Журнал последнего запуска");
      ReportError();
    }
    userInitiated_ = false;
  }
  if (state_ != update::kNewer) Announce();
}

void UpdateChecker::ReportError() {
  if (userInitiated_) listener_.ShowError(T("Во время проверки обновлений произошла ошибка:") + "\r\n" + lastError_);
}

void UpdateChecker::Announce() {
  if (announced_) return;
  announced_ = true;
  listener_.AnnouncementCheck();
}

std::string UserIdFromGuid(std::string_view guidText) {
  std::string s(guidText);
  s.erase(std::remove(s.begin(), s.end(), '{'), s.end());
  s.erase(std::remove(s.begin(), s.end(), '}'), s.end());
  return s;
}

}  // namespace zir
