/*
 * Checks a configured update server for newer versions of the manager and the plugin and tells a
 * listener the result. ParseUpdateServer and UpdateRequestWrites build the request; ReadHttpReply
 * turns the bytes received so far into a complete or refused reply; EvaluateUpdateBody and
 * MakeNewVersionTexts judge the body and build the dialog texts. UpdateChecker drives one check at
 * a time: Start connects, the socket calls OnConnect, OnRead, OnClose, OnError and OnTimeLimit,
 * and those paths share buffer_, state_, quiet_, open_ and userInitiated_. Announce is called at
 * most once per Start and closes each path except a shown new version.
 */
#include "maintenance/update_checker.h"

#include <algorithm>

#include "common/text.h"

namespace zir {

namespace {

// One day in milliseconds, used for the once-a-day window and for the default last-check date.
constexpr int64_t kDayMs = 24LL * 3600 * 1000;

// The first "\n"-separated line, removed from `s`.
std::string TakeLine(std::string& s) {
  // With no '\n', at is npos: the whole text is the line and `s` is left empty, so later calls on
  // a short body return "".
  size_t at = s.find('\n');
  std::string line = s.substr(0, at);
  s.erase(0, at == std::string::npos ? s.size() : at + 1);
  return line;
}

// A group of digits compared as a number of any length: leading zeros dropped, then length, then digits.
int CompareGroup(std::string_view a, std::string_view b) {
  while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
  while (b.size() > 1 && b.front() == '0') b.remove_prefix(1);
  // Only an empty group can reach here, because the loops above keep one '0'; "" then compares
  // like "0".
  if (a.empty()) a = "0";
  if (b.empty()) b = "0";
  // After zeros are dropped, the longer text is the bigger number, e.g. "10" against "9" gives 1
  // without any digit compare, and "007" against "7" gives 0.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Empty text is not a number here, so an empty Content-Length or status code is refused.
bool IsDigitText(std::string_view t) {
  if (t.empty()) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

// Returns -1 for anything that is not a hexadecimal digit, which the chunk-size parser treats as a
// refusal.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Server bytes quoted in the log: control characters shown as '?', cut to a short text.
std::string Quoted(std::string_view t) {
  std::string out;
  // Only the first 40 bytes are copied; the "..." mark tells the log reader that the text was
  // longer.
  for (char c : t.substr(0, 40)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  return "\"" + out + (t.size() > 40 ? "...\"" : "\"");
}

}  // namespace

// Port 80 is left out of the authority, so the Host header and URL read "host" rather than
// "host:80".
std::string UpdateServer::Authority() const { return port == 80 ? host : host + ":" + std::to_string(port); }

bool ParseUpdateServer(std::string_view text, UpdateServer& out) {
  std::string t = Trim(text);
  // Spaces, tabs and slashes are refused, so a URL with a scheme or a path is not accepted as a
  // server.
  if (t.empty() || t.find_first_of(" \t/") != std::string::npos) return false;
  UpdateServer s;
  // The last ':' separates the port, e.g. "updates.example:8080" gives host "updates.example" and
  // port 8080.
  size_t colon = t.rfind(':');
  if (colon == std::string::npos) {
    s.host = t;
  } else {
    int64_t port = 0;
    if (!TryParseInt(t.substr(colon + 1), port) || port < 1 || port > 65535) return false;
    s.host = t.substr(0, colon);
    s.port = static_cast<int>(port);
  }
  // A text such as ":80" parses a port but leaves no host, so it fails; `out` is changed only on
  // success.
  if (s.host.empty()) return false;
  out = s;
  return true;
}

std::vector<std::string> UpdateRequestWrites(const UpdateServer& server, const std::string& userId,
                                             const std::string& ownVersion) {
  const std::string authority = server.Authority();
  // The request is four separate writes sent in this order; the final "\r\n" ends the headers.
  return {"GET http://" + authority + "/get-version" + ".php?id=" + userId + "&ver=" + ownVersion + " HTTP/1.1\r\n",
          "User-Agent: KOL-HTTP\r\n", "Host: " + authority + "\r\n", "\r\n"};
}

bool IsVersionText(std::string_view v) {
  // Accepts only digits and single dots with a digit at both ends: "1.2.3" passes, while "1..2",
  // ".1", "1." and "" fail.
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
  // Missing groups count as "0", so "1.2" and "1.2.0" are equal, and "1.10" is newer than "1.9"
  // because groups compare as numbers.
  std::vector<std::string> ga = Split(a, '.'), gb = Split(b, '.');
  size_t n = ga.size() > gb.size() ? ga.size() : gb.size();
  for (size_t i = 0; i < n; ++i) {
    int c = CompareGroup(i < ga.size() ? ga[i] : "0", i < gb.size() ? gb[i] : "0");
    if (c != 0) return c;
  }
  return 0;
}

HttpReply ReadHttpReply(const std::string& buffer, bool closed) {
  HttpReply r;
  auto refuse = [&r](std::string why) {
    r.status = HttpReply::Refused;
    r.problem = std::move(why);
    r.body.clear();
    return r;
  };
  // The status line: "HTTP/1.x 200 reason". A "200 OK" anywhere else (a header's value) means nothing.
  const size_t lineEnd = buffer.find("\r\n");
  // Without a full status line the reply is refused only once the connection has closed; otherwise
  // the still-undecided reply is returned and more bytes are awaited.
  if (lineEnd == std::string::npos) return closed ? refuse("no status line " + Quoted(buffer)) : r;
  const std::string_view status(buffer.data(), lineEnd);
  const size_t blank = status.find(' ');
  // For "HTTP/1.1 200 OK" blank is 8, the code is "200" and position 12 must be a space; a bare
  // "HTTP/1.1 200" is also accepted.
  if (!StartsWith(status, "HTTP/") || blank == std::string::npos || status.size() < blank + 4 ||
      !IsDigitText(status.substr(blank + 1, 3)) || (status.size() > blank + 4 && status[blank + 4] != ' '))
    return refuse("not an HTTP status line " + Quoted(status));
  // Any code other than 200, including redirects, refuses the reply with that code in the problem
  // text.
  if (status.substr(blank + 1, 3) != "200") return refuse("status " + std::string(status.substr(blank + 1, 3)));

  const size_t headersEnd = buffer.find("\r\n\r\n", lineEnd);
  if (headersEnd == std::string::npos) return closed ? refuse("no end of headers") : r;
  std::string length;
  bool chunked = false;
  // The bound headersEnd+2 includes the last header line, whose "\r\n" starts the blank line; with
  // no headers lineEnd equals headersEnd and the loop does not run.
  for (size_t at = lineEnd + 2; at < headersEnd + 2;) {
    const size_t next = buffer.find("\r\n", at);
    const std::string_view line(buffer.data() + at, next - at);
    at = next + 2;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return refuse("header line without a name " + Quoted(line));
    const std::string name = ToLowerAscii(Trim(line.substr(0, colon)));
    const std::string value = Trim(line.substr(colon + 1));
    if (name == "content-length") {
      if (!IsDigitText(value)) return refuse("Content-Length " + Quoted(value));
      // A repeated Content-Length with the same value is allowed; differing values are refused.
      if (!length.empty() && length != value) return refuse("two Content-Length values");
      length = value;
    } else if (name == "transfer-encoding") {
      if (ToLowerAscii(value) != "chunked") return refuse("transfer coding " + Quoted(value));
      chunked = true;
    }
  }
  // A reply that declares both framings is refused rather than choosing one.
  if (chunked && !length.empty()) return refuse("both Content-Length and chunked");
  const size_t bodyAt = headersEnd + 4;
  const size_t arrived = buffer.size() - bodyAt;

  if (!length.empty()) {
    size_t want = 0;
    for (char c : length) {
      // The limit is checked after every digit, so a long digit string is refused before the total
      // can overflow.
      want = want * 10 + static_cast<size_t>(c - '0');
      if (want > update::kMaxReplyBytes) return refuse("Content-Length " + Quoted(length) + " is more than a reply may have");
    }
    // Bytes past the declared length are ignored; the body is exactly `want` bytes.
    if (arrived < want) return closed ? refuse("body shorter than its Content-Length") : r;
    r.status = HttpReply::Complete;
    r.body = buffer.substr(bodyAt, want);
    return r;
  }

  if (chunked) {
    std::string body;
    for (size_t at = bodyAt;;) {
      const size_t sizeEnd = buffer.find("\r\n", at);
      if (sizeEnd == std::string::npos) return closed ? refuse("chunked body without its last chunk") : r;
      std::string_view sizeText(buffer.data() + at, sizeEnd - at);
      // Anything after ';' and trailing blanks are dropped, so "1a;x=y " reads as 0x1a, which is
      // 26 bytes.
      sizeText = sizeText.substr(0, sizeText.find(';'));  // a chunk extension
      while (!sizeText.empty() && (sizeText.back() == ' ' || sizeText.back() == '\t')) sizeText.remove_suffix(1);
      size_t size = 0;
      if (sizeText.empty()) return refuse("chunk size " + Quoted(sizeText));
      for (char c : sizeText) {
        const int d = HexDigit(c);
        if (d < 0) return refuse("chunk size " + Quoted(sizeText));
        size = size * 16 + static_cast<size_t>(d);
        // Each chunk's size is checked against the whole-reply limit as it is built.
        if (size > update::kMaxReplyBytes) return refuse("chunk size " + Quoted(sizeText) + " is more than a reply may have");
      }
      at = sizeEnd + 2;
      if (size == 0) {
        // Trailer lines up to an empty one end the body.
        for (;;) {
          const size_t end = buffer.find("\r\n", at);
          if (end == std::string::npos) return closed ? refuse("chunked body without its end") : r;
          // An empty line ends the trailers; the body is complete only after it has arrived.
          if (end == at) break;
          at = end + 2;
        }
        r.status = HttpReply::Complete;
        r.body = std::move(body);
        return r;
      }
      if (buffer.size() < at + size + 2) return closed ? refuse("chunk shorter than its size") : r;
      // Each chunk's data must be followed directly by "\r\n", otherwise the framing is wrong and
      // more data cannot fix it.
      if (buffer.compare(at + size, 2, "\r\n") != 0) return refuse("chunk without its line end");
      body.append(buffer, at, size);
      at += size + 2;
    }
  }

  // Neither header: the body ends where the server closes.
  if (!closed) return r;
  r.status = HttpReply::Complete;
  r.body = buffer.substr(bodyAt);
  return r;
}

UpdateVerdict EvaluateUpdateBody(const std::string& whole, const InstalledVersions& installed) {
  UpdateVerdict v;
  // Everything from the first '\r' on is dropped, so body lines are split on '\n' only.
  std::string body = whole.substr(0, whole.find('\r'));

  // Line one is the manager version. For example, with "2.0.1" installed, "2.1.0" gives kNewer,
  // while "1.9" or "2.0.1" gives kUpToDate and the sentinel "---".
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

  // The second line is skipped; the third is the plugin version.
  TakeLine(body);
  v.pluginVersion = TakeLine(body);
  // A plugin version counts only when the plugin is installed and the offer is strictly newer;
  // otherwise it is cleared, so an empty pluginVersion means nothing to offer.
  if (!v.pluginVersion.empty() && installed.pluginInstalled && IsVersionText(v.pluginVersion) &&
      CompareVersions(v.pluginVersion, installed.plugin) > 0) {
    // A plugin update does not override a manager line that failed.
    if (v.state != update::kFailed) v.state = update::kNewer;
  } else {
    v.pluginVersion.clear();
  }

  // The manager field must be 3 to 7 characters. "---" passes, while an empty line or a long
  // version such as "10.20.30" marks the reply failed.
  if (v.managerVersion.size() < 3 || v.managerVersion.size() > 7) v.state = update::kFailed;
  return v;
}

UpdateVerdict EvaluateUpdateReply(const std::string& buffer, const InstalledVersions& installed) {
  // The connection is taken as closed, so an incomplete reply is refused instead of waiting.
  const HttpReply reply = ReadHttpReply(buffer, true);
  if (reply.status == HttpReply::Complete) return EvaluateUpdateBody(reply.body, installed);
  UpdateVerdict failed;
  failed.state = update::kFailed;
  return failed;
}

NewVersionTexts MakeNewVersionTexts(const UpdateVerdict& v, const Translator& tr) {
  NewVersionTexts t;
  // The "---" sentinel from EvaluateUpdateBody marks the manager as current, and an empty
  // pluginVersion marks the plugin as current; together they pick one of three titles.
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

// Every collaborator except config is held by reference, so each must outlive the checker.
UpdateChecker::UpdateChecker(UpdateSocket& socket, IniFile& managerIni, Clock& clock, Log& log, const Translator& tr,
                         UpdateListener& listener, LocaleDates& dates, UpdateCheckerConfig config)
    : socket_(socket), ini_(managerIni), clock_(clock), log_(log), tr_(tr), listener_(listener), dates_(dates),
      cfg_(std::move(config)) {}

// Each log line also resets the log's interval.
void UpdateChecker::Line(const std::string& ru, const std::string& tail) {
  log_.Line("Updates: " + T(ru) + tail);
  log_.ResetInterval();
}

// announced_ is cleared so that this check announces exactly once, whichever path ends it.
void UpdateChecker::Start(bool forced) {
  announced_ = false;
  if (!ini_.ReadBool("main", "CheckForUpdates", true)) {
    Announce();
    return;
  }
  // A connection left from an earlier check is dropped before a new one starts.
  if (socket_.Connected()) socket_.Disconnect();
  open_ = false;
  if (!cfg_.server.Configured()) {
    // This build names no update server: nothing leaves the machine.
    Line("сервер обновлений не задан, запрос не отправлен");
    Announce();
    return;
  }
  int64_t now = clock_.LocalMs();
  int64_t last = 0;
  // An unreadable or missing date is set two days back, so the check is never quiet.
  if (!dates_.Parse(ini_.ReadString("main", "LastSuccessCheckDate", ""), last)) last = now - 2 * kDayMs;
  // Every start-up reports in, but the reply is looked at no more than once a day unless the user asked.
  quiet_ = !userInitiated_ && last <= now && now <= last + kDayMs;
  if (!quiet_) Line("проверка обновлений. Отправлен запрос");
  // A forced quiet check still connects and sends, but OnRead only counts the reply and never
  // judges it.
  if (!forced && quiet_) {
    Announce();
    return;
  }
  // Per-check state is reset only on the path that connects, just before the connection is made.
  buffer_.clear();
  received_ = 0;
  state_ = update::kNothing;
  verdict_ = UpdateVerdict{};
  if (!socket_.Connect(cfg_.server.host, cfg_.server.port)) {
    OnError(0, T("не удалось соединиться с сервером"));
    return;
  }
  open_ = true;
  socket_.StartTimeLimit(update::kCheckLimitMs);
}

void UpdateChecker::OnConnect() {
  for (const std::string& w : UpdateRequestWrites(cfg_.server, cfg_.userId, cfg_.installed.manager))
    socket_.Send(w);
  // In quiet mode the log interval is left alone, because nothing is logged for this check.
  if (!quiet_) log_.ResetInterval();
}

void UpdateChecker::OnRead() {
  for (;;) {
    // The socket is drained until an empty block comes back, so one notification can bring several
    // blocks.
    std::string block = socket_.Receive(update::kReadBlock);
    if (block.empty()) break;
    // Bytes are counted even when quiet and not kept, so the size limit also applies to a quiet
    // check.
    received_ += block.size();
    if (!quiet_) buffer_ += block;
    if (received_ > update::kMaxReplyBytes) {
      // A reply is a few short lines: a server that keeps sending is not the update server.
      log_.Line("Updates: " + T("ответ сервера слишком длинный, соединение прервано"));
      log_.ResetInterval();
      socket_.Disconnect();
      open_ = false;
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
  // After a verdict, further data, for example from a server keeping the connection open, is
  // counted but not parsed again.
  if (quiet_ || state_ == update::kNewer || state_ == update::kUpToDate) return;
  const HttpReply reply = ReadHttpReply(buffer_, false);
  if (reply.status == HttpReply::Refused) Refuse(reply.problem);
  else if (reply.status == HttpReply::Complete) Evaluate(reply);
}

void UpdateChecker::Evaluate(const HttpReply& reply) {
  // This guard stops a second evaluation when OnRead has already judged the reply and OnClose or a
  // later read arrives.
  if (state_ == update::kNewer || state_ == update::kUpToDate) return;
  verdict_ = EvaluateUpdateBody(reply.body, cfg_.installed);
  state_ = verdict_.state;
  // A failed body is not saved as a success date and shows nothing here; OnClose reports the
  // error.
  if (state_ == update::kFailed) return;
  // Only a reply that parsed counts as a successful check.
  ini_.WriteString("main", "LastSuccessCheckDate", dates_.Format(clock_.LocalMs()));
  if (state_ == update::kNewer) {
    listener_.ShowNewVersion(MakeNewVersionTexts(verdict_, tr_));
  } else if (userInitiated_) {
    listener_.Inform(T("Вы используете самую последнюю версию ZIR"));
  }
}

// A reply that can never be judged: the check ends here, as after a socket error.
void UpdateChecker::Refuse(const std::string& problem) {
  // The problem text goes both to the log and into lastError_, which the user sees only if they
  // started the check.
  Line("ответ сервера не принят", ": " + problem);
  lastError_ = T("ответ сервера не принят") + ": " + problem;
  state_ = update::kFailed;
  ReportError();
  userInitiated_ = false;
  socket_.Disconnect();
  open_ = false;
  Announce();
}

void UpdateChecker::OnError(int code, const std::string& text) {
  (void)code;
  lastError_ = text;
  state_ = update::kFailed;
  if (!quiet_) Line("ошибка", " " + text);
  ReportError();
  userInitiated_ = false;
  socket_.Disconnect();
  open_ = false;
  // The socket reports no close after an error: the check ends here.
  Announce();
}

// open_ is cleared first, so a time limit firing later does nothing.
void UpdateChecker::OnClose() {
  open_ = false;
  if (!quiet_) {
    if (state_ == update::kNothing) {
      // A reply without a length ends here.
      const HttpReply reply = ReadHttpReply(buffer_, true);
      if (reply.status == HttpReply::Complete) {
        Evaluate(reply);
      } else {
        Line("ответ сервера не принят", ": " + reply.problem);
        state_ = update::kFailed;
      }
    }
    Line("соединение закрыто", "\r\n");
    // A close with no verdict also reports an error to a user who asked for the check.
    if (state_ == update::kNothing || state_ == update::kFailed) {
      lastError_ = T("Неизвестная ошибка, см. Журнал последнего запуска");
      ReportError();
    }
    userInitiated_ = false;
  }
  // When a new version was shown, no announcement follows.
  if (state_ != update::kNewer) Announce();
}

void UpdateChecker::OnTimeLimit() {
  // A time limit after the connection has ended is ignored.
  if (!open_) return;
  if (state_ == update::kNewer || state_ == update::kUpToDate) {
    // Judged already; the server only kept the connection open.
    socket_.Disconnect();
    OnClose();
    return;
  }
  OnError(0, T("сервер не ответил за отведенное время"));
}

void UpdateChecker::ReportError() {
  // Errors are shown only for checks the user started; otherwise they reach only the log.
  if (userInitiated_) listener_.ShowError(T("Во время проверки обновлений произошла ошибка:") + "\r\n" + lastError_);
}

void UpdateChecker::Announce() {
  // Repeated calls from the error, close and time-limit paths collapse into one notice per Start.
  if (announced_) return;
  announced_ = true;
  listener_.AnnouncementCheck();
}

std::string UserIdFromGuid(std::string_view guidText) {
  std::string s(guidText);
  // Every '{' and '}' is removed wherever it occurs, e.g. "{AB-12}" becomes "AB-12"; other
  // characters are kept.
  s.erase(std::remove(s.begin(), s.end(), '{'), s.end());
  s.erase(std::remove(s.begin(), s.end(), '}'), s.end());
  return s;
}

}  // namespace zir
