/*
 * Tests the update check from the request bytes to what the user sees. The pure parts come first:
 * request writes, server text, version comparison, the verdict on a reply, the HTTP reply reader
 * and the window texts. The fixture then drives an UpdateChecker through a scripted socket,
 * calling Start, OnConnect, OnRead, OnClose, OnError and OnTimeLimit in the order a connection
 * would. It checks the listener's windows and messages, the stored last success date and the log
 * file. It also checks that the announcement check runs once after a check that shows no window.
 */
#include "maintenance/update_checker.h"

#include <gtest/gtest.h>

#include <deque>

#include "common/codepage.h"
#include "maintenance/tests/fake_dates.h"
#include "platform/memory_filesystem.h"

namespace zir {
namespace {

// The server's port appears in the request URL and the Host header only when it is not 80. The id
// and version go into the query as given, and the request ends with an empty line.
TEST(UpdateRequest, FourWritesNamingTheServerAsHostAndPort) {
  struct Case { UpdateServer server; const char* line; const char* host; } cases[] = {
      {{"upd.example", 80}, "GET http://upd.example/get-version.php?id=1234-ABCD&ver=3.1 HTTP/1.1\r\n",
       "Host: upd.example\r\n"},
      {{"127.0.0.1", 8123}, "GET http://127.0.0.1:8123/get-version.php?id=1234-ABCD&ver=3.1 HTTP/1.1\r\n",
       "Host: 127.0.0.1:8123\r\n"},
  };
  for (const auto& c : cases) {
    auto w = UpdateRequestWrites(c.server, "1234-ABCD", "3.1");
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[0], c.line);
    EXPECT_EQ(w[1], "User-Agent: KOL-HTTP\r\n");
    EXPECT_EQ(w[2], c.host);
    EXPECT_EQ(w[3], "\r\n");
  }
}

// Blanks around the text are trimmed and the port defaults to 80. A port outside 1 to 65535, an
// empty host or port, a blank inside or a scheme prefix is refused.
TEST(UpdateServerText, HostAndOptionalPort) {
  struct Case { const char* text; bool ok; const char* host; int port; } cases[] = {
      {"upd.example", true, "upd.example", 80},   {"127.0.0.1:8123", true, "127.0.0.1", 8123},
      {" mirror.org:81 ", true, "mirror.org", 81}, {"", false, "", 0},
      {"host:0", false, "", 0},                    {"host:70000", false, "", 0},
      {"host:", false, "", 0},                     {":80", false, "", 0},
      {"a b:80", false, "", 0},                    {"http://x", false, "", 0}};
  for (const auto& c : cases) {
    UpdateServer s;
    EXPECT_EQ(ParseUpdateServer(c.text, s), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(s.host, c.host) << c.text;
      EXPECT_EQ(s.port, c.port) << c.text;
    }
  }
}

// Parts compare as numbers, so 10 beats 9. Missing parts count as zero, leading zeros are ignored,
// and parts too long for any integer type still compare. Version text is digits separated by
// single dots, with no empty part.
TEST(UpdateVersions, NumericComparison) {
  struct Case { const char* a; const char* b; int cmp; } cases[] = {
      {"3.1.10", "3.1.9", 1}, {"3.0.9", "3.1", -1}, {"3.1", "3.1.0", 0}, {"3.1.7", "3.1.7", 0},
      {"10", "9", 1},         {"003.1", "3.1", 0},  {"99999999999999999999.1", "99999999999999999999", 1}};
  for (const auto& c : cases) EXPECT_EQ(CompareVersions(c.a, c.b), c.cmp) << c.a << " vs " << c.b;
  EXPECT_TRUE(IsVersionText("3.1.10"));
  for (const char* bad : {"", "3..1", ".3", "3.", "3.1a", "<html>"}) EXPECT_FALSE(IsVersionText(bad)) << bad;
}

// Builds a 200 reply with no length, so its body ends only when the server closes.
std::string Reply(const std::string& body) { return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body; }

TEST(UpdateReply, Verdicts) {
  // The installed manager version, whether the RIZevedu plug-in is present, and the plug-in's
  // version.
  InstalledVersions own{"3.1.7", true, "1.2"};
  InstalledVersions noPlugin{"3.1.7", false, ""};
  // Each case: the raw reply, the installed versions, and the expected state and versions. "---"
  // stands for a manager version that is not newer, and an empty plug-in version for one that is
  // not offered. A failed verdict keeps the unreadable text as the manager version.
  struct Case {
    std::string buffer;
    InstalledVersions inst;
    uint8_t state;
    const char* manager;
    const char* plugin;
  } cases[] = {
      {Reply("3.1.8\n\n1.2"), own, update::kNewer, "3.1.8", ""},
      {Reply("3.1.7\n\n1.2"), own, update::kUpToDate, "---", ""},
      {Reply("3.1.10\n\n1.2"), {"3.1.9", true, "1.2"}, update::kNewer, "3.1.10", ""},
      // An older version on the server is no reason to offer a "new" one.
      {Reply("3.0.9\n\n1.2"), own, update::kUpToDate, "---", ""},
      // "3.1.6" means nothing new, whatever our own version is.
      {Reply("3.1.6\n\n9.9"), {"2.0", false, ""}, update::kUpToDate, "---", ""},
      {Reply("3.1.7\n\n1.3"), own, update::kNewer, "---", "1.3"},
      // A newer plug-in that is not installed opens nothing.
      {Reply("3.1.7\n\n1.3"), noPlugin, update::kUpToDate, "---", ""},
      {Reply("3.1.8\n\n1.3"), own, update::kNewer, "3.1.8", "1.3"},
      // Eight characters: not a version.
      {Reply("3.1.7.12\n\n"), own, update::kFailed, "3.1.7.12", ""},
      {Reply("<html><body>404</body></html>"), own, update::kFailed, "<html><body>404</body></html>", ""},
      {Reply("abcd"), own, update::kFailed, "abcd", ""},
      {Reply(""), own, update::kFailed, "", ""},
      // Chunked: the size line goes, the body's own line breaks stay.
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\na\r\n3.1.9\n\n1.2\r\n0\r\n\r\n", own, update::kNewer,
       "3.1.9", ""},
      // Everything after the first CR is ignored.
      {Reply("3.1.9\n\n1.3\rjunk"), own, update::kNewer, "3.1.9", "1.3"},
      // A body line ending in CR LF is no chunk-size line: the first line is the version.
      {Reply("3.1.9\r\n3.1.8\n\n"), own, update::kNewer, "3.1.9", ""},
      // A chunked reply without its last chunk is not whole.
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\n3.1.9\n\n1.2\r\n", own, update::kFailed, "", ""},
  };
  for (const auto& c : cases) {
    UpdateVerdict v = EvaluateUpdateReply(c.buffer, c.inst);
    EXPECT_EQ(v.state, c.state) << c.buffer;
    EXPECT_EQ(v.managerVersion, c.manager) << c.buffer;
    EXPECT_EQ(v.pluginVersion, c.plugin) << c.buffer;
  }
}

