/*
 * Runs Windows programs under Wine for the end-to-end tests and provides file, registry and
 * polling helpers. Every child goes through Spawn with stdin from /dev/null. Run gathers a child's
 * output in an unlinked temporary file and kills the child at its deadline. StartManager and
 * StartEmulator leave their child running and record its pid, and the destructor kills any of
 * those still alive. Registry access goes through Wine's reg command. The constructor sets
 * environment variables that every later child inherits, so the bench must exist before the
 * manager starts.
 */
#include "wine_bench.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/codepage.h"
#include "common/text.h"

// Children get the current environment, including the ZIR_TEST_* variables the constructor sets.
extern char** environ;

namespace zir::e2e {

namespace {
// An unset variable and an empty one both give "", and Available treats both as missing.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// stdin always comes from /dev/null. A given outFd receives both stdout and stderr, so the two
// streams interleave in one file. Without one, both go to /dev/null. posix_spawnp searches PATH,
// so "wine" and "wineserver" resolve there. Returns -1 if the spawn fails.
pid_t Spawn(const std::vector<std::string>& argv, int outFd) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  int devnull = open("/dev/null", O_RDONLY);
  posix_spawn_file_actions_adddup2(&fa, devnull, 0);
  if (outFd >= 0) {
    posix_spawn_file_actions_adddup2(&fa, outFd, 1);
    posix_spawn_file_actions_adddup2(&fa, outFd, 2);
  } else {
    int null = open("/dev/null", O_WRONLY);
    posix_spawn_file_actions_adddup2(&fa, null, 1);
    posix_spawn_file_actions_adddup2(&fa, null, 2);
    posix_spawn_file_actions_addclose(&fa, null);
  }
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  close(devnull);
  return pid;
}

void RemoveTree(const std::string& path) {
  // The shell's result is ignored, so a tree that does not exist is not an error.
  std::string cmd = "rm -rf '" + path + "'";
  if (std::system(cmd.c_str()) != 0) {
  }
}
}  // namespace

bool WineBench::Available(std::string* why) {
  // Checks the variables in this order and reports only the first one missing. why may be null.
  for (const char* v : {"WINEPREFIX", "DISPLAY", "ZIR_DIST"}) {
    if (Env(v).empty()) {
      if (why) *why = std::string(v) + " is not set: run the end-to-end tests through ./zir test";
      return false;
    }
  }
  if (!Exists(Env("ZIR_DIST") + "/ZIRMgr.exe")) {
    if (why) *why = "no ZIRMgr.exe in " + Env("ZIR_DIST");
    return false;
  }
  return true;
}

WineBench::WineBench() : dist_(Env("ZIR_DIST")), prefix_(Env("WINEPREFIX")) {
  // The machine's own load is not the test's business: the first start's benchmark runs at once. The
  // manager takes that knob only with its test channel on.
  setenv("ZIR_TEST_HOOKS", "1", 1);
  // Set with overwrite, so a value already in the environment is replaced.
  setenv("ZIR_TEST_IDLE_LEVEL", "0", 1);
  // The quick test's mark of this machine when it is quiet (class 3): the profile set and the work chosen
  // for a video do not follow the load of the moment. Scenarios about the quick test itself unset it.
  setenv("ZIR_TEST_CPU_MARK", "1240", 1);
}

WineBench::~WineBench() {
  for (pid_t p : started_) {
    // Signal 0 only probes whether the pid still exists. The WNOHANG reap never blocks the
    // destructor.
    if (kill(p, 0) == 0) kill(p, SIGKILL);
    waitpid(p, nullptr, WNOHANG);
  }
}

std::string WineBench::RoamingAppData() const {
  // Takes the last user folder in readdir order that has an AppData folder, skipping Public. If
  // there is none, it falls back to USER, or to root when USER is empty. The directory is
  // rescanned on every call.
  DIR* d = opendir((DriveC() + "/users").c_str());
  std::string user = Env("USER").empty() ? "root" : Env("USER");
  if (d) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != ".." && n != "Public" && Exists(DriveC() + "/users/" + n + "/AppData")) user = n;
    }
    closedir(d);
  }
  return DriveC() + "/users/" + user + "/AppData/Roaming";
}

std::string WineBench::SettingsRoot() const { return RoamingAppData() + "/ZIR 3.1/"; }

std::string WineBench::Log() const {
  // The log is converted from code page 1251 to UTF-8, so tests can search it with UTF-8 literals.
  // common_ chooses which settings tree the log comes from.
  return FromCp1251(ReadFile((common_ ? CommonSettingsRoot() : SettingsRoot()) + "Logs/Log.txt"));
}

void WineBench::Reset() {
  // Stops the wineserver and waits for it before the settings trees and keys are removed.
  Run({"wineserver", "-k"}, 20000);
  Run({"wineserver", "-w"}, 20000);
  for (pid_t p : started_) waitpid(p, nullptr, WNOHANG);
  RemoveTree(RoamingAppData() + "/ZIR 3.1");
  RemoveTree(DriveC() + "/ProgramData/ZIR 3.1");
  RegDelete("HKCU\\Software\\ZIR-Team");
  RegDelete("HKLM\\Software\\ZIR-Team");
  common_ = false;
}

// Exit code is the child's status, 128 plus the signal number if a signal killed it, or -1 on
// timeout. If mkstemp fails, the command is not run and a default result is returned.
RunResult WineBench::Run(const std::vector<std::string>& argv, int timeoutMs) {
  RunResult r;
  char tmpl[] = "/tmp/zir-e2e-XXXXXX";
  int fd = mkstemp(tmpl);
  if (fd < 0) return r;
  // Unlinked at once: the file lives only through fd and is gone when the fd is closed.
  unlink(tmpl);
  pid_t pid = Spawn(argv, fd);
  if (pid > 0) {
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
      pid_t w = waitpid(pid, &status, WNOHANG);
      if (w == pid) {
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        r.exitCode = -1;
        break;
      }
      SleepMs(20);
    }
  }
  // The child's dup of fd shares the file offset, which its writes left at the end. The read must
  // therefore start back at 0.
  lseek(fd, 0, SEEK_SET);
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
  close(fd);
  return r;
}

