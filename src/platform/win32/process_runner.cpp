/*
 * Starts a child with CreateProcessW, optionally sending its standard error to a new file and its
 * standard output into an anonymous pipe, and wraps the process handle and the pipe's read end in
 * a StartedProcess that closes them. WaitPumped waits on the child with MsgWaitForMultipleObjects
 * and pumps messages between wakes. RunProcess joins the two and ends an overdue child when asked.
 */
#include "platform/win32/process_runner.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/win32_text.h"

namespace zir {

StartedProcess::~StartedProcess() {
  CloseHandle(process_);
  if (output_) CloseHandle(output_);
}

std::string StartedProcess::Output() {
  std::string out;
  if (!output_) return out;
  for (;;) {
    DWORD available = 0;
    // Reads only what PeekNamedPipe reports as waiting, so the call never blocks; a broken or
    // empty pipe ends the loop.
    if (!PeekNamedPipe(output_, nullptr, 0, nullptr, &available, nullptr) || available == 0) break;
    char buf[4096];
    DWORD read = 0;
    if (!ReadFile(output_, buf, std::min<DWORD>(available, sizeof buf), &read, nullptr) || read == 0) break;
    out.append(buf, read);
  }
  return out;
}

// Any wait result other than a timeout, including a failed wait, counts as not running.
bool StartedProcess::Running() const { return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

void StartedProcess::End() { TerminateProcess(process_, 0); }

std::unique_ptr<StartedProcess> StartProcess(const ProcessRun& run, ProcessOutcome& out) {
  HANDLE err = INVALID_HANDLE_VALUE;
  HANDLE outRead = nullptr, outWrite = nullptr;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  if (run.hidden) {
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
  }
  if (!run.errorFile.empty()) {
    // Made inheritable so the child receives it as its standard error; CREATE_ALWAYS empties an
    // existing file.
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
  if (run.captureOutput) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    if (!CreatePipe(&outRead, &outWrite, &sa, 0)) {
      out.error = LastErrorText();
      if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
      return nullptr;
    }
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);  // only the writing end goes to the child
    si.dwFlags |= STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = outWrite;
    si.hStdError = err != INVALID_HANDLE_VALUE ? err : GetStdHandle(STD_ERROR_HANDLE);
  }
  // Handles are inherited only when one of them has to reach the child.
  const bool inherit = err != INVALID_HANDLE_VALUE || outWrite != nullptr;
  // CreateProcessW may write into its command line, so it gets a modifiable buffer.
  std::wstring line = Wide(run.commandLine);
  const std::wstring folder = Wide(run.workingFolder);
  PROCESS_INFORMATION pi{};
  const DWORD flags = NORMAL_PRIORITY_CLASS | (run.hidden ? CREATE_NO_WINDOW : CREATE_NEW_CONSOLE);
  const BOOL started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, inherit, flags,
                                      nullptr, folder.empty() ? nullptr : folder.c_str(), &si, &pi);
  if (!started) out.error = LastErrorText();
  // The child now holds its own copies; closing ours leaves the child as the pipe's only writer.
  if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
  if (outWrite) CloseHandle(outWrite);
  if (!started) {
    if (outRead) CloseHandle(outRead);
    return nullptr;
  }
  out.started = true;
  out.pid = pi.dwProcessId;
  // Only the process handle is kept; StartedProcess closes it along with the pipe's read end.
  CloseHandle(pi.hThread);
  return std::make_unique<StartedProcess>(pi.hProcess, pi.dwProcessId, outRead);
}

bool WaitPumped(StartedProcess& child, uint32_t waitMs, MessagePump& pump) {
  const DWORD start = GetTickCount();
  while (child.Running()) {
    // Unsigned subtraction keeps the elapsed time right across GetTickCount's wrap. Example: with
    // waitMs 5000 and 1200 ms spent, the next wait lasts at most 3800 ms.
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
  // A negative waitMs becomes 0, which checks the child once without waiting. elapsedMs counts
  // from after the start, not including it.
  out.ended = WaitPumped(*child, static_cast<uint32_t>(run.waitMs > 0 ? run.waitMs : 0), pump);
  // ended stays false even when the child is terminated here.
  if (!out.ended && run.endWhenOverdue) child->End();
  out.elapsedMs = static_cast<int64_t>(GetTickCount() - start);
  return out;
}

}  // namespace zir
