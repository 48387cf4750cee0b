// Starting another program and waiting for it with the window messages flowing: the external commands,
// the hooks and ffdshow's configuration dialog all start here.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/message_pump.h"

namespace zir {

struct ProcessRun {
  std::string commandLine;
  std::string workingFolder;   // empty: the manager's own
  bool hidden = false;         // no window, no console
  std::string errorFile;       // standard error goes here (created anew); empty: inherited
  int waitMs = 0;              // how long to wait for its end
  bool endWhenOverdue = false; // end the process when it has not ended within waitMs
  bool captureOutput = false;  // standard output goes to a pipe the caller reads (StartedProcess::Output)
};

struct ProcessOutcome {
  bool started = false;
  bool ended = false;          // it ended within the wait
  uint32_t pid = 0;
  int64_t elapsedMs = 0;
  std::string error;           // why it did not start
  std::string errorFileError;  // why the error file could not be created (the child then ran without it)
};

// A started child, owned while the caller waits for it.
class StartedProcess {
 public:
  StartedProcess(void* process, uint32_t pid, void* output = nullptr)
      : process_(process), pid_(pid), output_(output) {}
  ~StartedProcess();
  StartedProcess(const StartedProcess&) = delete;
  StartedProcess& operator=(const StartedProcess&) = delete;
  uint32_t Id() const { return pid_; }
  bool Running() const;
  void End();
  void* Handle() const { return process_; }
  // What the child has written to its captured output so far, without waiting for more (a pipe holds a
  // few kilobytes: a child that writes more waits until it is read).
  std::string Output();

 private:
  void* process_;
  uint32_t pid_;
  void* output_;  // the pipe's reading end; null when the output is not captured
};

// Starts the process at normal priority (never above: a child that takes the processor from the desktop
// freezes it). Null when it did not start; `out` tells why.
std::unique_ptr<StartedProcess> StartProcess(const ProcessRun& run, ProcessOutcome& out);

// Waits up to `waitMs` for the child's end, dispatching this thread's messages meanwhile so that the
// manager's windows stay alive. True when it has ended.
bool WaitPumped(StartedProcess& child, uint32_t waitMs, MessagePump& pump);

// Runs the process and waits for it, dispatching this thread's messages while it waits.
ProcessOutcome RunProcess(const ProcessRun& run, MessagePump& pump);

}  // namespace zir
