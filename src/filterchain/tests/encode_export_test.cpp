// The encode export over the in-memory file system and registry, with a stand-in "encode" command and a
// save dialog the test answers.
#include "filterchain/encode_script_export.h"

#include <gtest/gtest.h>

#include "platform/memory_filesystem.h"
#include "platform/memory_registry.h"
#include "platform/clock.h"

namespace zir {
namespace {

// The settings root given to the exporter. It ends in a backslash, so file names are appended
// directly.
const char kRoot[] = "C:\\users\\u\\AppData\\Roaming\\ZIR 3.1\\";
// The only script the fake command writes; an exported file equal to it came from this run, not an
// earlier one.
const char kScript[] = "DirectShowSource(\"C:\\Video\\a.mkv\")\r\nZirFlow1_Std()\r\n";

// The "encode" command: writes AVS\encode.avs unless told not to.
class FakeHost : public EncodeExportHost {
 public:
  explicit FakeHost(FileSystem& fs) : fs_(fs) {}
  // Records the argument line and copies MediaInfo.ini as the command would see it. It writes
  // encode.avs only when writes is set, and reports success as ends.
  bool RunManagerCommand(const std::string& a) override {
    args.push_back(a);
    std::string media;
    fs_.ReadFile(std::string(kRoot) + "Settings\\MediaInfo.ini", media);
    mediaSeen = media;
    if (writes) fs_.WriteFile(std::string(kRoot) + "AVS\\encode.avs", kScript);
    return ends;
  }
  // Records the prefix the exporter searched for and answers with folder; folder is empty unless a
  // test sets it.
  std::string InstallFolder(const std::string& prefix) override {
    asked = prefix;
    return folder;
  }
  bool AvisynthPlus() override { return plus; }
  bool PlayerIs64Bit() override { return x64; }
  std::vector<std::string> args;
  std::string mediaSeen, asked, folder;
  bool writes = true, ends = true, plus = false, x64 = false;

 private:
  FileSystem& fs_;
};

class FakeDialog : public SaveFileDialog {
 public:
  // An empty answer stands for a cancelled dialog and returns false; every request is recorded
  // either way.
  bool Choose(const SaveDialogRequest& r, std::string& file) override {
    requests.push_back(r);
    file = answer;
    return !answer.empty();
  }
  std::vector<SaveDialogRequest> requests;
  std::string answer;  // empty: cancelled
};

class Boxes : public MessageBoxes {
 public:
  // Records each text and keeps only the last flags; always answers OK.
  int Show(const std::string& text, unsigned flags) override {
    shown.push_back(text);
    this->flags = flags;
    return mb::kIdOk;
  }
  std::vector<std::string> shown;
  unsigned flags = 0;
};

class EncodeExportTest : public ::testing::Test {
 protected:
  EncodeExportTest() {
    // The empty name creates kRoot itself, alongside the folders the exporter reads from and
    // writes to.
    for (const char* d : {"", "Settings", "AVS", "Logs"}) fs.AddDir(std::string(kRoot) + d);
    // OptProfile here becomes the XviD4PSP preset's name.
    fs.AddFile(std::string(kRoot) + "Settings\\MediaInfo.ini",
               "[main]\r\nFileName=a.mkv\r\nFilePath=C:\\Video\r\nOptProfile=1280x720@23.976\r\n");
    fs.AddDir("C:\\Out");
    fs.AddDir("C:\\XviD4PSP 5");
    // The presets folders make the preset write succeed once host.folder points at C:\XviD4PSP 5.
    fs.AddDir("C:\\XviD4PSP 5\\presets");
    fs.AddDir("C:\\XviD4PSP 5\\presets\\filtering");
    folders.settingsRoot = kRoot;
    folders.program = "C:\\Program Files\\ZIR\\";
    log.SetPath(std::string(kRoot) + "Logs\\Log.txt");
  }
  void Export(int mode) {
    // Request only marks the export as pending; Export does the work and must clear the mark.
    exporter.Request(mode);
    ASSERT_TRUE(exporter.Pending());
    exporter.Export();
    EXPECT_FALSE(exporter.Pending());
  }
  std::string Content(const std::string& path) {
    // "<missing>" tells an absent file apart from an empty one.
    std::string bytes;
    return fs.ReadFile(path, bytes) ? bytes : "<missing>";
  }
  std::string Key(const std::string& key) {
    IniFile media(fs, std::string(kRoot) + "Settings\\MediaInfo.ini");
    return media.HasKey("main", key) ? media.ReadString("main", key, "") : "<missing>";
  }

