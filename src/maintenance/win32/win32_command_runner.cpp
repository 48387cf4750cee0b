#include "maintenance/win32/win32_command_runner.h"

#include <windows.h>

#include "platform/win32/process_runner.h"
#include "platform/win32/win32_text.h"

namespace zir {

namespace {
bool Exists(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }
HWND H(uint64_t w) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(w)); }
constexpr int kVersionInfoWaitMs = 30000;
constexpr int kPlayerCloseWaitMs = 5000;
}  // namespace

bool Win32CommandRunner::RunManagerCommand(const std::string& args) {
  const std::string& program = state_.folders.program;
  const int waitMs = state_.settings.exWaitMs;
  std::string script;
  for (const char* ext : {".cmd", ".bat"}) {
    if (Exists(program + "ZIRMgr" + ext)) {
      script = program + "ZIRMgr" + ext;
      break;
    }
  }
  if (script.empty()) {
    log_.Line("ZIRMgr " + args + ": no command script in " + program);
    return false;
  }
  ProcessRun run;
  run.commandLine = "cmd.exe /c \"\"" + script + "\" " + args + "\"";
  run.workingFolder = program;
  run.hidden = true;
  run.errorFile = state_.folders.Logs() + "WSFError.txt";
  run.waitMs = waitMs;
  const ProcessOutcome out = RunProcess(run, pump_);
  if (!out.started) {
    log_.Line("ZIRMgr " + args + ": " + out.error);
    DeleteFileW(Wide(run.errorFile).c_str());
    return false;
  }
  log_.Line("ZIRMgr " + args + (out.ended ? ": " + std::to_string(out.elapsedMs) + " ms"
                                          : ": no end within " + std::to_string(waitMs) + " ms"));
  // An error file the command left empty is no error.
  WIN32_FILE_ATTRIBUTE_DATA a{};
  if (GetFileAttributesExW(Wide(run.errorFile).c_str(), GetFileExInfoStandard, &a) && a.nFileSizeLow == 0 &&
      a.nFileSizeHigh == 0)
    DeleteFileW(Wide(run.errorFile).c_str());
  return out.ended;
}

void Win32CommandRunner::RunVersionInfo(const std::string& programFolder) {
  ProcessRun run;
  run.commandLine = "cmd.exe /c \"\"" + programFolder + "VersionInfo.cmd\"\"";
  run.workingFolder = programFolder;
  run.hidden = true;
  run.waitMs = kVersionInfoWaitMs;
  const ProcessOutcome out = RunProcess(run, pump_);
  if (!out.started) log_.Line("VersionInfo.cmd: " + out.error);
  else if (!out.ended) log_.Line("VersionInfo.cmd: no end within " + std::to_string(kVersionInfoWaitMs) + " ms");
}

bool Win32CommandRunner::OpenedPlayerExists(uint64_t window) { return window != 0 && IsWindow(H(window)); }

void Win32CommandRunner::CloseOpenedPlayer(uint64_t window) {
  if (!OpenedPlayerExists(window)) return;
  DWORD pid = 0;
  GetWindowThreadProcessId(H(window), &pid);
  PostMessageW(H(window), WM_CLOSE, 0, 0);
  for (int waited = 0; waited < kPlayerCloseWaitMs && IsWindow(H(window)); waited += 100) pump_.PumpedWait(100);
  if (!IsWindow(H(window)) || pid == 0) return;
  if (HANDLE p = OpenProcess(PROCESS_TERMINATE, FALSE, pid)) {
    TerminateProcess(p, 0);
    CloseHandle(p);
  }
}

}  // namespace zir
