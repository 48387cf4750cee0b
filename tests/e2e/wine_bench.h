// The end-to-end bench: the real ZIRMgr.exe, the decoder emulator and the desktop robot under Wine, in the
// prefix and on the display that ./zir test prepared (WINEPREFIX, DISPLAY, ZIR_DIST).
#pragma once
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace zir::e2e {

struct RunResult {
  int exitCode = -1;
  std::string out;
};

class WineBench {
 public:
  // False (with the reason) when the environment is not a prepared bench.
  static bool Available(std::string* why);

  WineBench();
  ~WineBench();

  const std::string& Dist() const { return dist_; }
  const std::string& Prefix() const { return prefix_; }
  std::string DriveC() const { return prefix_ + "/drive_c"; }
  std::string RoamingAppData() const;                     // Linux path of %APPDATA%
  std::string SettingsRoot() const;                        // Linux path of <APPDATA>/ZIR 3.1/
  std::string CommonSettingsRoot() const { return DriveC() + "/ProgramData/ZIR 3.1/"; }
  // Logs/Log.txt as UTF-8 ("" when missing), in the settings root in use (roaming unless chosen otherwise).
  std::string Log() const;
  void UseCommonSettingsRoot(bool on) { common_ = on; }
  bool UsesCommonSettingsRoot() const { return common_; }

  // Ends every Wine process of the prefix and removes what earlier tests left: settings roots, ZIR keys.
  void Reset();

  // Runs a program to its end (wine programs as "wine", "prog.exe", ...). stdout+stderr captured.
  RunResult Run(const std::vector<std::string>& argv, int timeoutMs = 60000);
  RunResult Wine(const std::vector<std::string>& args, int timeoutMs = 60000);
  RunResult Robot(const std::vector<std::string>& args, int timeoutMs = 30000);

  // The manager in the background.
  pid_t StartManager(const std::vector<std::string>& args = {}, const std::string& exe = "");
  // The decoder emulator (testbin/<exe>, or a path) in the background.
  pid_t StartEmulator(const std::vector<std::string>& args, const std::string& exe = "ffdemu.exe");
  std::string TestBin() const { return dist_ + "/../testbin"; }
  // Waits for the process to end; returns its exit code, or -1 on time-out.
  int WaitExit(pid_t pid, int timeoutMs);
  bool WaitFor(const std::function<bool()>& cond, int timeoutMs, int stepMs = 100);
  bool WaitLog(const std::string& text, int timeoutMs);
  bool WaitStarted(int timeoutMs = 30000) { return WaitLog("Start: подготовка к работе завершена", timeoutMs); }
  // The close path: WM_CLOSE to the manager's top-level windows, as a log-off or `taskkill` would.
  void CloseManager();

  void RegAdd(const std::string& key, const std::string& name, const std::string& type, const std::string& data);
  void RegDelete(const std::string& key, const std::string& name = "");
  std::string RegQuery(const std::string& key, const std::string& name);  // the data, or "" when missing
  std::string RegQueryType(const std::string& key, const std::string& name);  // "REG_SZ"..., "" when missing

  static std::string ReadFile(const std::string& path);
  static void WriteFile(const std::string& path, const std::string& bytes);
  static bool Exists(const std::string& path);
  static std::string WinPath(const std::string& linuxPath);  // "/tmp/x" -> "Z:\\tmp\\x"
  static std::string Cp1251(const std::string& utf8);
  static std::string FromCp1251(const std::string& bytes);

 private:
  std::string dist_, prefix_;
  bool common_ = false;
  std::vector<pid_t> started_;
};

}  // namespace zir::e2e
