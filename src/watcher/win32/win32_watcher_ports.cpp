/*
 * Runs the program's command script in a hidden console while keeping the caller's windows served,
 * and gives the watcher's waits a Win32 message pump. RunHiddenCommand takes any MessagePump and
 * calls its ProcessMessages each time input arrives during the wait.
 */
#include "watcher/win32/win32_watcher_ports.h"

#include "platform/win32/win32_text.h"

namespace zir {

void Win32MessagePump::ProcessMessages() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));  // the loop that owns the quit still sees it
      return;
    }
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

bool RunHiddenCommand(const std::string& programFolder, const std::string& args, int waitMs,
                      const std::string& errorFile, MessagePump& pump, Log& log) {
  std::string script;
  // The .cmd script is looked for first, so it wins when both exist.
  for (const char* ext : {".cmd", ".bat"}) {
    const std::string path = programFolder + "ZIRMgr" + ext;
    if (GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES) {
      script = path;
      break;
    }
  }
  if (script.empty()) {
    log.Line("ZIRMgr " + args + ": no command script in " + programFolder);
    return false;
  }
  // The handle is made inheritable so the child, started with inheritance on, can use it as its
  // standard error.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE err = CreateFileW(Wide(errorFile).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
  si.wShowWindow = SW_HIDE;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = err != INVALID_HANDLE_VALUE ? err : GetStdHandle(STD_ERROR_HANDLE);
  // cmd /c drops the outermost pair of quotes, leaving the quoted script path followed by the
  // arguments.
  std::wstring line = L"cmd.exe /c \"\"" + Wide(script) + L"\" " + Wide(args) + L"\"";
  PROCESS_INFORMATION pi{};
  const BOOL started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                      Wide(programFolder).c_str(), &si, &pi);
  // The child holds its own copy once started, so closing ours does not cut off its error output.
  if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
  if (!started) {
    log.Line("ZIRMgr " + args + ": " + LastErrorText());
    DeleteFileW(Wide(errorFile).c_str());
    return false;
  }
  CloseHandle(pi.hThread);
  const DWORD start = GetTickCount();
  bool ended = false;
  for (;;) {
    // Unsigned subtraction keeps the elapsed time right across a tick-count wrap.
    const DWORD spent = GetTickCount() - start;
    if (spent >= static_cast<DWORD>(waitMs)) break;
    const DWORD r = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, static_cast<DWORD>(waitMs) - spent, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) {
      ended = true;
      break;
    }
    // Only WAIT_OBJECT_0 + 1 means queued input; a failed wait ends the loop and counts as not
    // ended.
    if (r != WAIT_OBJECT_0 + 1) break;
    pump.ProcessMessages();
  }
  CloseHandle(pi.hProcess);
  const DWORD spent = GetTickCount() - start;
  log.Line("ZIRMgr " + args + (ended ? ": " + std::to_string(spent) + " ms" : ": no end within " + std::to_string(waitMs) + " ms"));
  WIN32_FILE_ATTRIBUTE_DATA a{};
  // A non-empty error file is kept for inspection; only an empty one is removed.
  if (GetFileAttributesExW(Wide(errorFile).c_str(), GetFileExInfoStandard, &a) && a.nFileSizeLow == 0 &&
      a.nFileSizeHigh == 0)
    DeleteFileW(Wide(errorFile).c_str());
  return ended;
}

}  // namespace zir
