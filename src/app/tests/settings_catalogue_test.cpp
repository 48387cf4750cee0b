#include "app/settings_catalogue.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/memory_filesystem.h"

namespace zir {
namespace {

class CatalogueTest : public ::testing::Test {
 protected:
  CatalogueTest() {
    fs.AddDir("C:\\S");
    Write("", "");
  }
  void Write(const std::string& settings, const std::string& manager, const std::string& defaults = "") {
    fs.WriteFile("C:\\S\\settings.ini", "[main]\r\n" + settings);
    fs.WriteFile("C:\\S\\ZIRMgr.ini", "[main]\r\n" + manager);
    fs.WriteFile("C:\\S\\default.ini", "[main]\r\n" + defaults);
    files = std::make_unique<SettingsFiles>(fs);
    files->Open("C:\\S\\settings.ini", "C:\\S\\", "ZIRMgr");
  }
  MemoryFileSystem fs;
  std::unique_ptr<SettingsFiles> files;
};

TEST_F(CatalogueTest, EveryKeyOnceAndFoundByName) {
  std::set<std::string> keys;
  for (int i = 0; i < setting::Count; ++i) {
    const SettingSpec& s = SpecOf(static_cast<setting::Id>(i));
    ASSERT_NE(s.key, nullptr) << i;
    EXPECT_TRUE(keys.insert(s.key).second) << s.key;
    EXPECT_EQ(FindSetting(s.key), static_cast<setting::Id>(i));
  }
  EXPECT_EQ(FindSetting("delayonplaystart"), setting::DelayOnPlayStart);
  EXPECT_EQ(FindSetting("NoSuchKey"), std::nullopt);
}

TEST_F(CatalogueTest, NumbersOutsideTheirRangeFollowTheirRule) {
  struct Case {
    setting::Id id;
    const char* settings;
    const char* manager;
    int64_t want;
  } cases[] = {
      {setting::DelayOnPlayStart, "DelayOnPlayStart=-5\r\n", "", 0},                    // held at the end
      {setting::DelayOnPlayStart, "DelayOnPlayStart=99999999999\r\n", "", 86400000},
      {setting::DelayOnPlayStart, "DelayOnPlayStart=2000ms\r\n", "", 2000},             // lenient digits
      {setting::MonNum, "", "MonNum=3\r\n", 0},                                         // the default
      {setting::MonNum, "", "MonNum=2\r\n", 2},
      {setting::DisableSmoothnessOnPauseDelay, "DisableSmoothnessOnPauseDelay=5\r\n", "", 0},  // off
      {setting::DisableSmoothnessOnPauseDelay, "DisableSmoothnessOnPauseDelay=400\r\n", "", 0},
      {setting::DisableSmoothnessOnPauseDelay, "", "", 30},
      {setting::ExWaitSec, "ExWaitSec=-1\r\n", "", 0},                                  // unset
      {setting::ExWaitSec, "ExWaitSec=45\r\n", "", 45},
      {setting::ScaleFactor, "", "ScaleFactor=\r\n", 100},                              // empty: the default
      {setting::VDelay, "", "", 0},
  };
  for (const Case& c : cases) {
    Write(c.settings, c.manager);
    EXPECT_EQ(ReadInt(*files, c.id), c.want) << SpecOf(c.id).key << " " << c.settings << c.manager;
  }
}

TEST_F(CatalogueTest, CascadedKeysFallThroughTheThreeFiles) {
  Write("", "VDelay=40\r\n", "VDelay=80\r\nOSDFontScale=1.5\r\n");
  EXPECT_EQ(ReadInt(*files, setting::VDelay), 40);
  EXPECT_DOUBLE_EQ(ReadDecimal(*files, setting::OSDFontScale), 1.5);
  // A key of ZIRMgr.ini is not looked for elsewhere.
  Write("ShowOSD=0\r\n", "");
  EXPECT_TRUE(ReadBool(*files, setting::ShowOSD));
}

TEST_F(CatalogueTest, WritesGoToTheKeysFileAndRefuseNumbersOutOfRange) {
  EXPECT_TRUE(WriteSetting(*files, setting::zir_libflowgpu, 1));
  EXPECT_EQ(files->Settings().ReadString("main", "zir_libflowgpu", ""), "1");  // a cascaded key: settings.ini
  EXPECT_TRUE(WriteSetting(*files, setting::ShowOSD, 0));
  EXPECT_EQ(files->Manager().ReadString("main", "ShowOSD", ""), "0");
  EXPECT_FALSE(WriteSetting(*files, setting::MonNum, 7));
  EXPECT_FALSE(files->Manager().HasKey("main", "MonNum"));
  EXPECT_FALSE(WriteSetting(*files, setting::DisableSmoothnessOnPauseDelay, "5"));
  EXPECT_TRUE(WriteSetting(*files, setting::DisableSmoothnessOnPauseDelay, "60"));
  EXPECT_EQ(ReadInt(*files, setting::DisableSmoothnessOnPauseDelay), 60);
}

// The menu writes keys by name; each lands in the file its readers have always found it in.
TEST_F(CatalogueTest, KeysWrittenByNameLandInTheirFile) {
  struct Case {
    const char* key;
    const char* value;
    const char* settingsIni;  // what settings.ini holds afterwards ("" for nothing)
    const char* managerIni;   // what ZIRMgr.ini holds afterwards
  } cases[] = {
      {"DeInterlace", "1", "", "1"},       // a catalogue key of ZIRMgr.ini
      {"VDelay", "40", "40", ""},          // a cascaded key: settings.ini
      {"DropEven", "1", "", "1"},          // a switch the catalogue lists by its file only
      {"Zuvadavovad", "MON", "MON", ""},   // where the light and the scripts read them
      {"StereoMode", "1", "1", ""},
      {"HandCrop", "p8:8:8:8", "p8:8:8:8", ""},
      {"HandCropPx", "8:8:8:8", "", "8:8:8:8"},  // the crop reads its "CustomCrop" text from ZIRMgr.ini
      {"StereoMode_AutoDetect", "1", "", "1"},   // the shape test reads it from ZIRMgr.ini
      {"DefaultZuvadavovad", "Full", "", "Full"},
      {"RandomMenuKey", "8", "8", ""},     // any other menu entry: settings.ini
      {"MonNum", "7", "", ""},             // out of its range: refused
  };
  for (const Case& c : cases) {
    Write("", "");
    EXPECT_EQ(WriteKey(*files, c.key, c.value), std::string(c.settingsIni) + c.managerIni != "") << c.key;
    EXPECT_EQ(files->Settings().ReadString("main", c.key, ""), c.settingsIni) << c.key;
    EXPECT_EQ(files->Manager().ReadString("main", c.key, ""), c.managerIni) << c.key;
  }
  EXPECT_EQ(FileOfKey("dropeven"), SettingFile::Manager);
  EXPECT_EQ(FileOfKey("ExBuffAheadAdd"), SettingFile::Settings);
}

TEST_F(CatalogueTest, TheMenuMirrorIsSettingsIniWhateverTheKeysOwnFile) {
  Write("", "DeInterlace=0\r\n");
  EXPECT_TRUE(WriteMenuMirror(*files, "DeInterlace", "1"));
  EXPECT_EQ(files->Settings().ReadString("main", "DeInterlace", ""), "1");
  EXPECT_EQ(files->Manager().ReadString("main", "DeInterlace", ""), "0");
  EXPECT_TRUE(RemoveMenuMirror(*files, "DeInterlace"));
  EXPECT_FALSE(files->Settings().HasKey("main", "DeInterlace"));
  EXPECT_EQ(files->Manager().ReadString("main", "DeInterlace", ""), "0");
}

}  // namespace
}  // namespace zir
