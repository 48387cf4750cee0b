// Starting another program and waiting for it with the window messages flowing: the external commands,
// the VersionInfo hook and ffdshow's configuration dialog all start here.
#pragma once
#include <cstdint>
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
};

struct ProcessOutcome {
  bool started = false;
  bool ended = false;          // it ended within the wait
  int64_t elapsedMs = 0;
  std::string error;           // why it did not start
};

// Runs the process and waits for it, dispatching this thread's messages while it waits.
ProcessOutcome RunProcess(const ProcessRun& run, MessagePump& pump);

}  // namespace zir
