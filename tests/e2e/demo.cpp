// ./zir demo: the manager beside the emulated player under Wine, in a fresh prefix, showing what it did.
// The player's decoder runs the generated script in the real engine (AviSynth+ with MVTools2) when the test
// equipment has it, plays the smoothed frames in its window and measures their rate.
// Usage: zir_demo [folder]: the screenshot of the desktop while the video plays, and a strip of consecutive
// output frames (decoded ones beside the new ones between them) with their errors, are saved there
// (default /tmp).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

// The real engine's side: the chain built from the generated script, and the output rates measured.
void PrintEngine(const std::string& journal) {
  for (const auto& e : zir::emu::ParseJournal(WineBench::ReadFile(journal))) {
    if (e.Get("what") == "avs-chain" && e.Has("engine"))
      std::printf("  %s  chain (%s): %s, output %s at %s fps%s\n", e.time.c_str(), e.Get("reason").c_str(),
                  e.Get("result").c_str(), e.Get("out").c_str(), e.Get("rate").c_str(),
                  e.Has("error") ? (" - " + e.Get("error")).c_str() : "");
    else if (e.Get("what") == "avs-rate")
      std::printf("  %s  measured %s fps (%s frames in %s ms, %s behind)\n", e.time.c_str(), e.Get("fps").c_str(),
                  e.Get("frames").c_str(), e.Get("ms").c_str(), e.Get("behind").c_str());
  }
}

zir::emu::JournalEntry LastEvent(const std::string& journal, const std::string& what) {
  zir::emu::JournalEntry last;
  for (const auto& e : zir::emu::ParseJournal(WineBench::ReadFile(journal)))
    if (e.Get("what") == what) last = e;
  return last;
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

  // The real engine, when the test equipment has it: a video small enough for this machine to smooth in
  // real time under Wine; without it the decoder only reads the scripts.
  const bool engine = WineBench::Exists(bench.Dist() + "/../testbin/AviSynth.dll");
  const std::string size = engine ? "320x176" : "1280x720", rate = engine ? "25" : "23.976";
  // The user's profile for this video doubles the frame rate with motion flow (the shipped ones follow the
  // monitor and take the cheaper block method).
  const std::string profiles = bench.SettingsRoot() + "Profiles/";
  bench.Run({"mkdir", "-p", profiles});
  std::string profile = WineBench::ReadFile(bench.Dist() + "/Resources/Profiles/1280x720@23.976");
  const size_t multi = profile.find("ExMulti=MON");
  if (multi != std::string::npos) profile.replace(multi, 11, "ExMulti=2:1");
  const size_t algo = profile.find("ExAlgo=11");
  if (algo != std::string::npos) profile.replace(algo, 9, "ExAlgo=13");
  WineBench::WriteFile(profiles + size + "@" + rate, profile);

  Section("Starting ZIRMgr.exe");
  std::printf("program folder: %s\n", bench.Dist().c_str());
  pid_t manager = bench.StartManager();
  if (!bench.WaitStarted(60000)) {
    std::printf("start-up did not finish; log so far:\n%s\n", bench.Log().c_str());
    return 1;
  }
  std::printf("start-up finished\n");

  Section(("A player opens a " + size + " video at " + rate + " fps (the decoder emulator" +
           (engine ? ", AviSynth+ and MVTools2 inside)" : ")")).c_str());
  char tmpl[] = "/tmp/zir-demo-XXXXXX";
  std::string tmp = mkdtemp(tmpl);
  std::string journal = tmp + "/player.journal";
  std::vector<std::string> emuArgs = {"--file", "C:\\Videos\\holiday.mkv", "--size", size, "--rate", rate,
                                      "--playing", "--journal", WineBench::WinPath(journal)};
  if (engine) emuArgs.push_back("--avs-engine");
  bench.StartEmulator(emuArgs);
  bool configured = bench.WaitFor([&] { return bench.Log().find("===== Воспроизведение") != std::string::npos; }, 60000);
  std::printf(configured ? "the manager set the video up\n" : "the video was not set up within 60 s\n");
  // With the engine: one whole measuring window of the smoothed output (5 s) before the pictures are taken.
  bool measured = false;
  if (engine && configured)
    measured = bench.WaitFor([&] { return LastEvent(journal, "avs-rate").Has("fps"); }, 30000);
  sleep(2);
  // The desktop while the video plays: the player with the on-screen status text, and the tray icon.
  const std::string screenshot = out + "/desktop.png";
  bool shot = bench.Run({"import", "-window", "root", screenshot}, 30000).exitCode == 0;

  std::string strip;
  if (engine && configured) {
    // Consecutive output frames from the running chain, written by the decoder as a bitmap.
    const std::string bmp = tmp + "/strip.bmp";
    bench.Robot({"emu", "avs", "strip", WineBench::WinPath(bmp), "5"});
    if (WineBench::Exists(bmp) && bench.Run({"convert", bmp, out + "/frames.png"}).exitCode == 0) strip = out + "/frames.png";
  }

  Section("Settings\\MediaInfo.ini written for the scripts");
  std::printf("%s\n", WineBench::FromCp1251(WineBench::ReadFile(bench.SettingsRoot() + "Settings/MediaInfo.ini")).c_str());

  Section("AVS\\ffdShow.avs written by the \"play\" command (Utilities\\zirgen.exe)");
  std::printf("%s\n", WineBench::FromCp1251(WineBench::ReadFile(bench.SettingsRoot() + "AVS/ffdShow.avs")).c_str());

  Section("What the decoder was told (the emulator's journal)");
  PrintRequests(journal);

  if (engine) {
    Section("The real engine in the decoder: chains and measured output rates");
    PrintEngine(journal);
    const auto r = LastEvent(journal, "avs-rate");
    const auto s = LastEvent(journal, "avs-strip");
    const double fres = std::atof(r.Get("rate").c_str()) /
                        std::max(1.0, std::atof(r.Get("rate").substr(r.Get("rate").find('/') + 1).c_str()));
    std::printf("output rate: %s fps measured over %s ms, the chain's rate %.3f fps\n",
                measured ? r.Get("fps").c_str() : "(not measured)", r.Get("ms").c_str(), fres);
    if (s.Has("mae"))
      std::printf("interpolation error over the new frames of the strip (luma levels, mean absolute):\n"
                  "  engine %s, last decoded frame repeated %s, blend of the two neighbours %s\n"
                  "  object position error at most %s px, its visible area %s of the true one\n",
                  s.Get("mae").c_str(), s.Get("repeat-mae").c_str(), s.Get("blend-mae").c_str(),
                  s.Get("position-error").c_str(), s.Get("area").c_str());
    std::printf("strip of consecutive output frames: %s\n", strip.empty() ? "(not written)" : strip.c_str());
  }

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
