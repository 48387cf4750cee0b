/*
 * Starts programs and scripts for the manager and, where asked, waits for them while keeping the
 * window responsive. Start is the common step: it resolves the file, refuses a missing file or a
 * missing script runner with a message, builds the command line and starts the process. Run and
 * RunToolAndWait build on it, one waiting plainly and one stepping the tray's busy animation under
 * a time limit, and the named commands fill in the files, folders and limits. The player process
 * of an opened video is kept in opened_, so it can be recognised and closed later.
 */
#include "maintenance/win32/win32_command_runner.h"

#include <windows.h>

#include "common/text.h"
#include "maintenance/launch_rules.h"
#include "platform/win32/win32_text.h"

namespace zir {

namespace {
constexpr int kVersionInfoWaitMs = 30000;
constexpr int kPlayerCloseWaitMs = 5000;
// The tool wait advances in steps of this size; each step moves the busy animation on and pumps
// messages.
constexpr int kToolStepMs = 50;
// A hook is the user's own script: it is given ten minutes, which no sensible hook needs, rather than
// holding the manager forever.
constexpr uint32_t kHookWaitMs = 10 * 60 * 1000;
}  // namespace

std::unique_ptr<StartedProcess> Win32CommandRunner::Start(const std::string& file, const std::string& parameters,
                                                          const std::string& folder, bool recordErrors,
                                                          uint16_t showState) {
  const std::string resolved = ResolveScriptFile(file, p_.fs);
  // Only a path with a folder part is checked for existence; a bare name is passed on to the start
  // unchecked.
  if (!p_.fs.FileExists(resolved) && HasFolderPart(resolved)) {
    p_.log.Line(MissingFileMessage(resolved, p_.tr));
    Warn(MissingFileMessage(resolved, p_.tr));
    return nullptr;
  }
  // A .ws script runs through the program's own runner; without it nothing would start, so the user is told
  // which file is missing instead of an error number in the log.
  if (const std::string runner = MissingRunnerOf(resolved, p_.state.folders.program, p_.fs); !runner.empty()) {
    const std::string text = MissingRunnerMessage(resolved, runner, p_.tr);
    p_.log.Line(text);
    Warn(text);
    return nullptr;
  }
  // StartFormOf picks the program and parameters that actually start `resolved`, with the program
  // folder as input.
  const StartForm form = StartFormOf(resolved, parameters, p_.state.folders.program);
  ProcessRun run;
  run.commandLine = CommandLineOf(form.file, form.parameters);
  run.workingFolder = folder;
  // A show state of 0 starts the process hidden.
  run.hidden = showState == 0;
  if (recordErrors) run.errorFile = p_.state.folders.Logs() + "WSFError.txt";
  ProcessOutcome out;
  std::unique_ptr<StartedProcess> child = StartProcess(run, out);
  // A failure to set up the error file is logged, but the process may still have started.
  if (!out.errorFileError.empty())
    p_.log.Line(run.errorFile + ": " + out.errorFileError + " - " + run.commandLine);
  if (!child) p_.log.Line(run.commandLine + ": " + out.error);
  return child;
}

uint32_t Win32CommandRunner::Run(const std::string& file, const std::string& parameters, const std::string& folder,
                                 bool recordErrors, uint32_t waitMs, uint16_t showState) {
  std::unique_ptr<StartedProcess> child = Start(file, parameters, folder, recordErrors, showState);
  // 0 means nothing was started; otherwise the id is returned whether or not the wait ran.
  if (!child) return 0;
  if (waitMs != kNoWait) WaitPumped(*child, waitMs, p_.pump);
  return child->Id();
}

bool Win32CommandRunner::RunToolAndWait(const std::string& file, const std::string& parameters,
                                        const std::string& outputFile, bool recordErrors, int limitMs) {
  p_.log.Line(ToolStartLogText(file, parameters, recordErrors, p_.tr));
  // The start tick is kept only for the timing line logged for ZIRMgr.
  const DWORD start = GetTickCount();
  // Tools start hidden in the folder that holds them.
  std::unique_ptr<StartedProcess> child = Start(file, parameters, ParentDir(file), recordErrors, 0);
  if (!child) {
    p_.log.Line(StartFailureLogText(file, parameters, p_.tr));
    Warn(StartFailureMessage(file, parameters, p_.tr));
    StopSmoothing();
    return false;
  }
  // `waited` counts steps rather than clock time. The process's run and the wait for the output
  // file share one limit: with a 30000 ms limit there are at most 600 steps in all, and a limit of
  // 0 or less counts as run out before any step.
  int waited = 0;
  auto step = [&] {
    p_.busy.Step();
    p_.pump.PumpedWait(kToolStepMs);
    waited += kToolStepMs;
  };
  while (child->Running() && waited < limitMs) step();
  while (!outputFile.empty() && !p_.fs.FileExists(outputFile) && waited < limitMs) step();
  // The busy animation ends before either outcome, so a failure message never appears over a
  // running animation.
  p_.busy.End();
  if (waited >= limitMs) {
    p_.watch.ReturnToWaiting();
    p_.log.Line(TimeoutLogText(file, parameters, p_.tr));
    Warn(TimeoutMessage(p_.tr));
    StopSmoothing();
    return false;
  }
  if (FileNameOf(file) == "ZIRMgr")
    p_.log.Line("ZIRMgr " + parameters + ": " + std::to_string(GetTickCount() - start) + " ms");
  return true;
}

void Win32CommandRunner::Warn(const std::string& text) {
  // In silent mode the warning stays only in the log that the callers have written.
  if (!p_.reporter.Silent()) p_.boxes.Show(text, mb::kOk | mb::kIconExclamation);
}

void Win32CommandRunner::StopSmoothing() { p_.watch.EnterStopped(); }

bool Win32CommandRunner::RunManagerCommand(const std::string& args) {
  const std::string errorFile = p_.state.folders.Logs() + "WSFError.txt";
  // recordErrors is on, so the command's errors go to WSFError.txt in the logs folder, which is
  // checked below.
  const bool done = RunToolAndWait(p_.state.folders.program + "ZIRMgr", args, "", true, p_.state.settings.exWaitMs);
  // An error file the command left empty is no error.
  WIN32_FILE_ATTRIBUTE_DATA a{};
  // When the error file is absent the attribute call fails and nothing is deleted; only a file
  // holding something is kept.
  if (GetFileAttributesExW(Wide(errorFile).c_str(), GetFileExInfoStandard, &a) && a.nFileSizeLow == 0 &&
      a.nFileSizeHigh == 0)
    DeleteFileW(Wide(errorFile).c_str());
  return done;
}

bool Win32CommandRunner::RunSettingsScript(const std::string& name, const std::string& args,
                                           const std::string& output) {
  // Beside the settings files of the settings root, where start-up seeds what the program folder's
  // Resources\Settings ships and where the user puts his own.
  return RunToolAndWait(p_.state.folders.Settings() + name, args + " \"" + output + "\"", output, false,
                        p_.state.settings.exWaitMs);
}

void Win32CommandRunner::RunVersionInfo(const std::string& programFolder) {
  // Start-up runs it before the settings root is known: no error file, a fixed limit.
  Run(programFolder + "VersionInfo.cmd", "", programFolder, false, kVersionInfoWaitMs, 0);
}

void Win32CommandRunner::RunHook(const std::string& key, const std::string& value) {
  const std::string program = p_.state.folders.program;
  const std::string base = HookBaseOf(program, key, p_.fs);
  // An empty base means no hook file belongs to this key, and nothing runs.
  if (base.empty()) return;
  Run(base, Trim(value), program + "ExtCmd\\", false, kHookWaitMs, 0);
}

void Win32CommandRunner::OpenInEditor(const std::string& path) {
  const std::string editor =
      EditorProgramOf(p_.settings.Manager().ReadString("main", "EditorPath", ""), p_.fs);
  Run(editor, Quoted(path), p_.state.folders.program, false, kNoWait, SW_SHOWNORMAL);
}

bool Win32CommandRunner::StartProgram(const std::string& file, const std::string& args) {
  // True only when a process id came back.
  return Run(file, args, ParentDir(file), false, kNoWait, SW_SHOWNORMAL) != 0;
}

uint64_t Win32CommandRunner::StartPlayer(const std::string& file, const std::string& args) {
  // A new player replaces the one kept before, which is then released.
  opened_ = Start(file, args, ParentDir(file), false, SW_SHOWNORMAL);
  return opened_ ? opened_->Id() : 0;
}

bool Win32CommandRunner::OpenedPlayerExists(uint64_t player) {
  // Id 0 never matches. Only the kept player, with the same id and still running, counts.
  return player != 0 && opened_ && opened_->Id() == player && opened_->Running();
}

namespace {
// Asks every visible top-level window of the process to close, as the user would.
BOOL CALLBACK CloseWindowOf(HWND w, LPARAM pid) {
  DWORD owner = 0;
  GetWindowThreadProcessId(w, &owner);
  if (owner == static_cast<DWORD>(pid) && IsWindowVisible(w)) PostMessageW(w, WM_CLOSE, 0, 0);
  // Returning TRUE keeps the enumeration going over all windows; hidden windows of the process are
  // left alone.
  return TRUE;
}
}  // namespace

void Win32CommandRunner::CloseOpenedPlayer(uint64_t player) {
  if (!OpenedPlayerExists(player)) return;
  EnumWindows(CloseWindowOf, static_cast<LPARAM>(player));
  // The player gets up to five seconds, in 100 ms pumped waits, to close by itself before End is
  // used.
  for (int waited = 0; waited < kPlayerCloseWaitMs && opened_->Running(); waited += 100) p_.pump.PumpedWait(100);
  if (opened_->Running()) opened_->End();
  // Releasing the handle makes a later OpenedPlayerExists for this id false.
  opened_.reset();
}

}  // namespace zir
