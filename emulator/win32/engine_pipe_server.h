// The interpolation engine's end of the manager's pipe: a server thread that waits for the manager,
// writes a frame report for each new frame while the AviSynth filter runs (and a crop report of the
// configured black bars beside it), and hands every record the manager writes back to the GUI thread,
// which journals it. The journal is only ever written from the GUI thread (Drain).
#pragma once
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "emulator/model/engine_records.h"
#include "emulator/model/journal.h"

namespace zir::emu {

class EnginePipeServer {
 public:
  // `cropFlood`: crop reports of a flickering measurement sent with each frame (0: none).
  EnginePipeServer(const BlackBars& bars, int cropFlood);
  ~EnginePipeServer();
  void Start();
  // From the frame tick: whether the filter runs and the current frame.
  void Update(bool filterOn, int64_t frame);
  // The engine dies: the pipe is closed at once and a new one is offered a moment later.
  void Kill() { kill_ = true; }
  // Journals what the server thread saw since the last call.
  void Drain(Journal& journal);

 private:
  static DWORD WINAPI ThreadMain(void* self);
  void Run();
  void Serve(HANDLE pipe);
  void Note(const Fields& event);

  BlackBars bars_;
  int cropFlood_ = 0;
  HANDLE thread_ = nullptr;
  std::atomic<bool> filterOn_{false}, kill_{false};
  std::atomic<int64_t> frame_{-1};
  CRITICAL_SECTION lock_;
  std::vector<Fields> pending_;  // guarded by lock_: "event"/"pipe" lines for the GUI thread
};

}  // namespace zir::emu
