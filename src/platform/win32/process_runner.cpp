#include "platform/win32/process_runner.h"

#include <windows.h>

#include "platform/win32/win32_text.h"

namespace zir {

StartedProcess::~StartedProcess() { CloseHandle(process_); }

bool StartedProcess::Running() const { return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

void StartedProcess::End() { TerminateProcess(process_, 0); }

std::unique_ptr<StartedProcess> StartProcess(const ProcessRun& run, ProcessOutcome& out) {
  HANDLE err = INVALID_HANDLE_VALUE;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  if (run.hidden) {
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
  }
  if (!run.errorFile.empty()) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    err = CreateFileW(Wide(run.errorFile).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, &sa,
                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (err == INVALID_HANDLE_VALUE) {
      out.errorFileError = LastErrorText();
    } else {
      si.dwFlags |= STARTF_USESTDHANDLES;
      si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
      si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
      si.hStdError = err;
    }
  }
  std::wstring line = Wide(run.commandLine);
  const std::wstring folder = Wide(run.workingFolder);
  PROCESS_INFORMATION pi{};
  const DWORD flags = NORMAL_PRIORITY_CLASS | (run.hidden ? CREATE_NO_WINDOW : CREATE_NEW_CONSOLE);
  const BOOL started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, err != INVALID_HANDLE_VALUE, flags,
                                      nullptr, folder.empty() ? nullptr : folder.c_str(), &si, &pi);
  if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
  if (!started) {
    out.error = LastErrorText();
    return nullptr;
  }
  out.started = true;
  out.pid = pi.dwProcessId;
  CloseHandle(pi.hThread);
  return std::make_unique<StartedProcess>(pi.hProcess, pi.dwProcessId);
}

bool WaitPumped(StartedProcess& child, uint32_t waitMs, MessagePump& pump) {
  const DWORD start = GetTickCount();
  while (child.Running()) {
    const DWORD spent = GetTickCount() - start;
    if (spent >= waitMs) break;
    // Wakes for the child's end or for a message.
    HANDLE process = child.Handle();
    const DWORD r = MsgWaitForMultipleObjects(1, &process, FALSE, waitMs - spent, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0 + 1) pump.ProcessMessages();
    else if (r != WAIT_OBJECT_0) break;  // the time is up, or there is nothing to wait on
  }
  return !child.Running();
}

ProcessOutcome RunProcess(const ProcessRun& run, MessagePump& pump) {
  ProcessOutcome out;
  std::unique_ptr<StartedProcess> child = StartProcess(run, out);
  if (!child) return out;
  const DWORD start = GetTickCount();
  out.ended = WaitPumped(*child, static_cast<uint32_t>(run.waitMs > 0 ? run.waitMs : 0), pump);
  if (!out.ended && run.endWhenOverdue) child->End();
  out.elapsedMs = static_cast<int64_t>(GetTickCount() - start);
  return out;
}

}  // namespace zir
