// The thirteen hot keys: their table, the lines of hotkey.ini, the duplicate check of the hot-key window,
// and the registration rules (three always, ten only while smoothing) over a registrar the platform gives.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zir {

class IniFile;
class Log;

namespace hotkey {
constexpr int kAlt = 1, kCtrl = 2, kShift = 4, kWin = 8;
constexpr int kToggleManager = 1004, kActiveProfile = 1002, kPerformance = 1003, kDeinterlace = 1005,
              kJitterTest = 1007, kOsd = 1008, kSubtitles = 1011, kFileInfo = 1010, kLight = 1012,
              kRizevedu = 1014, kStereo = 1013, kGpu = 1015, kAutoCrop = 1016;
}  // namespace hotkey

struct HotKeyRow {  // the HotKeys record of one hot key
  uint8_t enabled = 1;
  int32_t id = 0;
  uint8_t modifiers = 0;
  uint8_t key = 0;
  std::string caption;
};

constexpr size_t kHotKeyCount = 13;
constexpr size_t kFirstPlaybackHotKey = 3;  // entries 3 to 12 work only while smoothing
std::array<HotKeyRow, kHotKeyCount> DefaultHotKeys();

// The keys a hot key can have: an upper-case Latin letter or a digit, whose character is its virtual-key
// code. Any other character would register a code no key sends.
bool IsHotKeyCharacter(char c);
// One value of hotkey.ini read into `entry`: false (the entry untouched) when no single key character
// remains after the modifier words are removed, or when it is no letter or digit.
bool ParseHotKeyValue(std::string_view value, HotKeyRow& entry);
// The value the hot-key window writes: "1|CTRL+SHIFT+P // caption".
std::string FormatHotKeyValue(const HotKeyRow& entry);
// The duplicate check's text of a combination: Alt, Ctrl, Shift, Win as 1/0, then the key.
std::string CombinationText(int modifiers, const std::string& key);
// The first row (after `row`) or before it whose combination equals row's, or nothing.
std::optional<size_t> DuplicateOf(const std::vector<std::string>& combinations, size_t row);

class HotKeyRegistrar {
 public:
  virtual ~HotKeyRegistrar() = default;
  // False when the platform refuses (another program holds the combination).
  virtual bool Register(int id, int modifiers, int key) = 0;
  virtual void Unregister(int id) = 0;
};

class NullHotKeyRegistrar : public HotKeyRegistrar {
 public:
  bool Register(int, int, int) override { return false; }
  void Unregister(int) override {}
};

// The table and its registrations.
class HotKeySet {
 public:
  HotKeySet(HotKeyRegistrar& registrar, Log& log) : registrar_(registrar), log_(log) {}
  // Start-up: every entry from hotkey.ini (or its default), registered when enabled.
  void LoadAndRegisterAll(IniFile& hotkeyIni) { Load(hotkeyIni, 0); }
  // Smoothing started: entries 3 to 12 read again and registered.
  void RegisterPlaybackKeys(IniFile& hotkeyIni) { Load(hotkeyIni, kFirstPlaybackHotKey); }
  void UnregisterPlaybackKeys();
  // The window saved a row: written, then taken into the table and registered again. False when the
  // file refused the write: the row then stays as it was, so nothing holds in memory that the next start
  // would not read back.
  bool Save(IniFile& hotkeyIni, size_t row, const HotKeyRow& entry);
  const std::array<HotKeyRow, kHotKeyCount>& Table() const { return table_; }
  bool Registered(size_t row) const { return registered_[row]; }

 private:
  void Load(IniFile& hotkeyIni, size_t from);
  void Apply(size_t row);

  HotKeyRegistrar& registrar_;
  Log& log_;
  std::array<HotKeyRow, kHotKeyCount> table_ = DefaultHotKeys();
  std::array<bool, kHotKeyCount> registered_{};
};

}  // namespace zir
