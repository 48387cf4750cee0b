// Building the tray menu: the popup is composed afresh each time the user opens it, so its cost must stay
// small for the shipped ZIRMgr.config and must not run away for a damaged one of 2,000 lines (the table
// holds 255 entries; the rest is logged and left out).
//
//   menu_bench [runs]      (default 200)
//
// Prints the median and the slowest build, in microseconds, for each menu file. Portable: built natively
// and as menu_bench.exe for Wine (./zir bench menu_bench_wine).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/log.h"
#include "common/codepage.h"
#include "platform/clock.h"
#include "platform/memory_filesystem.h"
#include "ui/tray.h"

#ifndef ZIR_SHIPPED_DATA_DIR
#define ZIR_SHIPPED_DATA_DIR "data"
#endif

namespace zir {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The shipped lines over and over (each block's keys made distinct) up to `lines`.
std::string LongMenu(const std::string& shipped, int lines) {
  std::vector<std::string> rows;
  std::stringstream in(shipped);
  for (std::string l; std::getline(in, l);)
    if (!l.empty() && l.rfind("//", 0) != 0) rows.push_back(l);
  std::string out;
  for (int i = 0; i < lines; ++i) {
    const std::string& r = rows[static_cast<size_t>(i) % rows.size()];
    const bool value = r[0] == '-' || r.rfind("---", 0) == 0;
    out += (value ? r : "B" + std::to_string(i / rows.size()) + r) + "\n";
  }
  return out;
}

struct NoIcon : TrayIcon, MenuHost {
  void Show(int, const std::string&) override {}
  int Track(const std::vector<MenuNode>&) override { return 0; }
};
struct NoBoxes : MessageBoxes {
  int Show(const std::string&, unsigned) override { return 1; }
};
struct NoOsdLink : OsdLink {
  bool Alive() override { return false; }
  void SetParam(int, int) override {}
  void ShowText(int, int, int, const std::string&) override {}
  void ClearText() override {}
};
struct NoOsdSource : OsdSource {
  OsdSettings Settings() override { return {}; }
  OsdPicture Picture() override { return {}; }
};
struct SomeProfiles : NullTrayProfiles {
  std::vector<std::string> ProfileNames() override {
    return {"1280x720@23.976", "1920x1080@23.976", "1920x1080@25", "720x576@25", "3840x2160@23.976"};
  }
};

// Median and slowest microseconds of `runs` start-ups (the file read into the entry table and the state
// written back) and of the popup composed as each right click does.
void Measure(const char* label, const std::string& menuBytes, int runs) {
  MemoryFileSystem fs;
  fs.CreateDir("C:\\P");
  fs.CreateDir("C:\\P\\Language");
  fs.CreateDir("C:\\R");
  fs.CreateDir("C:\\R\\Settings");
  fs.CreateDir("C:\\R\\Logs");
  fs.AddFile("C:\\P\\ZIRMgr.config", menuBytes);
  Folders folders;
  folders.program = "C:\\P\\";
  folders.settingsRoot = "C:\\R\\";
  SettingsFiles settings(fs);
  settings.Open("C:\\R\\Settings\\settings.ini", "C:\\R\\Settings\\", "ZIRMgr");
  ManualClock clock;
  Log log(fs, clock);
  log.SetPath("C:\\R\\Logs\\Log.txt");
  Language language(fs, "C:\\P\\Language\\");
  NoIcon icon;
  NullHotKeyRegistrar registrar;
  NoBoxes boxes;
  NoOsdLink osdLink;
  NoOsdSource osdSource;
  Osd osd(osdLink, osdSource, language);
  SomeProfiles answers;
  TrayPorts ports;
  ports.profiles = &answers;
  std::vector<double> build, compose;
  size_t items = 0, tray_entries = 0;
  for (int run = 0; run < runs; ++run) {
    Tray tray(TrayParts{icon, icon, registrar, fs, settings, language, osd, log, boxes, folders,
                        "C:\\P\\ZIRMgr.config"},
              ports);
    auto start = std::chrono::steady_clock::now();
    tray.Build();
    auto built = std::chrono::steady_clock::now();
    items = tray.Compose().size();
    tray_entries = tray.Entries().size();
    auto composed = std::chrono::steady_clock::now();
    build.push_back(std::chrono::duration<double, std::micro>(built - start).count());
    compose.push_back(std::chrono::duration<double, std::micro>(composed - built).count());
  }
  std::sort(build.begin(), build.end());
  std::sort(compose.begin(), compose.end());
  std::printf("%-30s %6zu bytes, %3zu entries, %2zu top items | build median %8.1f us, slowest %8.1f us | "
              "popup median %8.1f us, slowest %8.1f us\n",
              label, menuBytes.size(), tray_entries, items, build[build.size() / 2], build.back(),
              compose[compose.size() / 2], compose.back());
}

}  // namespace
}  // namespace zir

int main(int argc, char** argv) {
  zir::SetAnsiCodePage(1251);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  const std::string dataDir = argc > 2 ? argv[2] : ZIR_SHIPPED_DATA_DIR;
  const std::string shipped = zir::ReadAll(dataDir + "/ZIRMgr.config");
  if (shipped.empty()) {
    std::fprintf(stderr, "menu_bench: no ZIRMgr.config in %s\n", dataDir.c_str());
    return 1;
  }
  zir::Measure("shipped ZIRMgr.config", shipped, runs);
  zir::Measure("ZIRMgr.config of 2,000 lines", zir::LongMenu(shipped, 2000), runs);
  return 0;
}
