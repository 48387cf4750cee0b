/*
 * Manages the user's profile folder as a whole against the reference sets. It tells which
 * reference sets the folder matches, labels a chosen set and compares it with the suggested one,
 * replaces the folder's files with a reference set, and turns the outcome into the text the user
 * sees. The replacement works through two folders under the temp folder, a staged copy of the new
 * set and a backup of the old. The user's files are touched only once both exist, and a failed
 * swap is rolled back from the backup.
 */
#include "profiles/profile_set.h"

#include "common/text.h"
#include "profiles/profile_store.h"

namespace zir {

std::string RecogniseProfileSet(FileSystem& fs, const std::vector<ReferenceSet>& sets, const std::string& userFolder) {
  const std::string user = WithSlash(userFolder);
  const std::vector<std::string> current = fs.ListFiles(user);
  std::string result;
  for (const ReferenceSet& set : sets) {
    const std::string ref = WithSlash(set.folder);
    if (!fs.DirExists(ref)) continue;
    const std::vector<std::string> files = fs.ListFiles(ref);
    // A set matches only with the same number of files and an equal ProfileSignature for each of
    // its names in the user folder. Every matching set's label is collected, each followed by a
    // blank.
    if (files.size() != current.size()) continue;
    bool equal = true;
    for (const std::string& name : files) {
      if (ProfileSignature(fs, ref + name) != ProfileSignature(fs, user + name)) {
        equal = false;
        break;
      }
    }
    if (equal) result += set.label + " ";
  }
  return result.empty() ? "пользовательский" : result;
}

std::string SetLabelOf(const SetChoice& chosen) {
  // classIndex counts from 0, so index 0 without acceleration gives "1c" and index 2 with it gives
  // "3g".
  return std::to_string(chosen.classIndex + 1) + (chosen.accel ? "g" : "c");
}

std::string SuggestionNoteOf(const SetChoice& chosen, const SetChoice& suggested) {
  // Ordered by class first and then by accel, false before true: class 1 with accel is heavier
  // than class 1 without, and lighter than class 2 without.
  if (chosen.classIndex < suggested.classIndex ||
      (chosen.classIndex == suggested.classIndex && chosen.accel < suggested.accel))
    return "легче, чем предлагается";
  if (chosen.classIndex > suggested.classIndex ||
      (chosen.classIndex == suggested.classIndex && chosen.accel > suggested.accel))
    return "тяжелее, чем предлагается";
  return "предлагается - автоматически определен";
}

namespace {

// Copies every file of `from` into `to`; `done` gets the names copied. False at the first failure.
bool CopyAll(FileSystem& fs, const std::string& from, const std::vector<std::string>& names, const std::string& to,
             std::vector<std::string>& done, std::string& failed) {
  for (const std::string& name : names) {
    if (!fs.CopyFile(from + name, to + name, false)) {
      failed = name;
      return false;
    }
    // done lists only the files copied before a failure, so the caller knows exactly what to undo.
    done.push_back(name);
  }
  return true;
}

// A fresh, empty folder.
bool FreshDir(FileSystem& fs, const std::string& dir) {
  if (fs.DirExists(dir) && !fs.DeleteTree(dir)) return false;
  return fs.CreateDir(dir);
}

}  // namespace

ResetResult ReplaceProfileSet(FileSystem& fs, const std::string& referenceFolder, const std::string& userFolder,
                              const std::string& tempFolder) {
  ResetResult r;
  const std::string ref = WithSlash(referenceFolder), user = WithSlash(userFolder), temp = WithSlash(tempFolder);
  // An absent or empty reference folder ends here with the user folder untouched.
  const std::vector<std::string> fresh = fs.DirExists(ref) ? fs.ListFiles(ref) : std::vector<std::string>{};
  if (fresh.empty()) {
    r.outcome = ResetOutcome::NoReference;
    return r;
  }
  const std::string staged = temp + "ProfileSet.new\\", backup = temp + "ProfileSet.old\\";
  std::vector<std::string> copied;
  // The new set aside first, and the old one backed up: until both stand, nothing of the user's is touched.
  if (!fs.DirExists(temp)) fs.CreateDir(temp);
  // A partial stage is removed; r.file names the file that failed to copy.
  if (!FreshDir(fs, staged) || !CopyAll(fs, ref, fresh, staged, copied, r.file)) {
    fs.DeleteTree(staged);
    r.outcome = ResetOutcome::StageFailed;
    return r;
  }
  if (!fs.DirExists(user)) fs.CreateDir(user);
  // Listed after the folder is made sure to exist, so the backup and the swap work from the same
  // list.
  const std::vector<std::string> old = fs.ListFiles(user);
  std::vector<std::string> saved;
  if (!FreshDir(fs, backup) || !CopyAll(fs, user, old, backup, saved, r.file)) {
    fs.DeleteTree(staged);
    fs.DeleteTree(backup);
    r.outcome = ResetOutcome::StageFailed;
    return r;
  }
  // The swap: the old files out, the new ones in; a failure puts the old set back from the backup.
  bool ok = true;
  // A failed delete stops at that file; the files deleted before it are restored from the backup
  // below.
  for (const std::string& name : old) {
    if (!fs.DeleteFile(user + name)) {
      r.file = name;
      ok = false;
      break;
    }
  }
  std::vector<std::string> placed;
  if (ok) ok = CopyAll(fs, staged, fresh, user, placed, r.file);
  if (!ok) {
    bool restored = true;
    for (const std::string& name : placed) fs.DeleteFile(user + name);
    // The new files are gone again, so an old file still there was never touched.
    for (const std::string& name : old)
      if (!fs.FileExists(user + name) && !fs.CopyFile(backup + name, user + name, false)) restored = false;
    fs.DeleteTree(staged);
    // Some old file could not be brought back, so the backup is kept and its path returned for the
    // user to recover from.
    if (!restored) {
      r.outcome = ResetOutcome::Stranded;
      r.backup = backup;
      return r;
    }
    // Fully restored, so the backup is no longer needed, and the user sees the same text as for a
    // failed stage.
    fs.DeleteTree(backup);
    r.outcome = ResetOutcome::SwapFailed;
    return r;
  }
  fs.DeleteTree(staged);
  fs.DeleteTree(backup);
  // On success nothing of r is set; it is returned as constructed.
  return r;
}

std::string ResetQuestionOf(const std::string& label, const Translator& tr) {
  return tr.Tr("Текущий набор профилей будет безвозвратно удален.") + "\r\n" +
         tr.Tr("Вместо него будет установлен набор профилей") + " " + label + ".\r\n" + tr.Tr("Продолжить?");
}

std::string ResetFailureTextOf(const ResetResult& result, const std::string& referenceFolder, const Translator& tr) {
  switch (result.outcome) {
    case ResetOutcome::Done:
      return "";
    case ResetOutcome::NoReference:
      return tr.Tr("Набор профилей не найден или пуст:") + " " + referenceFolder + "\r\n" +
             tr.Tr("Текущие профили не изменены.");
    case ResetOutcome::StageFailed:
    // Both outcomes leave the user's profiles as they were, so they share one text naming the
    // failing file.
    case ResetOutcome::SwapFailed:
      return tr.Tr("Не удалось заменить набор профилей:") + " " + result.file + "\r\n" +
             tr.Tr("Текущие профили не изменены.");
    case ResetOutcome::Stranded:
      return tr.Tr("Не удалось заменить набор профилей:") + " " + result.file + "\r\n" +
             tr.Tr("Прежние профили сохранены в папке") + " " + result.backup;
  }
  // Reached only for an outcome value outside the listed cases.
  return "";
}

}  // namespace zir
