// The once-a-day update check: a plain HTTP request on the main window's asynchronous socket
// (`SocketForUpdate`), the reply read as it arrives, and the verdict: a newer manager or RIZevedu
// version (the new-version window), up to date, or failed. Everything runs on the GUI thread, driven by
// the socket's notifications (OnConnect, OnRead, OnError, OnClose).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/log.h"
#include "common/ini_file.h"
#include "common/translate.h"
#include "platform/clock.h"

namespace zir {

namespace update {
// Check states: nothing parsed yet, newer version found, up to date, failed (a later read may still succeed).
constexpr uint8_t kNothing = 0, kNewer = 1, kUpToDate = 2, kFailed = 3;
// Replies are a few lines; a server that sends more than this is cut off.
constexpr size_t kMaxReplyBytes = 8192;
constexpr size_t kReadBlock = 2048;
// The whole check, from the connect to the last byte: a server that stays silent or trickles bytes is
// given up after this.
constexpr int kCheckLimitMs = 15000;
}  // namespace update

// Where the request goes: the build's update server, or the `UpdateHost` key of ZIRMgr.ini ("host" or
// "host:port", for a mirror or a test server). A build configured without an update server has an empty
// host: nothing is sent then.
struct UpdateServer {
  std::string host;
  int port = 80;
  bool Configured() const { return !host.empty(); }
  // "host", or "host:port" for a port other than 80: the authority the request names.
  std::string Authority() const;
};
// False (and `out` untouched) for an empty host, a port that is not 1..65535, or blanks inside.
bool ParseUpdateServer(std::string_view text, UpdateServer& out);

// The request, as the four separate writes the server expects; the Host header names the server as host
// and port, without a scheme.
std::vector<std::string> UpdateRequestWrites(const UpdateServer& server, const std::string& userId,
                                             const std::string& ownVersion);

// -1, 0 or 1 comparing dotted version numbers group by group ("3.1.10" > "3.1.9", "3.1" == "3.1.0").
int CompareVersions(std::string_view a, std::string_view b);
// Digits and single dots only, starting and ending with a digit.
bool IsVersionText(std::string_view v);

struct UpdateVerdict {
  uint8_t state = update::kNothing;
  std::string managerVersion;  // "---" when the manager is up to date
  std::string pluginVersion;   // RIZevedu; empty when not newer (or not installed)
};

struct InstalledVersions {
  std::string manager;
  bool pluginInstalled = false;
  std::string plugin;
};

// The HTTP reply read so far. Only the status line decides the status; the body is exactly Content-Length
// bytes, or the chunks up to the last (zero) chunk, or, with neither header, what came before the server
// closed. Bytes after the body are not part of it.
struct HttpReply {
  enum Status { Incomplete, Complete, Refused };
  Status status = Incomplete;
  std::string body;     // the body's content (chunks joined), when complete
  std::string problem;  // why a reply was refused (for the log)
};
// `closed`: the server has closed the connection, so nothing more will come. Refused: a status other than
// 200, a status line that is no HTTP status line, headers that never end, a Content-Length that is not a
// number of bytes (or above update::kMaxReplyBytes), a chunk size that is no hexadecimal number (a
// negative one included), a chunk without its line end, a transfer coding other than chunked, or both
// length headers at once.
HttpReply ReadHttpReply(const std::string& buffer, bool closed);

// The verdict on a reply body: the manager's version on its first line and RIZevedu's on its third (the
// lines end at the first CR). A version is new only when it is numerically greater than the installed
// one; "3.1.6" is the server's word for "nothing new".
UpdateVerdict EvaluateUpdateBody(const std::string& body, const InstalledVersions& installed);
// The verdict on a whole reply as the server closed it: failed unless it is a complete 200 reply.
UpdateVerdict EvaluateUpdateReply(const std::string& buffer, const InstalledVersions& installed);

// The new-version window's texts for a verdict of state 1 (translated).
struct NewVersionTexts {
  std::string title, heading, versionLine, changesNote, question, dontCheck, go, cancel;
};
NewVersionTexts MakeNewVersionTexts(const UpdateVerdict& v, const Translator& tr);

// The socket the check talks through; the Win32 one reports its events back through UpdateChecker's On*.
class UpdateSocket {
 public:
  virtual ~UpdateSocket() = default;
  // Starts connecting; OnConnect or OnError follows.
  virtual bool Connect(const std::string& host, int port) = 0;
  virtual void Send(const std::string& bytes) = 0;
  // What has arrived, at most `max` bytes; empty when nothing waits.
  virtual std::string Receive(size_t max) = 0;
  // Also ends the time limit.
  virtual void Disconnect() = 0;
  virtual bool Connected() const = 0;
  // Reports OnTimeLimit once `ms` have passed, unless Disconnect came first.
  virtual void StartTimeLimit(int ms) = 0;
};

// What the check shows or starts; the user interface implements it.
class UpdateListener {
 public:
  virtual ~UpdateListener() = default;
  virtual void ShowNewVersion(const NewVersionTexts& texts) = 0;
  virtual void Inform(const std::string& text) = 0;      // information box
  virtual void ShowError(const std::string& text) = 0;   // error box
  virtual void AnnouncementCheck() = 0;
};

// The user's date and time format for `LastSuccessCheckDate`.
class LocaleDates {
 public:
  virtual ~LocaleDates() = default;
  virtual std::string Format(int64_t localMs) = 0;
  virtual bool Parse(const std::string& text, int64_t& localMs) = 0;
};

struct UpdateCheckerConfig {
  UpdateServer server;
  std::string userId;
  InstalledVersions installed;
};

class UpdateChecker {
 public:
  UpdateChecker(UpdateSocket& socket, IniFile& managerIni, Clock& clock, Log& log, const Translator& tr,
              UpdateListener& listener, LocaleDates& dates, UpdateCheckerConfig config);

  // forced: the start-up check (the request is sent even when the reply will be ignored).
  void Start(bool forced);
  // The user switched checking on from the tray menu: the results are announced in message boxes.
  void SetUserInitiated(bool on) { userInitiated_ = on; }

  void OnConnect();
  void OnRead();
  void OnError(int code, const std::string& text);
  void OnClose();
  // The check's time ran out: a reply not judged yet is a failure.
  void OnTimeLimit();

  uint8_t State() const { return state_; }
  bool Quiet() const { return quiet_; }
  const UpdateVerdict& Verdict() const { return verdict_; }
  const std::string& LastError() const { return lastError_; }

 private:
  std::string T(const std::string& ru) const { return tr_.Tr(ru); }
  void Line(const std::string& ru, const std::string& tail = "");
  void ReportError();
  void Announce();  // the announcement check, once per check
  void Evaluate(const HttpReply& reply);
  void Refuse(const std::string& problem);

  UpdateSocket& socket_;
  IniFile& ini_;
  Clock& clock_;
  Log& log_;
  const Translator& tr_;
  UpdateListener& listener_;
  LocaleDates& dates_;
  UpdateCheckerConfig cfg_;
  uint8_t state_ = update::kNothing;
  bool quiet_ = true;
  bool userInitiated_ = false;
  bool announced_ = false;
  bool open_ = false;  // a connection of this check is up or being made
  size_t received_ = 0;
  std::string buffer_;
  UpdateVerdict verdict_;
  std::string lastError_;
};

// The installation's user id: `UserID` under HKCU Software\ZIR-Team\ZIR\, made from a new GUID (braces
// removed) the first time.
std::string UserIdFromGuid(std::string_view guidText);

}  // namespace zir