  MemoryFileSystem fs;
  MemoryRegistry reg;
  ManualClock clock;
  Log log{fs, clock};
  Boxes boxes;
  Reporter reporter{log, boxes};
  IdentityTranslator tr;
  Folders folders;
  FakeHost host{fs};
  FakeDialog dialog;
  // Declared last, so every part it is given is already constructed, since members initialise in
  // declaration order.
  EncodeScriptExport exporter{{folders, fs, reg, log, reporter, boxes, tr, host, dialog}};
};

TEST_F(EncodeExportTest, SaveAsFileWritesTheGeneratedScriptWhereTheUserChose) {
  // plus and x64 become the "avs+ x64" arguments checked below.
  host.plus = true;
  host.x64 = true;
  dialog.answer = "C:\\Out\\film.avs";
  // An existing file at the chosen path is replaced by the new script.
  fs.AddFile("C:\\Out\\film.avs", "old");
  Export(exportmode::kFile);
  ASSERT_EQ(host.args.size(), 1u);
  EXPECT_EQ(host.args[0], std::string("encode \"") + kRoot + "\" avs+ x64");
  // The command saw the source kind that makes the script open the file itself.
  EXPECT_NE(host.mediaSeen.find("\r\nAVSsrc=DirectShowSource"), std::string::npos) << host.mediaSeen;
  EXPECT_EQ(Key("OptProfile"), "1280x720@23.976");
  ASSERT_EQ(dialog.requests.size(), 1u);
  EXPECT_EQ(dialog.requests[0].title, "Сохранить скрипт в файл");
  // On the first export no folder has been chosen yet, so the dialog opens with none.
  EXPECT_EQ(dialog.requests[0].initialFolder, "");
  EXPECT_EQ(dialog.requests[0].filter, "AVS файл (AVS)|*.avs;");
  EXPECT_EQ(Content("C:\\Out\\film.avs"), kScript);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0],
            "Скрипт \"C:\\Out\\film.avs\" успешно создан.\r\nДля сохранения видео с плавностью с использованием\r\n"
            "данного скрипта ZIRMgr должен быть выключен.");
  EXPECT_EQ(boxes.flags, mb::kIconExclamation);
  // The next export opens the dialog in the folder chosen last.
  dialog.answer = "";
  Export(exportmode::kFile);
  ASSERT_EQ(dialog.requests.size(), 2u);
  EXPECT_EQ(dialog.requests[1].initialFolder, "C:\\Out");
  EXPECT_EQ(boxes.shown.size(), 1u) << "a cancelled dialog shows nothing";
}

TEST_F(EncodeExportTest, CancellingTheDialogWritesAndShowsNothing) {
  Export(exportmode::kFile);
  EXPECT_EQ(dialog.requests.size(), 1u);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(fs.ListFiles("C:\\Out").empty());
}

// An earlier export's AVS\encode.avs never stands in for the answer of a command that failed this time.
struct NoScriptCase {
  const char* name;
  bool writes, ends;
};

// Each case seeds a stale encode.avs: the command does not write, fails without writing, or writes
// but reports failure. In every case the dialog must not open and nothing may be written or shown.
TEST_F(EncodeExportTest, AStaleScriptIsNeverExported) {
  for (const NoScriptCase& c : {NoScriptCase{"no script", false, true}, NoScriptCase{"failed", false, false},
                                NoScriptCase{"timed out after writing", true, false}}) {
    SCOPED_TRACE(c.name);
    // Rewritten each time, so every case starts with a stale script in place.
    fs.WriteFile(std::string(kRoot) + "AVS\\encode.avs", "# the script of the last export\r\n");
    host.writes = c.writes;
    host.ends = c.ends;
    dialog.answer = "C:\\Out\\film.avs";
    Export(exportmode::kFile);
    EXPECT_TRUE(dialog.requests.empty());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(Content("C:\\Out\\film.avs"), "<missing>");
  }
}

// The stale script is made read-only, so it cannot be removed before the command runs. The export
// must stop there, without running the command.
TEST_F(EncodeExportTest, AStaleScriptThatCannotBeDeletedStopsTheExportBeforeTheCommand) {
  fs.AddFile(std::string(kRoot) + "AVS\\encode.avs", "# old\r\n");
  fs.SetReadOnly(std::string(kRoot) + "AVS\\encode.avs");
  dialog.answer = "C:\\Out\\film.avs";
  Export(exportmode::kFile);
  EXPECT_TRUE(host.args.empty());
  ASSERT_EQ(boxes.shown.size(), 1u);
  // The message is the path, a line break, then the text.
  EXPECT_EQ(boxes.shown[0], std::string(kRoot) + "AVS\\encode.avs\r\nНе удалось удалить файл");
  EXPECT_EQ(Content("C:\\Out\\film.avs"), "<missing>");
}

