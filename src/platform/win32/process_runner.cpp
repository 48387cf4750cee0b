#include "platform/win32/process_runner.h"

#include <windows.h>

#include "platform/win32/win32_text.h"

namespace zir {

ProcessOutcome RunProcess(const ProcessRun& run, MessagePump& pump) {
  ProcessOutcome out;
  HANDLE err = INVALID_HANDLE_VALUE;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  if (run.hidden) {
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
  }
  if (!run.errorFile.empty()) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    err = CreateFileW(Wide(run.errorFile).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
    si.dwFlags |= STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = err != INVALID_HANDLE_VALUE ? err : GetStdHandle(STD_ERROR_HANDLE);
  }
  std::wstring line = Wide(run.commandLine);
  const std::wstring folder = Wide(run.workingFolder);
  PROCESS_INFORMATION pi{};
  const BOOL started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, !run.errorFile.empty(),
                                      run.hidden ? CREATE_NO_WINDOW : 0, nullptr,
                                      folder.empty() ? nullptr : folder.c_str(), &si, &pi);
  if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
  if (!started) {
    out.error = LastErrorText();
    return out;
  }
  out.started = true;
  CloseHandle(pi.hThread);
  const DWORD start = GetTickCount();
  const DWORD limit = static_cast<DWORD>(run.waitMs > 0 ? run.waitMs : 0);
  for (;;) {
    const DWORD spent = GetTickCount() - start;
    if (spent >= limit) break;
    const DWORD r = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, limit - spent, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) {
      out.ended = true;
      break;
    }
    if (r != WAIT_OBJECT_0 + 1) break;
    pump.ProcessMessages();
  }
  if (!out.ended && WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) out.ended = true;
  if (!out.ended && run.endWhenOverdue) TerminateProcess(pi.hProcess, 0);
  CloseHandle(pi.hProcess);
  out.elapsedMs = static_cast<int64_t>(GetTickCount() - start);
  return out;
}

}  // namespace zir
