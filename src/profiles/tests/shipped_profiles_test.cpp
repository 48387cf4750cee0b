// The declaration files and profile sets delivered in the program folder: every shipped profile must pass
// its own declarations unchanged, or the first start would rewrite (or delete) the profiles it copies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/log.h"
#include "common/codepage.h"
#include "common/ini_file.h"
#include "platform/clock.h"
#include "platform/memory_filesystem.h"
#include "profiles/profile_store.h"

namespace zir {
namespace {

namespace stdfs = std::filesystem;

// Trailing backslash lets folder and file names be appended directly to build memory paths.
const std::string kProgram = "C:\\Program Files\\ZIR\\";

// Binary mode keeps the Windows-1251 bytes and line ends exactly as shipped.
std::string ReadAll(const stdfs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Copies data/ into a memory program folder; returns the relative paths of the files.
std::vector<std::string> LoadShipped(MemoryFileSystem& fs) {
  std::vector<std::string> files;
  stdfs::path root(ZIR_SHIPPED_DATA_DIR);
  for (auto& e : stdfs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::string rel = stdfs::relative(e.path(), root).generic_string();
    // rfind with position 0 is a prefix test: only the declaration folder and the profile sets are
    // copied.
    if (rel.rfind("ProfileCfg", 0) != 0 && rel.rfind("Resources/Profiles", 0) != 0) continue;
    std::string win = rel;
    // The memory file system is addressed with Windows separators, so the relative path is
    // converted before joining it to kProgram.
    for (char& c : win)
      if (c == '/') c = '\\';
    fs.AddFile(kProgram + win, ReadAll(e.path()));
    files.push_back(win);
  }
  return files;
}

class ShippedProfiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shipped text is Windows-1251, so that code page is set before any profile is read.
    SetAnsiCodePage(1251);
    files = LoadShipped(fs);
  }
  // One default set plus Ref 1 to 5 each with cpu and gpu gives eleven folders, which the count at
  // the end of the first test relies on.
  std::vector<std::string> SetFolders() {
    std::vector<std::string> sets = {"Resources\\Profiles\\"};
    for (int c = 1; c <= 5; ++c)
      for (const char* k : {"cpu", "gpu"}) sets.push_back("Resources\\Profiles\\Ref " + std::to_string(c) + "\\" + k + "\\");
    return sets;
  }
  MemoryFileSystem fs;
  std::vector<std::string> files;
};

TEST_F(ShippedProfiles, EveryShippedProfilePassesItsDeclarationsUnchanged) {
  // The second folder is never touched here; the validator reads only the program folder's
  // declarations.
  ProfileFolders f = ProgramProfileFolders(kProgram, kProgram + "unused\\");
  ProfileValidator validator(fs, nullptr, f.profileCfgDir, f.mvAllPath);
  int checked = 0;
  for (const std::string& set : SetFolders()) {
    std::vector<std::string> names = fs.ListFiles(kProgram + set);
    EXPECT_GE(names.size(), 20u) << set;
    for (const std::string& name : names) {
      std::string path = kProgram + set + name;
      std::string before = fs.Content(path);
      EXPECT_EQ(validator.Validate(path), ProfileCheck::Unchanged) << path;
      // Unchanged alone is not enough: the bytes must also match, or the first start would still
      // rewrite the copied file.
      EXPECT_EQ(fs.Content(path), before) << path;
      ProfileNameParts p = ParseProfileName(name);
      // A zero or unparsed width, height or rate makes the product zero and fails.
      EXPECT_GT(p.width * p.height * p.rate, 0) << name;
      ++checked;
    }
  }
  // Eleven folders of at least twenty profiles each.
  EXPECT_GE(checked, 11 * 20);
}

TEST_F(ShippedProfiles, DefaultSetCoversCommonSizesAndRates) {
  std::vector<std::string> names = fs.ListFiles(kProgram + "Resources\\Profiles\\");
  std::set<std::string> have(names.begin(), names.end());
  for (const char* size : {"720x576", "1280x720", "1920x1080", "3840x2160"})
    for (const char* rate : {"23.976", "25", "29.97", "50", "59.94"})
      EXPECT_TRUE(have.count(std::string(size) + "@" + rate)) << size << "@" << rate;
}

TEST_F(ShippedProfiles, ReferenceSetsDifferBySignature) {
  std::vector<std::string> sets = SetFolders();
  std::set<std::string> seen;
  // Index 0, the default set, is skipped; each reference set's list of names with signatures must
  // differ from every earlier one.
  for (size_t i = 1; i < sets.size(); ++i) {
    std::string joined;
    for (const std::string& name : fs.ListFiles(kProgram + sets[i]))
      joined += name + ":" + ProfileSignature(fs, kProgram + sets[i] + name) + "\n";
    EXPECT_TRUE(seen.insert(joined).second) << sets[i] << " equals another reference set";
  }
}

TEST_F(ShippedProfiles, DeclarationFilesAreSingleByteTextWithTheirCaptions) {
  ProfileFolders f = ProgramProfileFolders(kProgram, kProgram + "unused\\");
  std::vector<std::string> methods = fs.ListFiles(f.profileCfgDir);
  ASSERT_FALSE(methods.empty());
  std::string all = fs.Content(f.mvAllPath);
  for (const std::string& m : methods) all += fs.Content(f.profileCfgDir + m);
  // The captions are accepted unless the text is valid UTF-8 containing that byte, which a UTF-8
  // save of Cyrillic captions would produce.
  EXPECT_FALSE(IsValidUtf8(all) && all.find("\xD0") != std::string::npos) << "captions must be Windows-1251";
  std::string text = AnsiToUtf8(all, 1251);
  for (const char* caption : {"1. Простой", "2. Простой двунаправленный", "11. Быстрый", "13. Стандартный",
                              "21. Оригинальный", "23. Усложненный", "2 - 2m", "3 - адаптивный режим",
                              "0 - равномерная интерп.", "0 - повторять", "1 - смешивать", "0 - Отсутствует",
                              "1280 - Слабое", "320 - Ниже среднего", "100 - Стандартное", "80 - Среднее",
                              "20 - Выше среднего", "10 - Высокое", "0.5 - Слабая", "1 - Обычная", "2 - Резкая",
                              "2 - Шестиугольниками", "3 - Нечетными мульти-шест.", "4 - Исчерпывающий"})
    EXPECT_NE(text.find(caption), std::string::npos) << caption;
  // Every method file has its header and separator, and the last header value names the file itself.
  for (const std::string& m : methods) {
    std::vector<Parametr> t;
    LoadDeclarations(AnsiToUtf8(fs.Content(f.profileCfgDir + m), 1251), false, t);
    // The first declaration is the header whose allowed values are compared with the method file's
    // own name.
    ASSERT_FALSE(t[0].allowedValues.empty()) << m;
    for (const std::string& v : t[0].allowedValues) EXPECT_EQ(MethodNameOf(v), m) << v;
  }
}

TEST_F(ShippedProfiles, EmptyDataFolderIsSeededWithTheDefaultSet) {
  // The data folder lives in the same memory file system as the shipped program folder.
  MemoryFileSystem& mfs = fs;
  mfs.AddDir("C:\\Data\\Profiles");
  ManualClock clock;
  Log log(mfs, clock);
  ProfileFolderResult r = PrepareProfileFolder(mfs, log, ProgramProfileFolders(kProgram, "C:\\Data\\Profiles"));
  // One seeded copy per default profile; with an empty data folder nothing is deleted or repaired.
  EXPECT_EQ(r.seeded, static_cast<int>(mfs.ListFiles(kProgram + "Resources\\Profiles\\").size()));
  EXPECT_EQ(r.deleted, 0);
  EXPECT_EQ(r.repaired, 0);
}

}  // namespace
}  // namespace zir
