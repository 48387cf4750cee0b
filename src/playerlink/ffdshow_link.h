// The manager's side of ffdshow's remote window-message interface: the chosen decoder window, the message
// number, the requests and composite operations, the player search and its companions.
//
// Every request to the current window starts with the liveness check. Requests give up after a few
// seconds (RemotePort's time-out): a window that does not answer in time counts as dead from then on, so a
// hung player cannot freeze the manager. A window that failed is passed by for a while (30 s, doubled at
// each new failure up to 8 min): a decoder that hangs is not set up again and again, and its failure is
// logged once. A window that answered with an oversized reply is not asked again for as long as it exists:
// each such reply costs the manager its size in memory while it is copied in.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "app/log.h"
#include "common/decoder_vocabulary.h"
#include "common/null_port.h"
#include "common/translate.h"
#include "platform/clock.h"
#include "platform/message_pump.h"
#include "playerlink/decoder_events.h"
#include "playerlink/player.h"
#include "playerlink/remote_port.h"

namespace zir {

enum class SearchResult { None, Found, Refused64 };

class FfdshowLink : public DecoderParams {
 public:
  // `pump` gives the re-open trick its pumped wait; `clock` times the pause of a window that failed.
  FfdshowLink(RemotePort& port, PlayerTracker& players, MessagePump& pump, Clock& clock, Log& log,
              const Translator& tr);

  static constexpr int64_t kFirstPauseMs = 30000;
  // One timer tick asks several times whether the decoder is alive; an answer this fresh stands (each
  // question about another process's window is a round trip, and a window closed meanwhile fails the
  // next send, which forgets it).
  static constexpr int64_t kAliveTrustMs = 40;
  static constexpr int64_t kLongestPauseMs = 8 * 60000;
  // A text reply longer than this is no text ffdshow sends (a path or a parameter text): it is refused.
  static constexpr size_t kLongestReplyBytes = 64 * 1024;
  // A text request that fails sooner than this while its window is still there was no time-out: its
  // reply could not be delivered, and the window is treated as one that sent an oversized reply.
  static constexpr int64_t kLostReplyMs = 1000;

  // Who hears of a decoder gone or found (nobody until set).
  void Listen(DecoderEvents& events) { events_ = &events; }

  // The message number: the registered "ffdshow_remote_message" until the agreement sets another one.
  uint32_t MessageNumber();
  void SetMessageNumber(uint32_t msg) { message_ = msg; }
  uint32_t RegisteredMessage();

  WindowId CurrentWindow() const { return current_; }
  void SetCurrentWindow(WindowId w) { current_ = w; }
  void SetX64Mode(bool on) { x64Mode_ = on; }
  void SetMultiPlayersSupport(bool on) { multiPlayers_ = on; }
  // How the current window takes text, as the encoding probe found it for that very window: a window
  // never probed gets UTF-16 (what ffdshow takes unless built for 8-bit text), so the answer of one
  // decoder never decides how the next one is addressed.
  bool TextIs8Bit() const { return text8Bit_ && textWindow_ == current_ && current_ != 0; }
  void SetTextIs8Bit(bool on) {
    text8Bit_ = on;
    textWindow_ = current_;
  }
  // The on-screen text is known to be cleared: ClearText sends nothing until the next ShowText.
  void SetOsdClearedMark() { osdCleared_ = true; }

  // The liveness check: the current window exists and is a remote window. When not, the watcher is told
  // (media update finished, playing markers cleared) and a refused 64-bit player is forgotten.
  bool Alive() override;

