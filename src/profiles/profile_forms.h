// The rules behind the profile windows: the add and delete checks, the edit of one profile file (kept
// whole until the user saves, then replaced in one step), the rows of the setup window grouped into one
// control per parameter, and the setup window's place beside the performance window.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/declaration_line.h"
#include "platform/filesystem.h"

namespace zir {

// ---- Adding and deleting ------------------------------------------------------------------------------

struct NewProfileCheck {
  std::string message;  // the Russian text the user is shown; empty when the entry is accepted
  std::string name;     // 1280x720@23.976 when accepted
};
// The add dialog's fields as typed. Width and height are whole numbers, the rate a decimal with "." or
// ",". Text that is not a number at all is refused with the field's range message rather than read as 0,
// so a typing slip never turns into a profile named after a different size.
NewProfileCheck CheckNewProfile(const std::string& width, const std::string& height, const std::string& rate);
// The add dialog's check against the folder: the name is not taken yet (the file system's names are
// compared without regard to case).
bool ProfileNameTaken(const std::vector<std::string>& existing, const std::string& name);

// "" when the selection may be deleted; the Russian refusal otherwise.
std::string CheckDeletion(size_t selected, size_t total);
// "Профиль(и) <a> <b> успешно удален(ы)!" with the texts as the caller translated them.
std::string DeletedReport(const std::string& profilesText, const std::vector<std::string>& names,
                          const std::string& deletedText);

// ---- The custom edge light ----------------------------------------------------------------------------

// The custom light window's entry: four whole numbers 0..100000 joined by ":" (blanks around them are
// dropped), as the scripts take a light type such as 8:8:300:1; nothing when the entry is not of that form.
std::optional<std::string> CustomLightTypeOf(const std::string& text);

// ---- One profile open in a window ----------------------------------------------------------------------

enum class ProfileSave {
  Saved,          // the file was replaced with the new values
  Unchanged,      // the values were those already stored: nothing written
  ChangedOnDisk,  // someone else changed or removed the file since it was opened: nothing written
  WriteFailed,    // the replace failed: the stored file is as it was
};

// The profile as it was when the window opened. Saving writes the values into that text and replaces the
// file in one step (temporary file, then rename), so a failed or cancelled save never leaves half a
// profile; a file changed meanwhile is not overwritten.
class ProfileEdit {
 public:
  ProfileEdit(FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
  // False when the file cannot be read.
  bool Open();
  const std::string& Path() const { return path_; }
  const std::string& Stored() const { return stored_; }
  // The stored value of a key of [main], tag included; nullopt when absent.
  std::optional<std::string> Value(const std::string& key) const;
  // The file on disk is no longer the one opened.
  bool ChangedOnDisk() const;
  // `values` are key, value pairs of [main]. `methodOrMultiChanged` tells whether ExMethod or ExMulti got
  // another value (the playback is then set up again).
  ProfileSave Save(const std::vector<std::pair<std::string, std::string>>& values, bool& methodOrMultiChanged);
  // After the caller repaired the saved file against its declarations: the window goes on from it.
  void Reload() { Open(); }

 private:
  FileSystem& fs_;
  std::string path_;
  std::string stored_;
  bool opened_ = false;
};

// ---- The setup window's controls ----------------------------------------------------------------------

// One control of the setup window: the method choice, a list or a switch.
struct SetupControl {
  enum Kind { Method, List, Switch } kind = List;
  std::string key;       // parameter key, "#" tags removed ("ExMethod" for the method choice)
  std::string caption;
  std::string hint;      // the "//" comment of the parameter line
  std::vector<std::pair<std::string, std::string>> values;  // stored value, shown caption
  std::vector<std::string> hints;                           // one per value
  int selected = -1;     // the value in force; -1 when the profile holds none of them
  bool checked = false;  // a switch's state
};
// The rows of BuildParameterRows as controls, the hidden rows left out. A list with no value marked takes
// `globals` (the settings files' value of the same key) when one matches, so a global value is visible;
// otherwise its first value.
std::vector<SetupControl> GroupSetupControls(const std::vector<MenuItm>& rows,
                                             const std::vector<std::pair<std::string, std::string>>& globals);
// The values a save writes: a list its chosen value, a switch 1 or 0.
std::vector<std::pair<std::string, std::string>> SetupValues(const std::vector<SetupControl>& controls);

// ---- Window places -----------------------------------------------------------------------------------

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// The performance window's place when it is to dock to the setup window: it comes within `snap` pixels of
// the setup window's right or left edge and the two overlap vertically. It is then put flush against that
// edge, top edges aligned. nullopt when the two are apart.
std::optional<Box> DockedPlace(const Box& setup, const Box& performance, int snap);

// The setup window's stored place: F2Left, F2Top, F2Height and its distances from the work area's edges.
struct StoredPlace {
  int left = 0, top = 0, height = 0;
  int fromLeft = 0, fromRight = 0, fromTop = 0, fromBottom = 0;
  bool known = false;
};
StoredPlace PlaceToStore(const Box& window, const Box& workArea);
// Where the window goes in `workArea` of `width` x `minHeight` at least: the stored left and top when the
// window then lies inside the area, else the stored distances from the nearer edges (a display that
// became smaller keeps the window on screen); centred when nothing is stored.
Box PlaceFromStored(const StoredPlace& stored, int width, int minHeight, const Box& workArea);

}  // namespace zir
