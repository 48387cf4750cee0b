#include "playerlink/ffdshow_link.h"

#include <gtest/gtest.h>

#include "common/codepage.h"
#include "playerlink/tests/fake_desktop.h"

namespace zir {
namespace {

using testing::FakeDesktop;
using testing::PeImage;

// Records the pumped waits instead of waiting.
class WaitLog : public MessagePump {
 public:
  void Sleep(int) override {}
  void ProcessMessages() override {}
  void PumpedWait(int ms) override { waits.push_back(ms); }
  std::vector<int> waits;
};

class CountedEvents : public DecoderEvents {
 public:
  void DecoderGone() override { ++gone; }
  void RefusedPlayerGone() override { ++refusedGone; }
  void PlayerFound() override { ++found; }
  void PlayerAccepted(const std::string&) override { ++accepted; }
  void ReClockInPlayer() override {}
  int gone = 0, refusedGone = 0, found = 0, accepted = 0;
};

class LinkTest : public ::testing::Test {
 protected:
  LinkTest() : log(logFs, logClock), players(desk, desk, log, tr), link(desk, players, pump, logClock, log, tr) {
    SetAnsiCodePage(1251);
    logFs.AddDir("C:\\Logs");
    log.SetPath("C:\\Logs\\Log.txt");
    desk.replyTo = [this](const void* p, size_t n) { link.OnCopyData(p, n); };
  }
  std::string LogText() { return AnsiToUtf8(logFs.Content("C:\\Logs\\Log.txt")); }
  static size_t Count(const std::string& hay, const std::string& needle) {
    size_t n = 0;
    for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
    return n;
  }
  WindowId Player(uint32_t pid, const std::string& exe, bool playing, bool laa = true, uint16_t machine = 0x14C,
                  int kind = ffparam::kVideoDecoder) {
    const WindowId w = desk.AddPlayer(pid, exe, playing, kind);
    desk.Files()["d:\\Players\\" + exe] = PeImage(machine, laa);
    return w;
  }

