// The direction of dependencies, enforced: every #include "folder/..." of a source file under src/ must
// name its own folder or a lower layer (tests may also use the fakes of any layer), and only the Win32
// adapters (win32/ folders) and the program (src/main) include <windows.h>. A failure names the file, the
// line and the two layers.
#include <gtest/gtest.h>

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
// stands below them. The start-up and exit sequences live in app/ beside the settings and the log, but
// sequence the subsystems as the watcher does, so they stand with it.
struct Layer {
  const char* prefix;  // path below src/, longest match wins
  int layer;
};
const Layer kLayers[] = {
    {"common/", 0},      {"platform/", 1},   {"app/", 2},         {"app/startup", 5},  {"app/manager_exit", 5},
    {"media/", 3},       {"playerlink/", 4}, {"profiles/", 4},    {"filterchain/", 4}, {"ui/", 4},
    {"performance/", 4}, {"maintenance/", 4}, {"watcher/", 5},    {"main/", 6},
};

// -1 for a path outside the layers (the emulator, the robot, system headers).
int LayerOf(const std::string& path, std::string* folder = nullptr) {
  int best = -1;
  size_t bestLength = 0;
  for (const Layer& l : kLayers) {
    const std::string p = l.prefix;
    if (path.compare(0, p.size(), p) == 0 && p.size() > bestLength) {
      best = l.layer;
      bestLength = p.size();
    }
  }
  if (folder) *folder = path.substr(0, path.find('/'));
  return best;
}

bool IsWin32Adapter(const std::string& path) {
  return path.find("/win32/") != std::string::npos || path.compare(0, 5, "main/") == 0;
}

// A test may use the fakes and fixtures of any layer; it still keeps out of Windows.
bool IsTest(const std::string& path) { return path.find("/tests/") != std::string::npos; }

// The offending lines of one file; `path` is relative to src/.
std::vector<std::string> DirectionFaults(const std::string& path, const std::string& text) {
  std::vector<std::string> faults;
  std::string fromFolder;
  const int from = LayerOf(path, &fromFolder);
  static const std::regex quoted(R"re(^\s*#\s*include\s*"([^"]+)")re");
  static const std::regex windows(R"(^\s*#\s*include\s*<windows\.h>)", std::regex::icase);
  std::istringstream in(text);
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    std::smatch m;
    const std::string where = "src/" + path + ":" + std::to_string(n) + ": ";
    if (std::regex_search(line, m, quoted)) {
      std::string toFolder;
      const int to = LayerOf(m[1], &toFolder);
      if (to < 0 || toFolder == fromFolder || IsTest(path)) continue;
      if (to >= from)
        faults.push_back(where + "includes " + m[1].str() + " (layer " + std::to_string(to) + ") from layer " +
                         std::to_string(from));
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
      {"watcher/playback_watcher.h", "#include \"app/startup.h\"", true},       // one sequencer in another
      {"app/startup.h", "#include \"watcher/playback_watcher.h\"", true},
      {"app/startup.h", "#include \"maintenance/command_runner.h\"", false},
      {"app/settings.h", "#include \"ui/language.h\"", true},
      {"app/win32/startup_host.h", "#include \"app/startup.h\"", false},        // its own folder
      {"media/measure.cpp", "  # include <windows.h>", true},
      {"platform/win32/message_pump.cpp", "#include <windows.h>", false},
      {"watcher/tests/playback_watcher_test.cpp", "#include \"emulator/model/decoder.h\"", false},
      {"common/tests/ini_file_test.cpp", "#include \"platform/memory_filesystem.h\"", false},  // a fake
      {"ui/tests/osd_test.cpp", "#include <windows.h>", true},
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
    for (const std::string& fault : DirectionFaults(rel, text.str())) faults.push_back(fault);
    ++files;
  }
  EXPECT_GT(files, 100u);
  EXPECT_TRUE(faults.empty()) << Join(faults);
}

}  // namespace