RunResult WineBench::Wine(const std::vector<std::string>& args, int timeoutMs) {
  std::vector<std::string> argv{"wine"};
  argv.insert(argv.end(), args.begin(), args.end());
  return Run(argv, timeoutMs);
}

RunResult WineBench::Robot(const std::vector<std::string>& args, int timeoutMs) {
  // zirrobot.exe is taken from the testbin folder next to the dist folder.
  std::vector<std::string> argv{"wine", dist_ + "/../testbin/zirrobot.exe"};
  argv.insert(argv.end(), args.begin(), args.end());
  return Run(argv, timeoutMs);
}

pid_t WineBench::StartManager(const std::vector<std::string>& args, const std::string& exe) {
  // An empty exe means ZIRMgr.exe from the dist folder. Output is discarded.
  std::vector<std::string> argv{"wine", exe.empty() ? dist_ + "/ZIRMgr.exe" : exe};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_t pid = Spawn(argv, -1);
  if (pid > 0) started_.push_back(pid);
  return pid;
}

pid_t WineBench::StartEmulator(const std::vector<std::string>& args, const std::string& exe) {
  // A name without '/' is taken from TestBin(). For example, "x.exe" becomes TestBin()+"/x.exe".
  std::vector<std::string> argv{"wine", exe.find('/') == std::string::npos ? TestBin() + "/" + exe : exe};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_t pid = Spawn(argv, -1);
  if (pid > 0) started_.push_back(pid);
  return pid;
}

// Returns the exit status, 128 plus the signal number, -2 if waitpid fails, or -1 on timeout. The
// process is not killed on timeout.
int WineBench::WaitExit(pid_t pid, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    pid_t w = waitpid(pid, &status, WNOHANG);
    if (w == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (w < 0) return -2;
    SleepMs(50);
  }
  return -1;
}

// The condition is checked before the deadline test, so even a zero timeout gets one check.
// Between checks it sleeps stepMs.
bool WineBench::WaitFor(const std::function<bool()>& cond, int timeoutMs, int stepMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    if (cond()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    SleepMs(stepMs);
  }
}

bool WineBench::WaitLog(const std::string& text, int timeoutMs) {
  // Rereads and converts the whole log on every poll.
  return WaitFor([&] { return Log().find(text) != std::string::npos; }, timeoutMs);
}

// Targets processes by image name, so every ZIRMgr.exe in the prefix is included.
void WineBench::CloseManager() { Wine({"taskkill", "/IM", "ZIRMgr.exe"}, 20000); }

void WineBench::RegAdd(const std::string& key, const std::string& name, const std::string& type,
                       const std::string& data) {
  // /f overwrites an existing value without asking.
  Wine({"reg", "add", key, "/v", name, "/t", type, "/d", data, "/f"}, 20000);
}

void WineBench::RegDelete(const std::string& key, const std::string& name) {
  // An empty name deletes the whole key with its subkeys.
  if (name.empty()) Wine({"reg", "delete", key, "/f"}, 20000);
  else Wine({"reg", "delete", key, "/v", name, "/f"}, 20000);
}

namespace {
// One value as `reg query` prints it: "    Name    REG_DWORD    0x1". Type and data, empty when missing.
std::pair<std::string, std::string> QueryValue(WineBench& bench, const std::string& key, const std::string& name) {
  RunResult r = bench.Wine({"reg", "query", key, "/v", name}, 20000);
  if (r.exitCode != 0) return {};
  for (auto& line : SplitLines(r.out)) {
    std::string t = Trim(line);
    if (!StartsWithNoCase(t, name)) continue;
    size_t type = t.find("REG_");
    if (type == std::string::npos) continue;
    size_t sp = t.find_first_of(" \t", type);
    return {t.substr(type, sp == std::string::npos ? std::string::npos : sp - type),
            sp == std::string::npos ? "" : Trim(t.substr(sp))};
  }
  return {};
}
}  // namespace

std::string WineBench::RegQuery(const std::string& key, const std::string& name) {
  return QueryValue(*this, key, name).second;
}

std::string WineBench::RegQueryType(const std::string& key, const std::string& name) {
  return QueryValue(*this, key, name).first;
}

std::string WineBench::WinPath(const std::string& linuxPath) {
  // Depends on drive Z: being the Linux root. For example, "/tmp/x" becomes "Z:\tmp\x".
  std::string p = "Z:" + linuxPath;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

std::string WineBench::ReadFile(const std::string& path) {
  // Read in binary mode with no conversion. A file that cannot be opened gives an empty string.
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void WineBench::WriteFile(const std::string& path, const std::string& bytes) {
  // Truncates and writes the bytes as given, so callers supply their own CR LF. A failure goes
  // unreported.
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

bool WineBench::Exists(const std::string& path) {
  struct stat st;
  // stat follows symlinks, and any file type counts.
  return stat(path.c_str(), &st) == 0;
}

// Converts UTF-8 to code page 1251 bytes, for example text the manager reads in that code page.
std::string WineBench::Cp1251(const std::string& utf8) { return Utf8ToAnsi(utf8, 1251); }
std::string WineBench::FromCp1251(const std::string& bytes) { return AnsiToUtf8(bytes, 1251); }

}  // namespace zir::e2e