  FakeDesktop desk;
  MemoryFileSystem logFs;
  ManualClock logClock;
  Log log;
  IdentityTranslator tr;
  PlayerTracker players;
  WaitLog pump;
  FfdshowLink link;
};

TEST_F(LinkTest, LoneWindowIsTakenEvenWithScoreOne) {
  const WindowId w = Player(10, "audio.exe", false, true, 0x14C, /*kind*/ 0);
  EXPECT_EQ(link.PlayerSearch(), SearchResult::Found);
  EXPECT_EQ(link.CurrentWindow(), w);
}

TEST_F(LinkTest, PlayingDecoderWinsOverPausedInEitherOrderAndFirstWinsATie) {
  for (bool playingFirst : {true, false}) {
    FakeDesktop d;
    PlayerTracker p(d, d, log, tr);
    FfdshowLink l(d, p, pump, logClock, log, tr);
    const WindowId a = d.AddPlayer(1, "a.exe", playingFirst);
    const WindowId b = d.AddPlayer(2, "b.exe", !playingFirst);
    l.PlayerSearch();
    EXPECT_EQ(l.CurrentWindow(), playingFirst ? a : b);
    // The record describes the chosen player, not the last one looked at.
    EXPECT_EQ(p.Current().appName, playingFirst ? "a.exe" : "b.exe");
  }
  const WindowId first = Player(3, "c.exe", true);
  Player(4, "d.exe", true);
  link.PlayerSearch();
  EXPECT_EQ(link.CurrentWindow(), first);
}

TEST_F(LinkTest, SearchSwitchesAviSynthOffEverywhereAndSetsTheFilterOrder) {
  const WindowId a = Player(1, "a.exe", true);
  const WindowId b = Player(2, "b.exe", false);
  desk.DecoderOf(a).SetParam(1251, 1);
  desk.DecoderOf(b).SetParam(1251, 1);
  link.PlayerSearch();
  EXPECT_EQ(desk.DecoderOf(a).GetParam(1251), 0);
  EXPECT_EQ(desk.DecoderOf(b).GetParam(1251), 0);
  // The emulator's AviSynth filter sits at place 3.
  EXPECT_EQ(desk.DecoderOf(a).GetParam(2002), 3);
  EXPECT_EQ(desk.DecoderOf(a).GetParam(3528), 4);
  EXPECT_EQ(desk.DecoderOf(a).GetParam(815), 4);
  EXPECT_EQ(desk.DecoderOf(b).GetParam(2002), 0);
}

TEST_F(LinkTest, FoundLineNamesTheChosenPlayerAndItsMemoryNote) {
  Player(7, "paused.exe", false, true);
  Player(8, "mpc-hc.exe", true, /*laa*/ false);
  EXPECT_EQ(link.PlayerSearch(), SearchResult::Found);
  EXPECT_NE(LogText().find("===== Обнаружено воспроизведение через ffdShow. AppName: mpc-hc.exe, PID: 8, "
                           "поддерживает 2GB RAM ONLY. Примените к приложению плеера \"4GB Patch\""),
            std::string::npos)
      << LogText();
  EXPECT_EQ(players.Current().memoryReminder, 11);
  EXPECT_EQ(players.Current().appFolder, "d:\\Players\\");
}

TEST_F(LinkTest, BlackListedPlayerIsRefusedAndLoggedOncePerProcess) {
  players.SetBlackList("bad.exe;other.exe");
  Player(5, "bad.exe", true);
  EXPECT_EQ(link.PlayerSearch(), SearchResult::None);
  EXPECT_EQ(link.PlayerSearch(), SearchResult::None);
  EXPECT_EQ(Count(LogText(), "===== Приложение из черного списка. AppName: bad.exe PID: 5"), 1u) << LogText();
  // The same name in other letter case is another program.
  const WindowId upper = Player(6, "BAD.exe", false);
  EXPECT_EQ(link.PlayerSearch(), SearchResult::Found);
  EXPECT_EQ(link.CurrentWindow(), upper);
}

TEST_F(LinkTest, SixtyFourBitPlayerIsRefusedUnlessX64Mode) {
  Player(9, "player64.exe", true, true, 0x8664);
  EXPECT_EQ(link.PlayerSearch(), SearchResult::Refused64);
  EXPECT_EQ(players.Current().x64Mark, 2);
  EXPECT_NE(LogText().find("x64 applications is not supported"), std::string::npos);
  link.SetX64Mode(true);
  EXPECT_EQ(link.PlayerSearch(), SearchResult::Found);
}

TEST_F(LinkTest, DeadWindowGetsNoRequestsAndForgetsARefusedSixtyFourBitPlayer) {
  const WindowId w = Player(9, "player64.exe", true, true, 0x8664);
  CountedEvents events;
  link.Listen(events);
  ASSERT_EQ(link.PlayerSearch(), SearchResult::Refused64);
  EXPECT_EQ(events.found, 1);
  EXPECT_EQ(events.accepted, 0);  // a refused player's AviSynth is not checked
  desk.Close(w);
  logClock.Advance(FfdshowLink::kAliveTrustMs);  // the search's own check is no longer fresh
  const int before = desk.requests;
  EXPECT_EQ(link.GetParam(7), 0);
  link.SetParam(1251, 1);
  EXPECT_EQ(link.GetParamText(1254), "");
  EXPECT_EQ(desk.requests, before);
  EXPECT_EQ(events.gone, 3);
  EXPECT_EQ(events.refusedGone, 1);  // only the first check finds the 64-bit mark
  EXPECT_EQ(players.Current().x64Mark, 0);
}

TEST_F(LinkTest, AWindowClosedRightAfterItsCheckFailsOneSendAndIsGoneNotHung) {
  const WindowId w = Player(1, "a.exe", true);
  ASSERT_EQ(link.PlayerSearch(), SearchResult::Found);
  ASSERT_TRUE(link.Alive());
  const int checks = desk.classChecks + desk.existChecks;
  link.GetParam(7);
  link.GetParam(7);
  EXPECT_EQ(desk.classChecks + desk.existChecks, checks);  // a fresh answer stands for the tick
  // Later the class known since the search is not asked again, only whether the window still lives.
  logClock.Advance(FfdshowLink::kAliveTrustMs);
  const int classes = desk.classChecks;
  EXPECT_TRUE(link.Alive());
  EXPECT_EQ(desk.classChecks, classes);
  desk.Close(w);
  EXPECT_EQ(link.GetParam(7), 0);  // still trusted: the send fails
  EXPECT_EQ(link.CurrentWindow(), 0u);
  EXPECT_FALSE(link.Alive());
  EXPECT_EQ(Count(LogText(), "Окно ffdshow не отвечает"), 0u);
  // It is not passed by: a new decoder in the same handle would be taken at once.
}

TEST_F(LinkTest, HungWindowCountsAsDeadAndIsLoggedOnce) {
  const WindowId w = Player(1, "a.exe", true);
  link.PlayerSearch();
  desk.Find(w)->hung = true;
  EXPECT_EQ(link.GetParam(7), 0);
  EXPECT_EQ(link.CurrentWindow(), 0u);
  EXPECT_EQ(link.GetParam(7), 0);
  EXPECT_EQ(Count(LogText(), "Окно ffdshow не отвечает"), 1u);
  // A hung window is not chosen by the next search.
  EXPECT_EQ(link.PlayerSearch(), SearchResult::None);
}

TEST_F(LinkTest, AFailedWindowIsPassedByForAPauseThatGrowsAndIsLoggedOnce) {
  const WindowId w = Player(1, "a.exe", true);
  const WindowId other = Player(2, "b.exe", false);
  ASSERT_EQ(link.PlayerSearch(), SearchResult::Found);
  ASSERT_EQ(link.CurrentWindow(), w);
  desk.Find(w)->hung = true;
  link.GetParam(7);
  desk.Find(w)->hung = false;  // it answers again, but its pause is not over
  struct Step {
    int64_t advanceMs;
    WindowId chosen;
    bool failAgain;
  };
  const Step steps[] = {
      {29999, other, false},  // within the first 30 s the paused decoder is passed by
      {1, w, true},           // tried again after 30 s, and it fails again
      {59999, other, false},  // the second pause is twice as long
      {1, w, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.advanceMs);
    logClock.Advance(s.advanceMs);
    link.SetCurrentWindow(0);
    ASSERT_EQ(link.PlayerSearch(), SearchResult::Found);
    EXPECT_EQ(link.CurrentWindow(), s.chosen);
    if (s.failAgain) {
      desk.Find(w)->hung = true;
      link.GetParam(7);
      desk.Find(w)->hung = false;
    }
  }
  const std::string log = LogText();
  EXPECT_EQ(Count(log, "Окно ffdshow не отвечает"), 1u) << log;
  EXPECT_NE(log.find("Повторная попытка через (секунд): 30"), std::string::npos) << log;
}

TEST_F(LinkTest, AWindowPassedByForUselessMeasurementsWaitsPausesThatGrowUpToTheLongest) {
  const WindowId w = Player(1, "a.exe", true);
  // Each row: the window is found after its pause (and not a millisecond before), then passed by again.
  const int64_t pauses[] = {30000, 60000, 120000, 240000, 480000, 480000};
  ASSERT_EQ(link.PlayerSearch(), SearchResult::Found);
  link.PassBy();
  EXPECT_EQ(link.CurrentWindow(), 0u);
  for (int64_t pause : pauses) {
    SCOPED_TRACE(pause);
    logClock.Advance(pause - 1);
    EXPECT_EQ(link.PlayerSearch(), SearchResult::None);
    logClock.Advance(1);
    ASSERT_EQ(link.PlayerSearch(), SearchResult::Found);
    EXPECT_EQ(link.CurrentWindow(), w);
    EXPECT_NE(LogText().find("passed by for " + std::to_string(pause / 1000) + " s"), std::string::npos) << LogText();
    link.PassBy();
  }
  // A line a pause, not one a tick.
  EXPECT_EQ(Count(LogText(), "gives no usable measurement"), std::size(pauses) + 1);
}

TEST_F(LinkTest, AWindowThatSentAnOversizedReplyIsNotAskedAgainWhileItExists) {
  // Either text request may bring the flood: the file name (message 22) or a parameter's text.
  // Or the flood cannot be delivered at all, and the request fails at once while the window is still there.
  struct Case {
    const char* request;
    std::string (*ask)(FfdshowLink&);
    bool delivered;
    const char* logged;
  };
  const Case cases[] = {
      {"file name", [](FfdshowLink& l) { return l.GetSourceFileName(); }, true, " bytes in one reply"},
      {"parameter text", [](FfdshowLink& l) { return l.GetParamText(ffparam::kAvsScript); }, true,
       " bytes in one reply"},
      {"file name, not delivered", [](FfdshowLink& l) { return l.GetSourceFileName(); }, false,
       "its text reply could not be delivered"},
      {"parameter text, not delivered", [](FfdshowLink& l) { return l.GetParamText(ffparam::kAvsScript); }, false,
       "its text reply could not be delivered"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    FakeDesktop d;
    MemoryFileSystem fs;
    fs.AddDir("C:\\Logs");
    Log l(fs, logClock);
    l.SetPath("C:\\Logs\\Log.txt");
    PlayerTracker p(d, d, l, tr);
    FfdshowLink link(d, p, pump, logClock, l, tr);
    const WindowId w = d.AddPlayer(1, "a.exe", true);
    const std::string flood(FfdshowLink::kLongestReplyBytes + 2, 'Z');  // no terminating zero either
    d.replyTo = [&](const void*, size_t) { link.OnCopyData(flood.data(), flood.size()); };
    d.Find(w)->dropsText = !c.delivered;
    ASSERT_EQ(link.PlayerSearch(), SearchResult::Found);
    EXPECT_EQ(c.ask(link), "");
    EXPECT_EQ(link.CurrentWindow(), 0u);
    // Its pauses would have ended long ago: the window is still passed by, and asked nothing.
    d.replyTo = [&](const void* b, size_t n) { link.OnCopyData(b, n); };
    for (int64_t advance : {int64_t{0}, FfdshowLink::kFirstPauseMs, FfdshowLink::kLongestPauseMs, int64_t{3600000}}) {
      logClock.Advance(advance);
      const int before = d.requests;
      EXPECT_EQ(link.PlayerSearch(), SearchResult::None) << advance;
      EXPECT_EQ(d.requests, before) << advance;
    }
    const std::string log = AnsiToUtf8(fs.Content("C:\\Logs\\Log.txt"));
    EXPECT_EQ(Count(log, "Окно ffdshow не отвечает"), 1u) << log;
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_NE(log.find("; the window is not asked again while it exists"), std::string::npos) << log;
    // Once it is gone, a new window (of the same player) is taken, and a reply that fits as before.
    d.Close(w);
    EXPECT_EQ(link.PlayerSearch(), SearchResult::None);
    const WindowId next = d.AddPlayer(1, "a.exe", true);
    ASSERT_EQ(link.PlayerSearch(), SearchResult::Found);
    EXPECT_EQ(link.CurrentWindow(), next);
    EXPECT_EQ(link.GetSourceFileName(), "C:\\Video\\sample.mkv");
  }
}

TEST_F(LinkTest, TextsReachTheDecoderInItsEncodingAndRepliesComeBack) {
  const WindowId w = Player(1, "a.exe", true);
  link.PlayerSearch();
  link.PutParamText(1254, "Тест Ёж");
  EXPECT_EQ(desk.lastCopy.substr(0, 2), std::string("\x22\x04", 2));
  EXPECT_EQ(desk.DecoderOf(w).GetText(1254), "Тест Ёж");
  EXPECT_EQ(link.GetParamText(1254), "Тест Ёж");
  EXPECT_EQ(link.GetSourceFileName(), "C:\\Video\\sample.mkv");

  link.ShowText(10, 20, 50, "Привет");
  const emu::OsdText osd = desk.DecoderOf(w).CurrentOsd();
  EXPECT_EQ(osd.text, "Привет");
  EXPECT_EQ(osd.x, 10);
  EXPECT_EQ(osd.y, 20);
  EXPECT_EQ(osd.frames, 50);
}

TEST_F(LinkTest, EightBitDecoderGetsAnsiBytes) {
  const WindowId w = desk.AddPlayer(1, "a.exe", true, ffparam::kVideoDecoder, emu::TextMode::Ansi);
  link.PlayerSearch();
  link.SetTextIs8Bit(true);
  link.PutParamText(1254, "Тест");
  EXPECT_EQ(desk.lastCopy, std::string("\xD2\xE5\xF1\xF2\0", 5));
  EXPECT_EQ(desk.DecoderOf(w).GetText(1254), "Тест");
}

TEST_F(LinkTest, TheTextEncodingBelongsToTheWindowItWasProbedFor) {
  // Window a was probed as 8-bit; the texts of each step go to the window then current.
  const WindowId a = desk.AddPlayer(1, "a.exe", true, ffparam::kVideoDecoder, emu::TextMode::Ansi);
  ASSERT_EQ(link.PlayerSearch(), SearchResult::Found);
  link.SetTextIs8Bit(true);
  const WindowId b = desk.AddPlayer(2, "b.exe", false);
  struct Step {
    const char* what;
    WindowId current;
    bool eightBit;
  };
  const Step steps[] = {
      {"the probed window", a, true},
      {"the next decoder, never probed", b, false},
      {"no window at all", 0, false},
      {"the probed window again", a, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    link.SetCurrentWindow(s.current);
    EXPECT_EQ(link.TextIs8Bit(), s.eightBit);
    if (s.current == 0) continue;
    link.PutParamText(1254, "Тест");
    EXPECT_EQ(desk.lastCopy, s.eightBit ? std::string("\xD2\xE5\xF1\xF2\0", 5) : EncodeRemoteText("Тест", false));
    EXPECT_EQ(desk.DecoderOf(s.current).GetText(1254), "Тест");
    link.ShowText(1, 2, 3, "Ёж");
    EXPECT_EQ(desk.DecoderOf(s.current).CurrentOsd().text, "Ёж");
  }
  // A window that goes away and a search that finds another: that one starts in UTF-16 too.
  desk.Close(a);
  ASSERT_EQ(link.PlayerSearch(), SearchResult::Found);
  EXPECT_EQ(link.CurrentWindow(), b);
  EXPECT_FALSE(link.TextIs8Bit());
}

TEST_F(LinkTest, ClearTextIsNotSentWhileTheMarkIsSet) {
  const WindowId w = Player(1, "a.exe", true);
  link.PlayerSearch();
  link.SetOsdClearedMark();
  const int before = desk.requests;
  link.ClearText();
  EXPECT_EQ(desk.requests, before);
  link.ShowText(0, 0, 10, "x");
  link.ClearText();
  EXPECT_FALSE(desk.DecoderOf(w).CurrentOsd().visible);
}

TEST_F(LinkTest, ReopenTrickSeeksOneBackAndForward) {
  const WindowId w = Player(1, "a.exe", true);
  link.PlayerSearch();
  desk.DecoderOf(w).Control("seek 120");
  const size_t before = desk.JournalLines().size();
  link.ReopenTrick();
  EXPECT_EQ(desk.DecoderOf(w).GetText(1254), "ffdShow_source()");
  EXPECT_EQ(pump.waits, std::vector<int>{100});
  std::vector<std::string> seeks;
  for (size_t i = before; i < desk.JournalLines().size(); ++i) {
    auto e = emu::ParseJournalLine(desk.JournalLines()[i]);
    if (e && e->Get("name") == "seek") seeks.push_back(e->Get("arg"));
  }
  EXPECT_EQ(seeks, (std::vector<std::string>{"119", "120"}));
}

TEST_F(LinkTest, SecondPlayerProbeTakesOnlyAWindowScoringThreeOrMore) {
  const WindowId current = Player(1, "a.exe", true);
  link.PlayerSearch();
  ASSERT_EQ(link.CurrentWindow(), current);
  EXPECT_FALSE(link.SecondPlayerProbe());
  // The probe runs while the current video stands still.
  desk.DecoderOf(current).Control("pause");
  const WindowId other = Player(2, "b.exe", false);  // paused video decoder: score 2
  EXPECT_FALSE(link.SecondPlayerProbe());
  desk.DecoderOf(other).Control("play");             // playing: score 4
  EXPECT_TRUE(link.SecondPlayerProbe());
  // The probe switches nothing off and the record still describes the current player.
  EXPECT_EQ(players.Current().appName, "a.exe");
  link.SetMultiPlayersSupport(false);
  EXPECT_FALSE(link.SecondPlayerProbe());
}

TEST_F(LinkTest, ExclusiveAviSynthLeavesOnlyTheCurrentDecoderOn) {
  const WindowId a = Player(1, "a.exe", true);
  const WindowId b = Player(2, "b.exe", false);
  link.PlayerSearch();
  desk.DecoderOf(a).SetParam(1251, 1);
  desk.DecoderOf(b).SetParam(1251, 1);
  link.ExclusiveAviSynth();
  EXPECT_EQ(desk.DecoderOf(a).GetParam(1251), 1);
  EXPECT_EQ(desk.DecoderOf(b).GetParam(1251), 0);
}

TEST_F(LinkTest, MessageNumberIsTheRegisteredOneUntilAgreed) {
  EXPECT_EQ(link.MessageNumber(), FakeDesktop::kRegistered);
  const WindowId w = Player(1, "a.exe", true);
  link.SetMessageNumber(32786);
  desk.messageNumber = 32786;
  link.PlayerSearch();
  EXPECT_EQ(link.CurrentWindow(), w);
  EXPECT_EQ(link.GetParam(7), 513);
}

}  // namespace
}  // namespace zir
