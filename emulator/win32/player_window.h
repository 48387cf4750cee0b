// The emulated player's video window: shows the transport state and the on-screen text, drives the
// decoder's frame clock, keeps the remote window in step with the registry switch, and takes the
// control commands of the test tools.
#pragma once
#include <windows.h>

#include "emulator/model/decoder.h"
#include "emulator/model/options.h"
#include "emulator/win32/chain_player.h"
#include "emulator/win32/engine_pipe_server.h"
#include "emulator/win32/remote_window.h"
#include "platform/registry.h"

namespace zir::emu {

class PlayerWindow {
 public:
  PlayerWindow(HINSTANCE instance, const EmuOptions& options, Decoder& decoder, RemoteWindow& remote,
               Registry& registry, Journal& journal);
  bool Create(int show);
  HWND Handle() const { return hwnd_; }
  void SetEngine(EnginePipeServer* engine) { engine_ = engine; }
  void SetChain(ChainPlayer* chain) { avs_ = chain; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  void Paint();
  // Creates or removes the remote window as `isRemote` says; `reopen` rebuilds it (a new graph).
  void SyncRemote(bool reopen);
  LRESULT OnControl(HWND from, const COPYDATASTRUCT& cds);

  HINSTANCE instance_;
  const EmuOptions& options_;
  Decoder& decoder_;
  RemoteWindow& remote_;
  Registry& registry_;
  Journal& journal_;
  HWND hwnd_ = nullptr;
  bool remoteForcedOff_ = false;
  // ReClock's tray window, owned by the player's process as when ReClock renders its audio.
  void SetReClock(bool on);
  HWND reclock_ = nullptr;
  UINT registeredMessage_ = 0;
  int ticks_ = 0;
  EnginePipeServer* engine_ = nullptr;  // set with --engine-pipe
  ChainPlayer* avs_ = nullptr;          // set with --avs-engine
};

}  // namespace zir::emu
