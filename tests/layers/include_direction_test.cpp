// The direction of dependencies, enforced: every #include "folder/..." of a source file under src/ must
// name its own folder or a lower layer (tests may also use the fakes of any layer), and only the Win32
// adapters (win32/ folders) and the program (src/main) include <windows.h>. A folder is one layer, its
// sub-folders included: inside a folder the portable code stands below its win32/ adapters, and both below
// its tests/, so an include that reaches up inside one folder is caught as well. A failure names the file,
// the line and the two layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lower numbers are lower layers; folders of one layer do not include each other (they meet through the
// ports a higher layer wires). The media analysis owns the video session the other subsystems read, so it
// stands below them. The ground (app/) holds no sequence: start-up and exit live in sequences/, beside the
// watcher, because they drive the subsystems as it does.
struct Layer {
  const char* folder;  // below src/, with its sub-folders; the longest match wins
  int layer;
};
const Layer kLayers[] = {
    {"common/", 0},      {"platform/", 1},    {"app/", 2},     {"media/", 3},     {"playerlink/", 4},
    {"profiles/", 4},    {"filterchain/", 4}, {"ui/", 4},      {"performance/", 4}, {"maintenance/", 4},
    {"watcher/", 5},     {"sequences/", 5},   {"main/", 6},
};

// The steps inside one folder: the portable code, its Win32 adapters, its tests.
enum Sub { kPortable = 0, kAdapter = 1, kTest = 2 };

// Where a path below src/ stands. The layer is -1 outside the layers (the emulator, the robot, system
// headers).
struct Place {
  int layer = -1;
  std::string top;     // the folder the layer table names
  std::string folder;  // the file's own folder
  Sub sub = kPortable;
};

Place PlaceOf(const std::string& path) {
  Place p;
  size_t best = 0;
  for (const Layer& l : kLayers) {
    const std::string f = l.folder;
    if (path.compare(0, f.size(), f) == 0 && f.size() > best) {
      p.layer = l.layer;
      p.top = f;
      best = f.size();
    }
  }
  const size_t slash = path.find_last_of('/');
  p.folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string inside = "/" + path.substr(std::min(best, path.size()));
  if (inside.find("/tests/") != std::string::npos)
    p.sub = kTest;
  else if (inside.find("/win32/") != std::string::npos)
    p.sub = kAdapter;
  return p;
}

bool IsWin32Adapter(const std::string& path) {
  return path.find("/win32/") != std::string::npos || path.compare(0, 5, "main/") == 0;
}

// A test may use the fakes and fixtures of any layer; it still keeps out of Windows.
bool IsTest(const std::string& path) { return path.find("/tests/") != std::string::npos; }

// Why an include from `from` of `to` breaks the direction, or "" when it keeps it.
std::string Fault(const std::string& from, const std::string& to) {
  const Place f = PlaceOf(from), t = PlaceOf(to);
  if (f.layer < 0 || t.layer < 0 || IsTest(from)) return "";  // a folder without a layer is told apart
  if (t.sub == kAdapter && !IsWin32Adapter(from)) return "portable code reaches a Win32 adapter";
  if (t.folder == f.folder) return "";
  if (t.top == f.top) return t.sub > f.sub ? "reaches up inside " + f.top : "";
  if (t.layer >= f.layer) return t.layer == f.layer ? "a peer of layer " + std::to_string(f.layer) : "upward";
  return "";
}

