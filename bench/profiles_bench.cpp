// Start-up's profile scan over large profile folders: the cost per profile must stay flat as the folder
// grows, since each declaration file is loaded once per scan and not once per profile.
//
//   profiles_bench [memory|disk] [data folder] [runs]
//
// "memory" (default) runs on the in-memory file system; "disk" on a real temporary folder through a small
// std::filesystem adapter. The shipped ProfileCfg\ and ProfileCfgAll\MVAll are the declarations.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/log.h"
#include "common/codepage.h"
#include "common/text.h"
#include "platform/clock.h"
#include "platform/memory_filesystem.h"
#include "profiles/profile_store.h"

#ifndef ZIR_SHIPPED_DATA_DIR
// Folder holding ProfileCfg, ProfileCfgAll and Resources when the build does not supply one.
#define ZIR_SHIPPED_DATA_DIR "data"
#endif

namespace zir {
namespace {

namespace stdfs = std::filesystem;

// Reads the whole file as raw bytes, with no line-end translation.
std::string ReadAll(const stdfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Windows paths "C:\a\b" mapped under a real folder; enough of FileSystem for the profile scan.
class DiskFileSystem : public FileSystem {
 public:
  explicit DiskFileSystem(stdfs::path root) : root_(std::move(root)) {}
  bool DirExists(const std::string& p) override { return stdfs::is_directory(Map(p)); }
  bool FileExists(const std::string& p) override { return stdfs::is_regular_file(Map(p)); }
  // Creation errors are ignored. The result is whether the folder exists afterwards, so an
  // existing folder counts as success.
  bool CreateDir(const std::string& p) override {
    std::error_code ec;
    stdfs::create_directory(Map(p), ec);
    return stdfs::is_directory(Map(p));
  }
  bool ReadFile(const std::string& p, std::string& bytes) override {
    std::ifstream in(Map(p), std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    bytes = ss.str();
    return true;
  }
  bool WriteFile(const std::string& p, const std::string& bytes) override {
    std::ofstream out(Map(p), std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
  }
  // Writes a sibling ".tmp" file and renames it over the target. A failed write returns false
  // before the rename, so the target keeps its old contents.
  bool ReplaceFile(const std::string& p, const std::string& bytes) override {
    stdfs::path target = Map(p), tmp = target;
    tmp += ".tmp";
    {
      std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
      out << bytes;
      if (!out) return false;
    }
    std::error_code ec;
    stdfs::rename(tmp, target, ec);
    return !ec;
  }
  bool AppendFile(const std::string& p, const std::string& bytes) override {
    std::ofstream out(Map(p), std::ios::binary | std::ios::app);
    out << bytes;
    return static_cast<bool>(out);
  }
  // Also returns false when there was nothing to remove.
  bool DeleteFile(const std::string& p) override {
    std::error_code ec;
    return stdfs::remove(Map(p), ec);
  }
  bool DeleteTree(const std::string& p) override {
    std::error_code ec;
    stdfs::remove_all(Map(p), ec);
    return !ec;
  }
  // With failIfExists, copy_options::none makes copying onto an existing file fail, and false is
  // returned.
  bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) override {
    std::error_code ec;
    auto opt = failIfExists ? stdfs::copy_options::none : stdfs::copy_options::overwrite_existing;
    return stdfs::copy_file(Map(from), Map(to), opt, ec) && !ec;
  }
  std::vector<std::string> ListFiles(const std::string& dir) override { return List(dir, false); }
  std::vector<std::string> ListDirs(const std::string& dir) override { return List(dir, true); }
  // A missing or non-regular file gives a default FileStamp. Otherwise it gives the size and the
  // raw tick count of the last write time.
  FileStamp Stamp(const std::string& p) override {
    std::error_code ec;
    stdfs::path m = Map(p);
    if (!stdfs::is_regular_file(m, ec)) return {};
    return {static_cast<int64_t>(stdfs::file_size(m, ec)),
            static_cast<int64_t>(stdfs::last_write_time(m, ec).time_since_epoch().count())};
  }
  // -1 for anything that is not a folder.
  int64_t FolderStamp(const std::string& dir) override {
    std::error_code ec;
    stdfs::path m = Map(dir);
    if (!stdfs::is_directory(m, ec)) return -1;
    return static_cast<int64_t>(stdfs::last_write_time(m, ec).time_since_epoch().count());
  }
  bool IsReadOnly(const std::string&) override { return false; }

 private:
  // Drops the drive letter, turns backslashes into slashes and strips leading slashes. Without
  // that stripping, root_ / rel would yield the absolute path and leave root_. For example,
  // "C:\Data\Profiles\a" becomes root_/"Data/Profiles/a".
  stdfs::path Map(const std::string& win) const {
    std::string rel = win.size() >= 2 && win[1] == ':' ? win.substr(2) : win;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    while (!rel.empty() && rel.front() == '/') rel.erase(rel.begin());
    return root_ / rel;
  }
  // Sorts by lower-case name, with the original name breaking ties, so the listing does not depend
  // on directory iteration order. An unreadable folder sets ec and yields an empty list.
  std::vector<std::string> List(const std::string& dir, bool dirs) {
    std::vector<std::pair<std::string, std::string>> keyed;  // (lower-case key, name)
    std::error_code ec;
    for (auto& e : stdfs::directory_iterator(Map(dir), ec)) {
      if (!(dirs ? e.is_directory() : e.is_regular_file())) continue;
      std::string name = e.path().filename().string();
      keyed.emplace_back(ToLowerAscii(name), name);
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> out;
    for (auto& k : keyed) out.push_back(std::move(k.second));
    return out;
  }
  stdfs::path root_;
};

// Both end in a backslash because names are appended to them directly.
const std::string kProgram = "C:\\ZIR\\";
const std::string kProfiles = "C:\\Data\\Profiles\\";

// Copies every file in data/ProfileCfg and the single MVAll file into the program folders.
// directory_iterator is used without an error code here, so a missing data/ProfileCfg throws.
void InstallProgram(FileSystem& fs, const stdfs::path& data) {
  fs.CreateDir("C:\\ZIR");
  fs.CreateDir("C:\\ZIR\\ProfileCfg");
  fs.CreateDir("C:\\ZIR\\ProfileCfgAll");
  fs.CreateDir("C:\\Data");
  for (auto& e : stdfs::directory_iterator(data / "ProfileCfg"))
    fs.WriteFile(kProgram + "ProfileCfg\\" + e.path().filename().string(), ReadAll(e.path()));
  fs.WriteFile(kProgram + "ProfileCfgAll\\MVAll", ReadAll(data / "ProfileCfgAll" / "MVAll"));
}

// n profiles of both methods; every fourth one needs a repair (an undeclared key and a value out of its
// list), every tenth carries an old-style name.
void FillProfiles(FileSystem& fs, const stdfs::path& data, int n) {
  // Clearing the folder first makes each run start with exactly n profiles.
  fs.DeleteTree("C:\\Data\\Profiles");
  fs.CreateDir("C:\\Data\\Profiles");
  std::string flow2 = ReadAll(data / "Resources" / "Profiles" / "Ref 5" / "gpu" / "1920x1080@23.976");
  std::string flow1 = ReadAll(data / "Resources" / "Profiles" / "Ref 1" / "cpu" / "1920x1080@23.976");
  for (int i = 0; i < n; ++i) {
    // Every third profile (i%3==0) uses the Ref 1 cpu body. The rest use the Ref 5 gpu body.
    std::string body = i % 3 == 0 ? flow1 : flow2;
    // Adds an undeclared key, ExObsolete0 to ExObsolete6, for i%4==1.
    if (i % 4 == 1) body += "ExObsolete" + std::to_string(i % 7) + "=1\r\n";
    // For i%4==3, the text from "ExAlgo=" up to its CRLF becomes "ExAlgo=99".
    if (i % 4 == 3) {
      size_t at = body.find("ExAlgo=");
      body.replace(at, body.find("\r\n", at) - at, "ExAlgo=99");
    }
    // w and h map each i to a distinct size, so names never collide. w steps by 8 through 200
    // values, and h steps by 8 after each 200. For i=205, w=360 and h=248, and the rate is
    // "15.205". Because i%10==5, the old-style name "360X248X15.205" is used.
    int w = 320 + 8 * (i % 200), h = 240 + 8 * (i / 200);
    std::string rate = std::to_string(10 + i % 50) + "." + std::to_string(i % 1000);
    std::string name = i % 10 == 5 ? std::to_string(w) + "X" + std::to_string(h) + "X" + rate
                                   : std::to_string(w) + "x" + std::to_string(h) + "@" + rate;
    fs.WriteFile(kProfiles + name, body);
  }
}

struct Timing {
  double totalMs;  // wall clock
  double cpuMs;    // this process's processor time: less disturbed by other work on a shared machine
  ProfileFolderResult result;
};

// Processor time of this process in ms. For example, 2 s plus 500,000,000 ns gives 2500 ms.
double CpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Filling the folder happens before both timers start, so only the scan is measured.
Timing RunOnce(FileSystem& fs, const stdfs::path& data, int n, bool perProfileDeclarations) {
  FillProfiles(fs, data, n);
  ManualClock clock;
  Log log(fs, clock);  // no path: the scan's few log lines cost nothing here
  ProfileFolders folders = ProgramProfileFolders(kProgram, kProfiles);
  auto start = std::chrono::steady_clock::now();
  double cpuStart = CpuMs();
  Timing t{};
  // Results of this path are discarded, so t.result stays empty.
  if (perProfileDeclarations) {
    // The rule taken literally: declarations loaded again for every profile.
    for (const std::string& name : fs.ListFiles(kProfiles))
      ValidateProfile(fs, nullptr, folders.profileCfgDir, folders.mvAllPath, kProfiles + name);
  } else {
    t.result = PrepareProfileFolder(fs, log, folders);
  }
  t.cpuMs = CpuMs() - cpuStart;
  t.totalMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return t;
}

// The fastest of several runs, wall clock and processor time each.
Timing Best(FileSystem& fs, const stdfs::path& data, int n, bool perProfile, int runs) {
  // Starting at 1e300 lets the first run's times win. result is taken from the last run, not
  // necessarily the fastest one.
  Timing best{1e300, 1e300, {}};
  for (int i = 0; i < runs; ++i) {
    Timing t = RunOnce(fs, data, n, perProfile);
    best.totalMs = std::min(best.totalMs, t.totalMs);
    best.cpuMs = std::min(best.cpuMs, t.cpuMs);
    best.result = t.result;
  }
  return best;
}

}  // namespace
}  // namespace zir

int main(int argc, char** argv) {
  using namespace zir;
  SetAnsiCodePage(1251);
  std::string mode = argc > 1 ? argv[1] : "memory";
  stdfs::path data = argc > 2 ? stdfs::path(argv[2]) : stdfs::path(ZIR_SHIPPED_DATA_DIR);

  std::unique_ptr<FileSystem> fs;
  stdfs::path tempRoot;
  // The temporary folder is named after the process id, so concurrent runs do not share it. It is
  // removed before exit.
  if (mode == "disk") {
    tempRoot = stdfs::temp_directory_path() / ("profiles_bench_" + std::to_string(::getpid()));
    stdfs::create_directories(tempRoot);
    fs.reset(new DiskFileSystem(tempRoot));
  } else {
    fs.reset(new MemoryFileSystem());
  }
  InstallProgram(*fs, data);

  // The large folder has 25 times the profiles of the small one. The verdict therefore lets cpu
  // time grow at most in proportion, which keeps the cost per profile flat.
  const int small = 80, large = 2000;
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;
  // A fourth argument (the size) switches to a single measurement. The third argument still sets
  // the number of runs.
  if (argc > 4) {
    // One size only, e.g. under a profiler counting instructions: profiles_bench memory data 1 2000
    int n = std::max(1, std::atoi(argv[4]));
    Timing t = Best(*fs, data, n, false, runs);
    std::printf("%5d profiles: wall %8.2f ms, cpu %8.2f ms\n", n, t.totalMs, t.cpuMs);
    if (!tempRoot.empty()) stdfs::remove_all(tempRoot);
    return 0;
  }
  // Small and large runs alternate, so that both meet the same load of the machine; one warm-up each.
  Best(*fs, data, small, false, 1);
  Best(*fs, data, large, false, 1);
  Timing s{1e300, 1e300, {}}, l{1e300, 1e300, {}};
  for (int i = 0; i < runs; ++i) {
    for (Timing* t : {&s, &l}) {
      // Each round takes the small size as the best of 3 runs and the large size as 1 run. Both
      // keep their minima across all rounds.
      Timing one = Best(*fs, data, t == &s ? small : large, false, t == &s ? 3 : 1);
      t->totalMs = std::min(t->totalMs, one.totalMs);
      t->cpuMs = std::min(t->cpuMs, one.cpuMs);
      t->result = one.result;
    }
  }
  // Measured once for the printout only. It does not enter the verdict.
  Timing naive = Best(*fs, data, large, true, 1);
  const ProfileFolderResult& r = l.result;
  std::printf("file system: %s; best of %d runs\n", mode == "disk" ? ("disk, " + tempRoot.string()).c_str() : "memory",
              runs);
  std::printf("%5d profiles: wall %8.2f ms (%.4f per profile), cpu %8.2f ms (%.4f per profile)\n", small,
              s.totalMs, s.totalMs / small, s.cpuMs, s.cpuMs / small);
  std::printf("%5d profiles: wall %8.2f ms (%.4f per profile), cpu %8.2f ms (%.4f per profile)\n", large,
              l.totalMs, l.totalMs / large, l.cpuMs, l.cpuMs / large);
  std::printf("ratio %d/%d: wall %.1f, cpu %.1f (limit 25)\n", large, small, l.totalMs / s.totalMs, l.cpuMs / s.cpuMs);
  std::printf("  renamed %d, repaired %d, deleted %d, left %d, profiles %zu\n", r.renamed, r.repaired, r.deleted,
              r.leftAsIs, r.profiles.size());
  std::printf("declarations loaded per profile instead, %d profiles: wall %.2f ms (%.4f ms per profile)\n", large,
              naive.totalMs, naive.totalMs / large);
  // PASS needs under 1 ms wall time per profile at the large size, and large cpu within 25 times
  // small cpu. With small cpu at 8 ms, large may take at most 200 ms.
  bool ok = l.totalMs / large < 1.0 && l.cpuMs <= 25 * s.cpuMs;
  std::printf("%s\n", ok ? "PASS" : "FAIL");
  // tempRoot is empty in memory mode, so nothing is removed there.
  if (!tempRoot.empty()) stdfs::remove_all(tempRoot);
  return ok ? 0 : 1;
}