// What the server's reply may and may not be: the status line alone decides, the body ends where its
// length or its last chunk says, and a reply that can never be judged is refused without waiting.
TEST(UpdateReply, ServerRepliesTable) {
  using R = HttpReply;
  const std::string ok = "HTTP/1.1 200 OK\r\n";
  const std::string chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
  // Each case: the bytes received, whether the server has closed, and the expected status and
  // body. Only a status line of HTTP/1.x with exactly 200 is accepted. Without a length or
  // chunking the body ends at the close, and Content-Length is matched in any case with blanks
  // trimmed. Equal repeats pass, while differing lengths or a length together with chunking are
  // refused. A reply still incomplete at the close is refused.
  struct Case { std::string buffer; bool closed; R::Status status; const char* body; } cases[] = {
      // A redirect whose header holds "200 OK" is a redirect.
      {"HTTP/1.1 302 Found\r\nX-Note: 200 OK\r\nContent-Length: 5\r\n\r\n9.9.9", false, R::Refused, ""},
      {"HTTP/1.1 302 Found\r\nLocation: http://x/200 OK\r\n\r\n9.9.9", true, R::Refused, ""},
      {"<html>200 OK</html>\r\n\r\n9.9.9", true, R::Refused, ""},
      {"HTTP/1.1 2000 OK\r\n\r\n9.9.9", true, R::Refused, ""},
      {"ICY 200 OK\r\n\r\n9.9.9", true, R::Refused, ""},
      {"HTTP/1.0 200 OK\r\n\r\n3.1.8\r\n", true, R::Complete, "3.1.8\r\n"},
      {"HTTP/1.0 200\r\n\r\n3.1.8", true, R::Complete, "3.1.8"},
      {"HTTP/1.1 200 O", false, R::Incomplete, ""},
      {"HTTP/1.1 200 O", true, R::Refused, ""},
      // Bytes past the length are no part of the body, whether or not they have come yet.
      {ok + "Content-Length: 2\r\n\r\n3.1.9", false, R::Complete, "3."},
      {ok + "Content-Length: 5\r\n\r\n3.1.79.9.9\r\n", true, R::Complete, "3.1.7"},
      {ok + "content-length:  5 \r\n\r\n3.1.7", false, R::Complete, "3.1.7"},
      {ok + "Content-Length: 7\r\n\r\n3.1.7", false, R::Incomplete, ""},
      {ok + "Content-Length: 7\r\n\r\n3.1.7", true, R::Refused, ""},
      {ok + "Content-Length: 0\r\n\r\n", false, R::Complete, ""},
      // A length no reply may have is refused at once instead of waited for.
      {ok + "Content-Length: 100000000\r\n\r\n3.1.7", false, R::Refused, ""},
      {ok + "Content-Length: 99999999999999999999999\r\n\r\n", false, R::Refused, ""},
      {ok + "Content-Length: -1\r\n\r\n3.1.7", false, R::Refused, ""},
      {ok + "Content-Length: 5x\r\n\r\n3.1.7", false, R::Refused, ""},
      {ok + "Content-Length: 5\r\nContent-Length: 7\r\n\r\n3.1.7xx", false, R::Refused, ""},
      {ok + "Content-Length: 5\r\nContent-Length: 5\r\n\r\n3.1.7", false, R::Complete, "3.1.7"},
      {ok + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n3.1.7\r\n0\r\n\r\n", false, R::Refused, ""},
      // Headers that never end.
      {ok + "Content-Type: text/plain\r\n3.1.7\r\n", true, R::Refused, ""},
      {ok + "Content-Type: text/plain\r\n3.1.7\r\n", false, R::Incomplete, ""},
      {ok + "Broken header\r\n\r\n3.1.7", true, R::Refused, ""},
      // Chunks: joined up to the last one; sizes are hexadecimal, with an extension allowed.
      {chunked + "3\r\n3.1\r\n2\r\n.9\r\n0\r\n\r\n", false, R::Complete, "3.1.9"},
      {chunked + "a;name=x\r\n3.1.9\n\n1.2\r\n0\r\n\r\nafter", false, R::Complete, "3.1.9\n\n1.2"},
      {chunked + "5\r\n3.1.9\r\n0\r\nX-Trailer: 1\r\n\r\n", false, R::Complete, "3.1.9"},
      {chunked + "5\r\n3.1.9\r\n0\r\nX-Trailer: 1\r\n", false, R::Incomplete, ""},
      {chunked + "5\r\n3.1.9\r\n", false, R::Incomplete, ""},
      {chunked + "5\r\n3.1.9\r\n", true, R::Refused, ""},
      {chunked + "-5\r\n3.1.9\r\n0\r\n\r\n", false, R::Refused, ""},
      {chunked + "\r\n3.1.9\r\n0\r\n\r\n", false, R::Refused, ""},
      {chunked + "0x5\r\n3.1.9\r\n0\r\n\r\n", false, R::Refused, ""},
      {chunked + "FFFFFFFFFFFFFFFFFFFF\r\n3.1.9", false, R::Refused, ""},
      {chunked + "3\r\n3.1.9\r\n0\r\n\r\n", false, R::Refused, ""},  // the chunk runs past its size
      {ok + "Transfer-Encoding: gzip\r\n\r\n3.1.9", true, R::Refused, ""},
  };
  for (const auto& c : cases) {
    const HttpReply r = ReadHttpReply(c.buffer, c.closed);
    EXPECT_EQ(r.status, c.status) << c.buffer << (c.closed ? " (closed)" : "");
    EXPECT_EQ(r.body, c.body) << c.buffer;
    // Every refusal must carry a one-line problem text for the log, and no other status may carry
    // one.
    EXPECT_EQ(r.problem.empty(), c.status != R::Refused) << c.buffer;
    EXPECT_EQ(r.problem.find_first_of("\r\n"), std::string::npos) << r.problem;
  }
}

// The title and version line depend on which versions are newer. "---" for the manager means only
// the plug-in changed, and an empty plug-in version means only the manager did.
TEST(UpdateReply, WindowTexts) {
  IdentityTranslator tr;
  auto both = MakeNewVersionTexts({update::kNewer, "3.2", "1.3"}, tr);
  EXPECT_EQ(both.title, "Доступны новые версии");
  EXPECT_EQ(both.versionLine, "ZIR 3.2, RIZevedu 1.3");
  auto plugin = MakeNewVersionTexts({update::kNewer, "---", "1.3"}, tr);
  EXPECT_EQ(plugin.title, "Доступна новая версия плагина RIZevedu");
  EXPECT_EQ(plugin.heading, "Доступна новая версия плагина:");
  auto manager = MakeNewVersionTexts({update::kNewer, "3.2", ""}, tr);
  EXPECT_EQ(manager.title, "Доступна новая версия ZIR");
  EXPECT_EQ(manager.versionLine, "ZIR 3.2");
}

// The user id is the GUID text without its braces.
TEST(UpdateUserId, BracesRemoved) {
  EXPECT_EQ(UserIdFromGuid("{6B29FC40-CA47-1067-B31D-00DD010662DA}"), "6B29FC40-CA47-1067-B31D-00DD010662DA");
}

// Records each connect as host:port, gathers all sent bytes, and hands out the scripted incoming
// bytes in blocks no larger than asked. It remembers the largest request that got data. Disconnect
// also clears the time limit, so a test can see whether one is still running.
class FakeSocket : public UpdateSocket {
 public:
  bool Connect(const std::string& host, int port) override {
    connects.push_back(host + ":" + std::to_string(port));
    connected = connectOk;
    return connectOk;
  }
  void Send(const std::string& bytes) override { sent += bytes; }
  std::string Receive(size_t max) override {
    if (incoming.empty()) return "";
    std::string block = incoming.substr(0, max);
    incoming.erase(0, block.size());
    maxAsked = std::max(maxAsked, max);
    return block;
  }
  // The comma operator runs all three updates in one statement.
  void Disconnect() override { connected = false, ++disconnects, timeLimitMs = 0; }
  bool Connected() const override { return connected; }
  void StartTimeLimit(int ms) override { timeLimitMs = ms; }

  bool connectOk = true, connected = false;
  std::vector<std::string> connects;
  std::string sent, incoming;
  size_t maxAsked = 0;
  int disconnects = 0;
  int timeLimitMs = 0;  // running, and its length
};

// Records each window's version line, each message and each announcement check.
class FakeListener : public UpdateListener {
 public:
  void ShowNewVersion(const NewVersionTexts& t) override { windows.push_back(t.versionLine); }
  void Inform(const std::string& text) override { infos.push_back(text); }
  void ShowError(const std::string& text) override { errors.push_back(text); }
  void AnnouncementCheck() override { ++announcements; }
  std::vector<std::string> windows, infos, errors;
  int announcements = 0;
};

class UpdateCheckerTest : public ::testing::Test {
 protected:
  // The clock is fixed, the settings file lives in C:\S and the log is written to C:\Logs\Log.txt,
  // so the tests can read both back.
  UpdateCheckerTest() : clock(FromLocalTime({2026, 12, 13, 15, 0, 0, 0})), log(fs, clock), ini(fs, "C:\\S\\ZIRMgr.ini") {
    SetAnsiCodePage(1251);
    fs.AddDir("C:\\S");
    fs.AddDir("C:\\Logs");
    log.SetPath("C:\\Logs\\Log.txt");
  }
  // Builds a checker for installed version 3.1.7 with no plug-in and user id "ID", aimed at a
  // local server unless a test passes another.
  UpdateChecker Make(UpdateServer server = {"127.0.0.1", 8123}) {
    UpdateCheckerConfig cfg;
    cfg.server = server;
    cfg.userId = "ID";
    cfg.installed = {"3.1.7", false, ""};
    return UpdateChecker(socket, ini, clock, log, tr, listener, dates, cfg);
  }
  // The log is stored in the ANSI code page and read back as UTF-8, so Russian text can be
  // searched.
  std::string LogText() { return AnsiToUtf8(fs.Content("C:\\Logs\\Log.txt")); }
  // Stores the last success the given number of hours before the clock's time, in the FakeDates
  // format the checker reads.
  void LastSuccessHoursAgo(int hours) {
    ini.WriteString("main", "LastSuccessCheckDate", dates.Format(clock.LocalMs() - hours * 3600000LL));
  }

  MemoryFileSystem fs;
  ManualClock clock;
  Log log;
  IniFile ini;
  IdentityTranslator tr;
  FakeSocket socket;
  FakeListener listener;
  FakeDates dates;
};

// A success five hours ago still connects and sends when Start is given true, but the reply is
// read off in blocks of kReadBlock and dropped. No window opens and no new success date is stored.
// No Updates: line is logged, and the announcement check still runs once.
TEST_F(UpdateCheckerTest, StartUpFiveHoursAfterASuccessSendsButDrainsTheReplyUnread) {
  LastSuccessHoursAgo(5);
  std::string before = ini.ReadString("main", "LastSuccessCheckDate", "");
  auto check = Make();
  check.Start(true);
  ASSERT_EQ(socket.connects, std::vector<std::string>{"127.0.0.1:8123"});
  check.OnConnect();
  EXPECT_NE(socket.sent.find("GET http://127.0.0.1:8123/get-version.php?id=ID&ver=3.1.7 HTTP/1.1\r\n"), std::string::npos);
  socket.incoming = Reply("3.2\n\n");
  check.OnRead();
  EXPECT_TRUE(socket.incoming.empty());
  EXPECT_EQ(socket.maxAsked, update::kReadBlock);
  check.OnClose();
  EXPECT_TRUE(listener.windows.empty());
  EXPECT_EQ(check.State(), update::kNothing);
  EXPECT_EQ(ini.ReadString("main", "LastSuccessCheckDate", ""), before);
  EXPECT_EQ(LogText().find("Updates:"), std::string::npos);
  EXPECT_EQ(listener.announcements, 1);
}

// Without true, a success five hours ago means no connection at all.
TEST_F(UpdateCheckerTest, QuietAndNotForcedSendsNothing) {
  LastSuccessHoursAgo(5);
  auto check = Make();
  check.Start(false);
  EXPECT_TRUE(socket.connects.empty());
  EXPECT_EQ(listener.announcements, 1);
}

// With no earlier success the reply is judged. Fed one byte per read, it stays undecided until the
// close. Then the window opens, the success time is stored and the request is logged. The
// announcement check is skipped because a window was shown.
TEST_F(UpdateCheckerTest, NewerVersionInPiecesOpensTheWindowAndRecordsTheSuccess) {
  auto check = Make();  // no earlier success: the reply is evaluated
  check.Start(true);
  check.OnConnect();
  // Without a length the reply is complete only when the server closes.
  std::string reply = Reply("9.9.9\n\n");
  for (char c : reply) {
    socket.incoming += c;
    check.OnRead();
  }
  EXPECT_EQ(check.State(), update::kNothing);
  EXPECT_TRUE(listener.windows.empty());
  check.OnClose();
  EXPECT_EQ(check.State(), update::kNewer);
  EXPECT_EQ(listener.windows, std::vector<std::string>{"ZIR 9.9.9"});
  EXPECT_EQ(ini.ReadString("main", "LastSuccessCheckDate", ""), "13.12.2026 15:00:00");
  EXPECT_NE(LogText().find("Updates: проверка обновлений. Отправлен запрос"), std::string::npos);
  EXPECT_EQ(listener.announcements, 0);  // the window was shown
}

// With Content-Length 7 the verdict comes as soon as the seventh body byte arrives, without
// waiting for the close.
TEST_F(UpdateCheckerTest, ReplyWithALengthIsJudgedWhenItsBodyIsComplete) {
  auto check = Make();
  check.Start(true);
  check.OnConnect();
  socket.incoming = "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n9.9";
  check.OnRead();
  EXPECT_EQ(check.State(), update::kNothing);
  socket.incoming = ".9\n\n";
  check.OnRead();
  EXPECT_EQ(check.State(), update::kNewer);
  EXPECT_EQ(listener.windows, std::vector<std::string>{"ZIR 9.9.9"});
}

// A page that is not a version fails the check and leaves the success date unset. Since the user
// asked, it also shows one error pointing to the log.
TEST_F(UpdateCheckerTest, HtmlPageFailsAndLeavesTheLastSuccessAlone) {
  auto check = Make();
  check.SetUserInitiated(true);
  check.Start(false);
  check.OnConnect();
  socket.incoming = Reply("<html><head><title>Error</title></head></html>\r\n");
  check.OnRead();
  check.OnClose();
  EXPECT_EQ(check.State(), update::kFailed);
  EXPECT_EQ(ini.ReadString("main", "LastSuccessCheckDate", "none"), "none");
  ASSERT_EQ(listener.errors.size(), 1u);
  EXPECT_EQ(listener.errors[0],
            "Во время проверки обновлений произошла ошибка:\r\nНеизвестная ошибка, см. Журнал последнего запуска");
  EXPECT_EQ(listener.announcements, 1);
}

// A user's request is sent even one hour after a success, and an up-to-date reply is reported as
// information.
TEST_F(UpdateCheckerTest, UserAskedAndUpToDateIsTold) {
  LastSuccessHoursAgo(1);
  auto check = Make();
  check.SetUserInitiated(true);
  check.Start(false);
  check.OnConnect();
  socket.incoming = Reply("3.1.7\n\n");
  check.OnRead();
  check.OnClose();
  EXPECT_EQ(listener.infos, std::vector<std::string>{"Вы используете самую последнюю версию ZIR"});
}

// Sends a one-mebibyte reply with no end. Reading stops once kMaxReplyBytes is passed and the
// connection is dropped, having taken less than three times that limit from the socket.
TEST_F(UpdateCheckerTest, EndlessReplyIsCutOff) {
  auto check = Make();
  check.Start(true);
  check.OnConnect();
  socket.incoming = "HTTP/1.1 200 OK\r\n\r\n" + std::string(1 << 20, 'x');
  check.OnRead();
  EXPECT_EQ(check.State(), update::kFailed);
  EXPECT_FALSE(socket.connected);
  EXPECT_GT(socket.incoming.size(), (1u << 20) - 3 * update::kMaxReplyBytes);  // stopped reading early
  EXPECT_NE(LogText().find("ответ сервера слишком длинный"), std::string::npos);
  EXPECT_EQ(listener.announcements, 1);
}

// A connection error fails the check and is logged, and the first run stops there. The error
// message is shown only on the second run, after SetUserInitiated(true), on the same checker.
TEST_F(UpdateCheckerTest, RefusedConnectionIsLoggedAndAnnouncedOnlyToAUserWhoAsked) {
  auto check = Make();
  check.Start(true);
  check.OnError(10061, "connection refused");
  EXPECT_EQ(check.State(), update::kFailed);
  EXPECT_NE(LogText().find("Updates: ошибка connection refused"), std::string::npos);
  EXPECT_TRUE(listener.errors.empty());
  EXPECT_EQ(listener.announcements, 1);

  check.SetUserInitiated(true);
  check.Start(false);
  check.OnError(10061, "connection refused");
  EXPECT_EQ(listener.errors.size(), 1u);
}

TEST_F(UpdateCheckerTest, SwitchedOffOnlyRunsTheAnnouncementCheck) {
  // CheckForUpdates set to false in the settings stops the request before any connection.
  ini.WriteBool("main", "CheckForUpdates", false);
  auto check = Make();
  check.Start(true);
  EXPECT_TRUE(socket.connects.empty());
  EXPECT_EQ(listener.announcements, 1);
}

// An unreadable success date is taken as two days old, so the check is not quiet and connects even
// without true.
TEST_F(UpdateCheckerTest, UnreadableLastDateCountsAsTwoDaysAgo) {
  ini.WriteString("main", "LastSuccessCheckDate", "вчера");
  auto check = Make();
  check.Start(false);
  EXPECT_FALSE(check.Quiet());
  EXPECT_EQ(socket.connects.size(), 1u);
}

// The whole check has a time limit, started with the connection: a server that stays silent, trickles
// bytes or promises a long body is given up when it runs out, while a reply judged already only closes.
TEST_F(UpdateCheckerTest, TimeLimitEndsACheckThatHasNoVerdict) {
  struct Case {
    const char* name;
    std::string arrived;  // before the limit ran out
    uint8_t state;
    bool errorLogged;
  } cases[] = {
      {"silent", "", update::kFailed, true},
      {"trickling", "HTTP/1.1 200 OK\r\nContent-Type: te", update::kFailed, true},
      {"long body", "HTTP/1.1 200 OK\r\nContent-Length: 8000\r\n\r\n9.9.9", update::kFailed, true},
      {"judged, kept open", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n3.1.7", update::kUpToDate, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log and the listener are reset so each case is judged on its own output.
    fs.WriteFile("C:\\Logs\\Log.txt", "");
    listener = FakeListener{};
    auto check = Make();
    check.SetUserInitiated(true);
    check.Start(false);
    // The limit starts with Start, before the connection is made.
    EXPECT_EQ(socket.timeLimitMs, update::kCheckLimitMs);
    check.OnConnect();
    socket.incoming = c.arrived;
    check.OnRead();
    // Even a judged reply leaves the connection open until the limit or a close.
    EXPECT_TRUE(socket.connected);
    // The limit drops the connection. A check without a verdict fails with a logged error that is
    // shown to the user, while a judged one keeps its verdict.
    check.OnTimeLimit();
    EXPECT_FALSE(socket.connected);
    EXPECT_EQ(check.State(), c.state);
    EXPECT_EQ(LogText().find("Updates: ошибка сервер не ответил за отведенное время") != std::string::npos,
              c.errorLogged) << LogText();
    EXPECT_EQ(listener.errors.size(), c.errorLogged ? 1u : 0u);
    EXPECT_EQ(listener.announcements, 1);
    // A late report of the same limit changes nothing.
    check.OnTimeLimit();
    EXPECT_EQ(listener.announcements, 1);
  }
}

// A reply the status line refuses, or one that can never be whole, ends the check at once: nothing is
// shown, nothing dated, the connection dropped.
TEST_F(UpdateCheckerTest, RefusedRepliesEndTheCheckAtOnce) {
  // Each case: a reply refused from the data already received, and the reason the log must show
  // after the fixed prefix.
  struct Case { const char* reply; const char* logged; } cases[] = {
      {"HTTP/1.1 302 Found\r\nX-Note: 200 OK\r\nLocation: /\r\n\r\n9.9.9\n", "status 302"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n9.9", "Content-Length \"100000000\" is more"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-5\r\n9.9.9\r\n", "chunk size \"-5\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    listener = FakeListener{};
    auto check = Make();
    check.Start(true);
    check.OnConnect();
    socket.incoming = c.reply;
    check.OnRead();
    EXPECT_EQ(check.State(), update::kFailed);
    EXPECT_FALSE(socket.connected);
    EXPECT_TRUE(listener.windows.empty());
    // The default "none" coming back shows that no success date was written.
    EXPECT_EQ(ini.ReadString("main", "LastSuccessCheckDate", "none"), "none");
    EXPECT_NE(LogText().find(std::string("Updates: ответ сервера не принят: ") + c.logged), std::string::npos)
        << LogText();
    EXPECT_EQ(listener.announcements, 1);
  }
}

TEST_F(UpdateCheckerTest, BytesPastTheLengthAreNotTheVersion) {
  auto check = Make();
  check.Start(true);
  check.OnConnect();
  // The seven body bytes are "3.1.7\r\n", so the verdict is up to date and the trailing 9.9.9 is
  // ignored.
  socket.incoming = "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n3.1.7\r\n9.9.9\n";
  check.OnRead();
  EXPECT_EQ(check.State(), update::kUpToDate);
  EXPECT_TRUE(listener.windows.empty());
}

TEST_F(UpdateCheckerTest, ReplyWithoutTheEndOfHeadersFailsAtTheClose) {
  auto check = Make();
  check.SetUserInitiated(true);
  check.Start(false);
  check.OnConnect();
  // The lines after the status never reach an empty line, so the headers never end.
  socket.incoming = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n9.9.9\r\n";
  check.OnRead();
  // While the server may still send, the check stays undecided.
  EXPECT_EQ(check.State(), update::kNothing);
  // At the close it fails, logs "no end of headers" and shows one error to the user who asked.
  check.OnClose();
  EXPECT_EQ(check.State(), update::kFailed);
  EXPECT_TRUE(listener.windows.empty());
  EXPECT_NE(LogText().find("Updates: ответ сервера не принят: no end of headers"), std::string::npos) << LogText();
  EXPECT_EQ(listener.errors.size(), 1u);
}

// A build that names no update server sends nothing, whatever the day and whoever asked: one log line,
// then the announcement check as after any check.
TEST_F(UpdateCheckerTest, NoServerConfiguredSendsNothing) {
  // Both automatic and user-started checks are tried.
  for (bool user : {false, true}) {
    SCOPED_TRACE(user);
    fs.WriteFile("C:\\Logs\\Log.txt", "");
    listener = FakeListener{};
    // An empty host means no server is configured.
    auto check = Make(UpdateServer{"", 80});
    check.SetUserInitiated(user);
    check.Start(true);
    EXPECT_TRUE(socket.connects.empty());
    EXPECT_TRUE(socket.sent.empty());
    // No time limit starts when nothing is sent.
    EXPECT_EQ(socket.timeLimitMs, 0);
    const std::string log = LogText();
    EXPECT_NE(log.find("Updates: сервер обновлений не задан, запрос не отправлен"), std::string::npos) << log;
    EXPECT_EQ(log.find("Отправлен запрос"), std::string::npos) << log;
    EXPECT_EQ(listener.announcements, 1);
  }
}

}  // namespace
}  // namespace zir
