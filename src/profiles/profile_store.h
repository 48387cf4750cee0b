// The profile store: one INI file per profile in the data folder's Profiles\, named W x H @ F
// (1280x720@23.976), section [main], kept consistent with the declarations of its method.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "profiles/profile_windows.h"
#include "profiles/declarations.h"
#include "platform/filesystem.h"

namespace zir {

class Log;
class Translator;

// Where the store finds its files. The program folder holds ProfileCfg\, ProfileCfgAll\MVAll and the
// shipped set in Resources\Profiles\ (seed of an empty folder); the data folder holds the profiles.
struct ProfileFolders {
  std::string profileCfgDir;   // <program>ProfileCfg\ : one method file per interpolation method
  std::string mvAllPath;       // <program>ProfileCfgAll\MVAll : declarations common to all methods
  std::string profilesDir;     // <settings root>Profiles\ : the user's profiles
  std::string seedDir;         // <program>Resources\Profiles\ : copied into an empty profile folder
};
ProfileFolders ProgramProfileFolders(const std::string& programDir, const std::string& profilesDir);

// W, H and F read back out of a profile name: the text before the first "x", the text up to the first "@",
// the trimmed rest; each a lenient decimal (0 when it does not convert).
struct ProfileNameParts {
  double width = 0, height = 0, rate = 0;
};
ProfileNameParts ParseProfileName(const std::string& name);
std::string MakeProfileName(const std::string& width, const std::string& height, const std::string& rate);
// The new name of a file named the old way (1280X720X25 -> 1280x720@25); empty when the name stays.
std::string MigratedProfileName(const std::string& name);
// The method file named by an ExMethod value: the text before the first "_" (abc_2 -> abc).
std::string MethodNameOf(const std::string& exMethod);

// The plain files of the profile folder in enumeration order (sub-folders are not profiles).
std::vector<std::string> ListProfiles(FileSystem& fs, const std::string& profilesDir);
// A key of section [main] of a profile; `def` when the file or the key is missing.
std::string ReadProfileKey(FileSystem& fs, const std::string& profilesDir, const std::string& name,
                           const std::string& key, const std::string& def);
// ExMethod ExMulti ExAlgo ExPel ExBlockSize ExSadml ExBlend ExDwnResize ExConvertFps ExRecalc TypeDist
// Badsad joined by single blanks (an absent key leaves its place empty); empty when the file is missing.
std::string ProfileSignature(FileSystem& fs, const std::string& profilePath);

enum class ProfileCheck {
  Unchanged,      // consistent with its declarations
  Repaired,       // keys removed or set to their defaults, file rewritten
  Deleted,        // its method file does not exist
  LeftAsIs,       // not checked: no method named, damaged declarations or profile, or a failed write
};

// Checks profiles against their declarations. Declarations are loaded once per method file and reused
// for every profile of the same method, so checking a whole folder costs one read per declaration file.
// A validator therefore sees the declaration files as they were when it first needed them: use one per
// scan.
class ProfileValidator {
 public:
  // `log` and `tr` may be null: no log lines, or the texts untranslated.
  ProfileValidator(FileSystem& fs, Log* log, std::string profileCfgDir, std::string mvAllPath,
                   const Translator* tr = nullptr);
  ~ProfileValidator();
  ProfileCheck Validate(const std::string& profilePath);

 private:
  struct Declarations;
  Declarations& MethodDeclarations(const std::string& methodName);
  bool CommonText(std::string& bytes);
  void Note(const char* text, const std::string& path);

  FileSystem& fs_;
  Log* log_;
  const Translator* tr_;
  std::string profileCfgDir_;
  std::string mvAllPath_;
  bool methodFolderChecked_ = false;
  bool methodFolderExists_ = false;
  bool commonLoaded_ = false;
  bool commonUsable_ = false;
  std::string commonText_;
  std::map<std::string, std::unique_ptr<Declarations>> methods_;  // by lower-case method name
};

// One profile, declarations read afresh (after the profile window saves).
ProfileCheck ValidateProfile(FileSystem& fs, Log* log, const std::string& profileCfgDir,
                             const std::string& mvAllPath, const std::string& profilePath,
                             const Translator* tr = nullptr);

struct ProfileFolderResult {
  std::vector<std::string> profiles;  // the folder's profiles afterwards, in enumeration order
  int renamed = 0;
  int repaired = 0;
  int deleted = 0;
  int leftAsIs = 0;
  int seeded = 0;
};

// Start-up's profile scan (also after a profile-set reset): renames old-style names, checks every profile,
// and fills a folder left without any profile from the shipped set (never overwriting a file). The caller
// has made sure folders.profilesDir exists.
ProfileFolderResult PrepareProfileFolder(FileSystem& fs, Log& log, const ProfileFolders& folders,
                                         const Translator* tr = nullptr);
// The same with the program's layout: MVAll and the shipped set are found beside `profileCfgDir`
// (<program>ProfileCfg\ -> <program>ProfileCfgAll\MVAll and <program>Resources\Profiles\).
ProfileFolderResult PrepareProfileFolder(FileSystem& fs, Log& log, const std::string& profileCfgDir,
                                         const std::string& profilesDir, const Translator* tr = nullptr);

// The profile folder port as start-up uses it: the scan above.
class ProfileFolderScan : public ProfileFolder {
 public:
  ProfileFolderScan(FileSystem& fs, Log& log, const Translator& tr) : fs_(fs), log_(log), tr_(tr) {}
  void Prepare(const std::string& profileCfgDir, const std::string& profilesDir) override {
    PrepareProfileFolder(fs_, log_, profileCfgDir, profilesDir, &tr_);
  }

 private:
  FileSystem& fs_;
  Log& log_;
  const Translator& tr_;
};

// The rows the profile windows show for one profile: the header lines of every method file (the method
// choices), a separator row "---", then the lines of the profile's method file and of MVAll. States come
// from the profile: "default" on the value it holds, "true"/"false" on a switch.
std::vector<MenuItm> BuildParameterRows(FileSystem& fs, const ProfileFolders& folders,
                                        const std::string& profileName, int defInterface);

}  // namespace zir
