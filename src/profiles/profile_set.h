// The profile-set reset: the reference sets of the program folder (one per performance class and
// frame-building acceleration), the recognition of the user's set among them by the signature of its
// profiles, the note that compares the chosen set with the suggested one, and the replacement itself.
//
// The replacement never leaves the user without profiles: a reference set that is missing or empty is
// refused before anything is touched, the new set is copied aside before the old one goes, and the old set
// is kept in a backup until the new one is in place (put back when a step fails).
#pragma once
#include <string>
#include <vector>

#include "common/filesystem.h"
#include "common/translate.h"

namespace zir {

constexpr int kPerformanceClasses = 5;

// One reference set: its label ("3g": class digit, first letter of cpu/gpu) and its folder.
struct ReferenceSet {
  std::string label;
  std::string folder;
};

// The labels ("2c 2g ") of every set, in the given order, equal to the user's profiles; "пользовательский"
// when none is. A set is equal when it holds as many files and each of its files has the signature of the
// user's file of that name.
std::string RecogniseProfileSet(FileSystem& fs, const std::vector<ReferenceSet>& sets, const std::string& userFolder);

// The set the window's lists choose: class index 0..4 and acceleration index 0 (CPU) or 1 (GPU).
struct SetChoice {
  int classIndex = 2;
  int accel = 1;
  bool operator==(const SetChoice& o) const { return classIndex == o.classIndex && accel == o.accel; }
};
// "3g": the class digit and the first letter of the acceleration entry.
std::string SetLabelOf(const SetChoice& chosen);
// "легче, чем предлагается", "тяжелее, чем предлагается" or "предлагается - автоматически определен" (Russian,
// for the translation).
std::string SuggestionNoteOf(const SetChoice& chosen, const SetChoice& suggested);

enum class ResetOutcome {
  Done,
  NoReference,   // the reference folder is missing or empty: nothing was changed
  StageFailed,   // the new set could not be copied aside: nothing was changed
  SwapFailed,    // a step of the swap failed: the old set was put back
  Stranded,      // the old set could not be put back: it stays in the backup folder
};
struct ResetResult {
  ResetOutcome outcome = ResetOutcome::Done;
  std::string file;    // the file a failed step stopped at
  std::string backup;  // the backup folder (Stranded)
};

// Replaces every file of `userFolder` by the files of `referenceFolder`, through two folders under
// `tempFolder` (the new set and the backup of the old one, both removed afterwards).
ResetResult ReplaceProfileSet(FileSystem& fs, const std::string& referenceFolder, const std::string& userFolder,
                              const std::string& tempFolder);

// The question before the reset, and the message of an outcome other than Done (empty for Done).
std::string ResetQuestionOf(const std::string& label, const Translator& tr);
std::string ResetFailureTextOf(const ResetResult& result, const std::string& referenceFolder, const Translator& tr);

}  // namespace zir