// The offending lines of one file; `path` is relative to src/.
std::vector<std::string> DirectionFaults(const std::string& path, const std::string& text) {
  std::vector<std::string> faults;
  const int from = PlaceOf(path).layer;
  static const std::regex quoted(R"re(^\s*#\s*include\s*"([^"]+)")re");
  static const std::regex windows(R"(^\s*#\s*include\s*<windows\.h>)", std::regex::icase);
  std::istringstream in(text);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    std::smatch m;
    const std::string where = "src/" + path + ":" + std::to_string(n) + ": ";
    if (std::regex_search(line, m, quoted)) {
      const std::string why = Fault(path, m[1]);
      if (!why.empty())
        faults.push_back(where + "includes " + m[1].str() + " (layer " + std::to_string(PlaceOf(m[1]).layer) +
                         ") from layer " + std::to_string(from) + ": " + why);
    } else if (std::regex_search(line, windows) && !IsWin32Adapter(path)) {
      faults.push_back(where + "includes <windows.h> outside a win32/ adapter");
    }
  }
  return faults;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(IncludeDirection, TheRuleCatchesUpwardAndSidewaysIncludes) {
  struct Case {
    const char* path;
    const char* include;
    bool fault;
  } cases[] = {
      {"common/ini_file.h", "#include \"platform/filesystem.h\"", true},
      {"platform/memory_filesystem.cpp", "#include \"common/text.h\"", false},
      {"media/measure.h", "#include \"filterchain/wrapper_script.h\"", true},   // upward
      {"ui/osd.cpp", "#include \"playerlink/ffdshow_link.h\"", true},           // sideways
      {"profiles/x.h", "#include \"filterchain/y.h\"", true},                   // sideways: peers meet through ports
      {"profiles/profile_choice.h", "#include \"media/video_session.h\"", false},
      {"watcher/playback_watcher.h", "#include \"ui/playback_view.h\"", false},
      {"watcher/playback_watcher.h", "#include \"sequences/startup.h\"", true},  // one sequencer in another
      {"sequences/startup.h", "#include \"watcher/playback_watcher.h\"", true},
      {"sequences/startup.h", "#include \"maintenance/command_runner.h\"", false},
      {"app/settings.h", "#include \"ui/language.h\"", true},
      {"sequences/win32/startup_host.h", "#include \"sequences/startup.h\"", false},  // its own folder
      {"media/measure.cpp", "  # include <windows.h>", true},
      {"platform/win32/message_pump.cpp", "#include <windows.h>", false},
      {"watcher/tests/playback_watcher_test.cpp", "#include \"emulator/model/decoder.h\"", false},
      {"common/tests/ini_file_test.cpp", "#include \"platform/memory_filesystem.h\"", false},  // a fake
      {"ui/tests/osd_test.cpp", "#include <windows.h>", true},
      // Inside one folder: the portable code stands below its adapters and its tests.
      {"app/settings.cpp", "#include \"app/win32/win32_message_boxes.h\"", true},
      {"app/win32/win32_message_boxes.cpp", "#include \"app/reporter.h\"", false},
      {"media/measure.cpp", "#include \"media/tests/fake_decoder.h\"", true},
      {"media/win32/manual_crop_window.cpp", "#include \"media/tests/fake_decoder.h\"", true},
      {"media/tests/measure_test.cpp", "#include \"media/win32/manual_crop_window.h\"", false},
      // A sub-folder stands in its folder's layer: a sequence put back into the ground is caught.
      {"app/startup.cpp", "#include \"ui/playback_view.h\"", true},
      {"app/sequences/startup.h", "#include \"filterchain/ffdshow_setup.h\"", true},
      {"app/startup.h", "#include \"sequences/manager_exit.h\"", true},
      // Adapters: only an adapter includes one, and a peer's adapter is still a peer.
      {"app/folders.h", "#include \"platform/win32/win32_text.h\"", true},
      {"sequences/win32/startup_host.cpp", "#include \"platform/win32/version_resource.h\"", false},
      {"maintenance/win32/win32_command_runner.h", "#include \"app/watch_control.h\"", false},
      {"profiles/win32/profile_dialogs.cpp", "#include \"filterchain/win32/win32_save_dialog.h\"", true},
      {"main/manager_app.h", "#include \"sequences/win32/startup_host.h\"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(!DirectionFaults(c.path, c.include).empty(), c.fault) << c.path << " " << c.include;
}

TEST(IncludeDirection, EverySourceFileIncludesDownward) {
  const fs::path src = fs::path(ZIR_LAYERS_SOURCE_DIR) / "src";
  ASSERT_TRUE(fs::is_directory(src)) << src;
  std::vector<std::string> faults;
  size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    std::ifstream f(e.path(), std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    const std::string rel = fs::relative(e.path(), src).generic_string();
    if (PlaceOf(rel).layer < 0) faults.push_back("src/" + rel + ": its folder has no layer");
    for (const std::string& fault : DirectionFaults(rel, text.str())) faults.push_back(fault);
    ++files;
  }
  EXPECT_GT(files, 100u);
  EXPECT_TRUE(faults.empty()) << Join(faults);
}

}  // namespace
