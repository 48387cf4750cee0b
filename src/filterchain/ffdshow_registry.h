// ffdshow's registry settings: the user's own values are saved at start-up and put back on every orderly
// end; in between the manager switches the remote interface on, stops frame dropping and points frame
// grabs at its temp folder. Also ffdshow's first use and its version.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_version.h"
#include "platform/filesystem.h"
#include "platform/registry.h"

namespace zir {

constexpr uint32_t kDefaultFfdRemoteMsg = 32786;

// The manager's settings for the message number (ZIRMgr.ini).
struct RemoteMessageSettings {
  bool fromRegistry = true;                // `FFDMsgFromReg`
  int64_t ffdRemoteMsg = kDefaultFfdRemoteMsg;  // `ffdRemoteMsg`
};

// The message number both sides use. From the registry: ffdshow's `remoteMessageUser` when its
// `remoteMessageMode` is non-zero, else the registered number. Otherwise the manager's own choice is
// written to `remoteMessageMode` (0: the registered number; 1: `ffdRemoteMsg`). `baseKey` is ffdshow's
// key under HKEY_CURRENT_USER, "Software\GNU\ffdshow\".
uint32_t AgreeRemoteMessage(Registry& reg, const std::string& baseKey, const RemoteMessageSettings& s,
                            uint32_t registered);


constexpr const char kFfdshowMachineKey[] = "SOFTWARE\\GNU\\ffdshow\\";
constexpr const char kFfdshowRawKey[] = "Software\\GNU\\ffdshow_raw\\default\\";

// "32" counts as the empty suffix (the 32-bit ffdshow, the only flavour set up).
std::string FfdshowSuffix(const std::string& suffix);
std::string FfdshowDecoderKey(const std::string& suffix);  // Software\GNU\ffdshow<S>\default\  (HKCU)
std::string FfdshowBaseKey(const std::string& suffix);     // Software\GNU\ffdshow<S>\  (HKCU)

// One saved value: absent, or the value with the type it was found with.
struct SavedRegValue {
  bool present = false;
  RegValue value;
};

// The saved values of one ffdshow settings key (`ffdSaveRegInfo`).
struct FfdSaveRegInfo {
  SavedRegValue dropOnDelay;            // `dropOnDelay`
  SavedRegValue isAvisynth;             // `isAvisynth`
  SavedRegValue avisynthScript;         // `AvisynthScript`
  SavedRegValue grabPath;               // `grabPath`
  SavedRegValue avisynthScriptMultiSz;  // `avisynthScriptMULTI_SZ`
  bool saved = false;                   // read at start-up; nothing is restored otherwise
};

FfdSaveRegInfo ReadFfdSaveRegInfo(Registry& reg, const std::string& key);
// A saved script holding the manager's own wrapper is not the user's: it and its multi-line form are
// emptied, and an empty script means AviSynth off.
void SanitiseFfdSaveRegInfo(FfdSaveRegInfo& info);
// Puts every value back with its own type; a value that was absent is removed again.
void RestoreFfdSaveRegInfo(Registry& reg, const std::string& key, const FfdSaveRegInfo& info);

struct FfdshowConfig {
  std::string settingsRoot;            // with trailing backslash
  int forceRawInDecoder = 1;           // `forceRAWinDecoder` (cascaded)
  RemoteMessageSettings message;       // `FFDMsgFromReg`, `ffdRemoteMsg`
  uint32_t registeredMessage = 0;      // the number registered for "ffdshow_remote_message"
};

class FfdshowRegistry {
 public:
  explicit FfdshowRegistry(Registry& reg) : reg_(reg) {}
  // Reads the decoder's and the raw-video filter's keys (only for the 32-bit flavour).
  void Save(const std::string& suffix);
  // Writes both saved instances back; keys that do not exist are skipped.
  void Restore();
  // Writes the manager's values into the existing keys and returns the agreed message number, or nothing
  // when ffdshow's base key does not exist (the number then stays as it was).
  std::optional<uint32_t> Configure(const std::string& suffix, const FfdshowConfig& config);

  const FfdSaveRegInfo& Decoder() const { return decoder_; }
  const FfdSaveRegInfo& Raw() const { return raw_; }

 private:
  Registry& reg_;
  FfdSaveRegInfo decoder_, raw_;
};

// ffdshow's installation folder (`pth` of the machine key); "" when not installed there.
std::string FfdshowFolder(Registry& reg);
// Starts ffdshow's own configuration with the command line, gives it about a second and ends it.
class FfdshowConfiguration {
 public:
  virtual ~FfdshowConfiguration() = default;
  virtual void Run(const std::string& commandLine) = 0;
};

// The first-use check: when ffdshow is installed and the user has no settings key yet, ffdshow's own
// configuration is started so that it writes its defaults. Always true.
bool EnsureFfdshowDefaults(Registry& reg, FileSystem& fs, FfdshowConfiguration& configuration);
// "1.2.0.0" -> "1.2": the four numbers, at most two trailing ".0" groups dropped; "" for no numbers.
std::string FormatFfdshowVersion(const std::vector<int>& numbers);
// The version of the installed ffdshow.ax, "" when ffdshow or its version resource is missing.
std::string FfdshowVersionText(Registry& reg, FileVersionReader& versions);

}  // namespace zir