TEST_F(EncodeExportTest, AFileThatCannotBeWrittenIsReportedAndKeepsItsContent) {
  fs.AddFile("C:\\Out\\film.avs", "the user's own");
  fs.SetReadOnly("C:\\Out\\film.avs");
  dialog.answer = "C:\\Out\\film.avs";
  Export(exportmode::kFile);
  ASSERT_EQ(boxes.shown.size(), 1u);
  // rfind with position 0 checks that the message starts with this text; whatever follows is not
  // checked.
  EXPECT_EQ(boxes.shown[0].rfind("Не удалось записать файл C:\\Out\\film.avs", 0), 0u) << boxes.shown[0];
  EXPECT_EQ(Content("C:\\Out\\film.avs"), "the user's own");
}

// One XviD4PSP export, with the registry and profile it starts from and the preset it must leave.
struct PresetCase {
  const char* name;
  const char* folder;       // as the uninstall entry gives it
  const char* optProfile;
  bool keyExists;
  const char* file;
  const char* selected;     // Filtering afterwards, "" when not set
};

// The first two cases show the install folder's trailing backslash does not change the preset
// path. A missing key means Filtering is not set and the key is not created. An empty profile
// gives "ZIR-".
TEST_F(EncodeExportTest, TheXviD4PSPPresetIsWrittenAndSelected) {
  for (const PresetCase& c : {
           PresetCase{"installed and run", "C:\\XviD4PSP 5\\", "1280x720@23.976", true,
                      "C:\\XviD4PSP 5\\presets\\filtering\\ZIR-1280x720@23.976.avs", "ZIR-1280x720@23.976"},
           PresetCase{"never run: no key", "C:\\XviD4PSP 5", "1280x720@23.976", false,
                      "C:\\XviD4PSP 5\\presets\\filtering\\ZIR-1280x720@23.976.avs", ""},
           PresetCase{"no profile", "C:\\XviD4PSP 5\\", "", true, "C:\\XviD4PSP 5\\presets\\filtering\\ZIR-.avs",
                      "ZIR-"},
       }) {
    SCOPED_TRACE(c.name);
    // The registry and profile are reset for each case, and earlier messages are cleared below.
    reg.DeleteValue(RegRoot::CurrentUser, kXviD4PSPKey, "Filtering");
    reg.DeleteKey(RegRoot::CurrentUser, kXviD4PSPKey);
    if (c.keyExists) reg.AddKey(RegRoot::CurrentUser, kXviD4PSPKey);
    IniFile(fs, std::string(kRoot) + "Settings\\MediaInfo.ini").WriteString("main", "OptProfile", c.optProfile);
    boxes.shown.clear();
    host.folder = c.folder;
    Export(exportmode::kXviD4PSP);
    EXPECT_EQ(host.asked, "XviD4PSP");
    // Here the source kind is empty, unlike file export's DirectShowSource.
    EXPECT_NE(host.mediaSeen.find("\r\nAVSsrc=\r\n"), std::string::npos) << host.mediaSeen;
    EXPECT_TRUE(dialog.requests.empty());
    EXPECT_EQ(Content(c.file), kScript);
    EXPECT_EQ(reg.ReadString(RegRoot::CurrentUser, kXviD4PSPKey, "Filtering").value_or(""), c.selected);
    // The export must not create or delete the key.
    EXPECT_EQ(reg.KeyExists(RegRoot::CurrentUser, kXviD4PSPKey), c.keyExists);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], std::string("Фильтр \"ZIR-") + c.optProfile +
                                  "\" успешно создан.\r\nДля сохранения видео в программе XviD4PSP5 с использованием\r\n"
                                  "данного фильтра ZIRMgr должен быть выключен.");
  }
}

TEST_F(EncodeExportTest, AMissingXviD4PSPFolderIsReportedAndNothingIsWritten) {
  // host.folder stays empty. The folders made at the drive root check that an empty install folder
  // leads to no write there and no selection.
  reg.AddKey(RegRoot::CurrentUser, kXviD4PSPKey);
  fs.AddDir("C:\\presets");
  fs.AddDir("C:\\presets\\filtering");
  Export(exportmode::kXviD4PSP);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0], "Не найдена папка установки XviD4PSP5. Фильтр не создан.");
  EXPECT_TRUE(fs.ListFiles("C:\\presets\\filtering").empty());
  EXPECT_FALSE(reg.ReadString(RegRoot::CurrentUser, kXviD4PSPKey, "Filtering").has_value());
}

}  // namespace
}  // namespace zir