  // Requests to the current window; 0 or "" (nothing sent) when it is not alive.
  int64_t Request(int code, int64_t arg);      // any code of the remote message
  int64_t GetParam(int id) override;
  void SetParam(int id, int64_t value) override;
  void PutParamText(int id, const std::string& utf8) override;  // converted as TextIs8Bit() says
  int64_t Position() override { return Request(ffcode::kPosition, 0); }
  void Seek(int64_t seconds) override { Request(ffcode::kSeek, seconds); }
  void PutParamBytes(int id, const std::string& bytes); // already converted (EncodeRemoteText)
  std::string GetParamText(int id);
  void ShowText(int x, int y, int frames, const std::string& utf8);
  void ShowTextBytes(int x, int y, int frames, const std::string& bytes);  // already converted
  void ClearText();
  std::string GetSourceFileName();

  // A window that failed and is passed by until its pause ends.
  bool GivenUp(WindowId w);
  // The current window answers, but what it answers cannot be used (a video that measures nothing, or
  // nothing possible): it is passed by as a window that does not answer, for pauses that grow.
  void PassBy();
  // The main window's WM_COPYDATA: the reply text.
  void OnCopyData(const void* data, size_t cbData);
  const std::string& ReplyText() const { return reply_; }

  // The search for the decoder to work with: every remote window is switched off, noted and scored; the
  // best allowed one becomes current. Found: the player record describes it and the filter order is set.
  SearchResult PlayerSearch();
  // While a video plays: true when another allowed window scores 3 or more.
  bool SecondPlayerProbe();
  // Switches the AviSynth filter off in every remote window but the current one.
  void ExclusiveAviSynth();
  // Makes ffdshow rebuild its AviSynth chain with the plain source.
  void ReopenTrick() { ReopenWithPlainSource(*this, pump_); }
  // Grab filter at the AviSynth filter's place, the two following filters after it.
  void FilterOrderSetup();
  void SetPriorityPlayer(int level) { players_.SetPriorityPlayer(level, current_); }

  PlayerTracker& Players() { return players_; }
  // A window of the desktop (a player's video window) still exists.
  bool WindowExists(WindowId w) { return w != 0 && port_.Exists(w); }

 private:
  bool SendTo(WindowId w, int code, int64_t arg, int64_t& result);
  bool CopyTo(WindowId w, uint64_t record, const std::string& bytes);
  int64_t AskWindow(WindowId w, int code, int64_t arg);  // 0 when no answer
  int Score(WindowId w);
  std::vector<WindowId> RemoteWindows();
  void NoAnswer(WindowId w);
  // Passes the window by for its next pause (the first, or twice the last when it failed after it); the
  // pause's length. `first` tells a window that had none.
  int64_t PauseFor(WindowId w, bool& first);
  void Oversized(WindowId w);
  // A text request that failed: gone, hung, or a reply that could not be delivered (asked at `askedMs`).
  void TextReplyLost(WindowId w, int64_t askedMs);
  // The window is passed by until it goes away; `why` is logged once.
  void ForGood(WindowId w, const std::string& why);
  void Failed(WindowId w);
  void DescribeCurrentPlayer();

  RemotePort& port_;
  PlayerTracker& players_;
  MessagePump& pump_;
  Clock& clock_;
  DecoderEvents* events_ = NullPort<NullDecoderEvents>();
  Log& log_;
  const Translator& tr_;
  uint32_t message_ = 0;
  uint32_t registered_ = 0;
  WindowId current_ = 0;
  WindowId aliveWindow_ = 0;  // the window last found alive, and when
  int64_t aliveAtMs_ = 0;
  int bestScore_ = 0;
  bool x64Mode_ = false;
  bool multiPlayers_ = true;
  bool text8Bit_ = false;
  WindowId textWindow_ = 0;  // the window the probe found text8Bit_ for
  bool osdCleared_ = false;
  size_t oversized_ = 0;  // the size of the last reply when it was refused as oversized
  std::string reply_;
  struct Pause {
    int64_t untilMs = 0;
    int64_t lengthMs = 0;
    bool forGood = false;  // passed by until the window goes away
  };
  std::map<WindowId, Pause> givenUp_;  // windows that failed; forgotten when they go away
};

}  // namespace zir
