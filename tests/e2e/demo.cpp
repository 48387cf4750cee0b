// ./zir demo: the manager beside the emulated player under Wine, in a fresh prefix, showing what it did.
// Usage: zir_demo [folder]: the screenshot of the desktop while the video plays is saved there (default /tmp).
#include <unistd.h>

#include <cstdio>
#include <string>

#include "emulator/model/journal.h"
#include "platform/filesystem.h"
#include "wine_bench.h"

using zir::e2e::WineBench;

namespace {

void Section(const char* title) { std::printf("\n==== %s\n", title); std::fflush(stdout); }

// What the manager asked of the decoder, in the journal's order, one line each.
void PrintRequests(const std::string& journal) {
  for (const auto& e : zir::emu::ParseJournal(WineBench::ReadFile(journal))) {
    std::string line;
    const std::string name = e.Get("name");
    if (e.kind == "remote") {
      if (name == "select") continue;  // the first half of every parameter write
      if (name == "get") line = "get " + e.Get("param") + " -> " + e.Get("reply");
      else if (name == "set") line = "set " + e.Get("param") + " = " + e.Get("arg");
      else line = name + " " + e.Get("arg") + (e.Has("reply") ? " -> " + e.Get("reply") : "");
    } else if (e.kind == "copydata") {
      std::string text = e.Get(name == "gettext" ? "reply" : "text");
      for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.replace(at, 2, " | ");
      line = name + (e.Get("param").empty() ? "" : " " + e.Get("param")) + ": " + text;
    } else if (e.kind == "msg22") {
      line = "file name -> " + e.Get("reply");
    } else if (e.kind == "event" && e.Has("import")) {
      // The decoder's AviSynth ran the wrapper: what the imported script called, or why it failed.
      line = "[avs-chain " + e.Get("reason") + "] " + zir::FileNameOf(e.Get("import")) + ": " + e.Get("result") +
             (e.Has("calls") ? " (" + e.Get("calls") + ")" : "") + (e.Has("error") ? " " + e.Get("error") : "");
    } else if (e.kind == "event") {
      line = "[" + e.Get("what") + "]";
    } else {
      continue;
    }
    if (line.size() > 160) line = line.substr(0, 157) + "...";
    std::printf("  %s  %s\n", e.time.c_str(), line.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "/tmp";
  std::string why;
  if (!WineBench::Available(&why)) {
    std::fprintf(stderr, "demo: %s\n", why.c_str());
    return 1;
  }
  WineBench bench;
  bench.Reset();
  // An installed ffdshow leaves its user key; the manager switches its remote control on at start-up.
  bench.RegAdd("HKCU\\Software\\GNU\\ffdshow\\default", "dropOnDelay", "REG_DWORD", "1");

  // The user's profile for this video doubles the frame rate (the shipped ones follow the monitor).
  const std::string profiles = bench.SettingsRoot() + "Profiles/";
  bench.Run({"mkdir", "-p", profiles});
  std::string profile = WineBench::ReadFile(bench.Dist() + "/Resources/Profiles/1280x720@23.976");
  const size_t multi = profile.find("ExMulti=MON");
  if (multi != std::string::npos) profile.replace(multi, 11, "ExMulti=2:1");
  WineBench::WriteFile(profiles + "1280x720@23.976", profile);

  Section("Starting ZIRMgr.exe");
  std::printf("program folder: %s\n", bench.Dist().c_str());
  pid_t manager = bench.StartManager();
  if (!bench.WaitStarted(60000)) {
    std::printf("start-up did not finish; log so far:\n%s\n", bench.Log().c_str());
    return 1;
  }
  std::printf("start-up finished\n");

  Section("A player opens a 1280x720 video at 23.976 fps (the decoder emulator)");
  char tmpl[] = "/tmp/zir-demo-XXXXXX";
  std::string tmp = mkdtemp(tmpl);
  std::string journal = tmp + "/player.journal";
  bench.StartEmulator({"--file", "C:\\Videos\\holiday.mkv", "--size", "1280x720", "--rate", "23.976", "--playing",
                       "--journal", WineBench::WinPath(journal)});
  bool configured = bench.WaitFor([&] { return bench.Log().find("===== Воспроизведение") != std::string::npos; }, 60000);
  std::printf(configured ? "the manager set the video up\n" : "the video was not set up within 60 s\n");
  sleep(2);
  // The desktop while the video plays: the player with the on-screen status text, and the tray icon.
  const std::string screenshot = out + "/desktop.png";
  bool shot = bench.Run({"import", "-window", "root", screenshot}, 30000).exitCode == 0;

  Section("Settings\\MediaInfo.ini written for the scripts");
  std::printf("%s\n", WineBench::FromCp1251(WineBench::ReadFile(bench.SettingsRoot() + "Settings/MediaInfo.ini")).c_str());

  Section("AVS\\ffdShow.avs written by the \"play\" command (Utilities\\zirgen.exe)");
  std::printf("%s\n", WineBench::FromCp1251(WineBench::ReadFile(bench.SettingsRoot() + "AVS/ffdShow.avs")).c_str());

  Section("What the decoder was told (the emulator's journal)");
  PrintRequests(journal);

  Section("The player closes");
  bench.Robot({"emu", "close", "--class", "ZirEmuPlayer"});
  bench.WaitFor([&] {
    std::string log = bench.Log();
    return log.rfind("===== Ожидание появления ffdshow video") > log.find("===== Воспроизведение");
  }, 20000);

  Section("Logs\\Log.txt");
  std::printf("%s\n", bench.Log().c_str());

  Section("Settings root");
  std::printf("%s\n", bench.Run({"find", bench.SettingsRoot(), "-mindepth", "1", "-not", "-path", "*/Profiles/*",
                                  "-printf", "  %P\n"}).out.c_str());

  Section("Closing the manager through its close path");
  bench.CloseManager();
  int code = bench.WaitExit(manager, 20000);
  std::printf("ZIRMgr.exe ended with exit code %d\n", code);
  bench.Run({"rm", "-rf", tmp});

  Section("Screenshot of the desktop while the video played");
  std::printf("%s\n", shot ? screenshot.c_str() : "import could not take it");
  return configured && code == 0 ? 0 : 1;
}
