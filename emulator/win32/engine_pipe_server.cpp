/*
 * Runs the engine's named-pipe server on its own thread, while the GUI thread reads what it saw.
 * The GUI thread's calls to Update and Kill set atomics that the server loop polls. Everything the
 * thread wants journaled goes through Note into pending_ under lock_, and each frame tick's Drain
 * moves it into the journal. Run offers one pipe instance at a time and, after each client leaves,
 * offers a new one. Serve polls that client every kLoopMs: it reads the manager's records and
 * writes one report per new frame while the filter is on.
 */
#include "emulator/win32/engine_pipe_server.h"

namespace zir::emu {
namespace {
constexpr DWORD kBufferBytes = 1 << 20;  // a manager that reads late must not stall the engine's writes
constexpr DWORD kRestartMs = 700;        // a killed engine comes back after this
// Serve polls with PeekNamedPipe instead of blocking in ReadFile, so a new frame or a kill is
// noticed within about this many milliseconds.
constexpr DWORD kLoopMs = 15;

std::string LastError() { return std::to_string(GetLastError()); }
}  // namespace

// bars_ is a copy, so the caller's BlackBars need not outlive the server.
EnginePipeServer::EnginePipeServer(const BlackBars& bars, int cropFlood) : bars_(bars), cropFlood_(cropFlood) {
  InitializeCriticalSection(&lock_);
}

EnginePipeServer::~EnginePipeServer() {
  // The thread may sit in ConnectNamedPipe; the process ends it at exit.
  DeleteCriticalSection(&lock_);
}

void EnginePipeServer::Start() {
  // A second call does nothing once the thread exists; the thread is never joined and runs until
  // the process ends.
  if (!thread_) thread_ = CreateThread(nullptr, 0, &EnginePipeServer::ThreadMain, this, 0, nullptr);
}

// Called from the GUI thread; the two values are separate atomics, each read on its own by Serve.
void EnginePipeServer::Update(bool filterOn, int64_t frame) {
  filterOn_ = filterOn;
  frame_ = frame;
}

void EnginePipeServer::Note(const Fields& fields) {
  EnterCriticalSection(&lock_);
  pending_.push_back(fields);
  LeaveCriticalSection(&lock_);
}

// Swapping under the lock keeps journal writes outside it, so the server thread is never held up
// by journal I/O.
void EnginePipeServer::Drain(Journal& journal) {
  std::vector<Fields> lines;
  EnterCriticalSection(&lock_);
  lines.swap(pending_);
  LeaveCriticalSection(&lock_);
  for (const auto& f : lines) {
    // The first field names the line's kind; the rest are its keys.
    Fields rest(f.begin() + 1, f.end());
    journal.Write(f[0].second, rest);
  }
}

DWORD WINAPI EnginePipeServer::ThreadMain(void* self) {
  static_cast<EnginePipeServer*>(self)->Run();
  return 0;
}

void EnginePipeServer::Run() {
  while (true) {
    // One instance at most, so a second manager cannot connect while one is served.
    HANDLE pipe = CreateNamedPipeA(kEnginePipeName, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT,
                                   1, kBufferBytes, kBufferBytes, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
      Note({{"kind", "event"}, {"what", "engine-pipe"}, {"state", "create-failed"}, {"error", LastError()}});
      Sleep(kRestartMs);
      continue;
    }
    Note({{"kind", "event"}, {"what", "engine-pipe"}, {"state", "listening"}});
    // ERROR_PIPE_CONNECTED means the client came between create and connect, which counts as
    // connected.
    if (!ConnectNamedPipe(pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) {
      Note({{"kind", "event"}, {"what", "engine-pipe"}, {"state", "connect-failed"}, {"error", LastError()}});
      CloseHandle(pipe);
      Sleep(kRestartMs);
      continue;
    }
    kill_ = false;  // a kill asked while nobody was connected has nothing to end
    Note({{"kind", "event"}, {"what", "engine-pipe"}, {"state", "connected"}});
    Serve(pipe);
    DisconnectNamedPipe(pipe);
    CloseHandle(pipe);
    // After a kill the pipe stays absent for kRestartMs, so the manager sees the engine gone
    // before a new pipe appears.
    if (kill_) {
      kill_ = false;
      Sleep(kRestartMs);
    }
  }
}

void EnginePipeServer::Serve(HANDLE pipe) {
  ManagerRecordReader reader;
  // -1 lets the first frame at 0 or above be sent; reporting only drives the one-time
  // "reporting"/"quiet" journal lines.
  int64_t lastSent = -1;
  bool reporting = false;
  char buffer[4096];
  while (true) {
    if (kill_) {
      Note({{"kind", "event"}, {"what", "engine-pipe"}, {"state", "killed"}});
      return;
    }
    DWORD waiting = 0;
    // Fails once the client has closed its end; returning lets Run offer a new pipe.
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr)) {
      Note({{"kind", "event"}, {"what", "engine-pipe"}, {"state", "client-gone"}, {"error", LastError()}});
      return;
    }
    if (waiting > 0) {
      DWORD got = 0;
      const BOOL ok = ReadFile(pipe, buffer, sizeof buffer, &got, nullptr);
      // ERROR_MORE_DATA: the message was longer than the buffer; the first 4096 bytes are used now
      // and the rest is read on later rounds into the same reader.
      if (!ok && GetLastError() != ERROR_MORE_DATA) {
        Note({{"kind", "event"}, {"what", "engine-pipe"}, {"state", "read-failed"}, {"error", LastError()}});
        return;
      }
      std::vector<ManagerRecord> records;
      size_t skipped = 0;
      reader.Feed(std::string_view(buffer, got), records, skipped);
      for (const auto& r : records)
        Note({{"kind", "pipe"}, {"name", "received"}, {"cmd", std::to_string(r.command)},
              {"n", std::to_string(r.args.size())}, {"args", JoinArgs(r.args)}});
      if (skipped) Note({{"kind", "pipe"}, {"name", "garbage"}, {"bytes", std::to_string(skipped)}});
    }
    // Read once, so the test and the reports use the same frame.
    const int64_t frame = frame_;
    // A report goes out only when the frame has changed, so a frame that stays put sends nothing.
    if (filterOn_ && frame >= 0 && frame != lastSent) {
      if (!reporting) Note({{"kind", "event"}, {"what", "engine-pipe"}, {"state", "reporting"}, {"frame", std::to_string(frame)}});
      reporting = true;
      std::string bytes = EngineFrameReport(static_cast<int32_t>(frame));
      // Crop and flood records are appended to the frame report, so a single WriteFile carries all
      // of them.
      if (bars_.Any()) bytes += EngineCropReport(static_cast<int32_t>(frame), bars_);
      if (cropFlood_ > 0) bytes += EngineCropFlood(static_cast<int32_t>(frame), cropFlood_);
      DWORD put = 0;
      if (!WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr)) {
        Note({{"kind", "event"}, {"what", "engine-pipe"}, {"state", "write-failed"}, {"error", LastError()}});
        return;
      }
      lastSent = frame;
    } else if (!filterOn_ && reporting) {
      reporting = false;
      Note({{"kind", "event"}, {"what", "engine-pipe"}, {"state", "quiet"}});
    }
    Sleep(kLoopMs);
  }
}

}  // namespace zir::emu
