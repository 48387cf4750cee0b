#include "fuzz_target.h"
#include "platform/memory_filesystem.h"
#include "profiles/profile_store.h"

namespace zir {

// Holds for any input (a profile, the method file ProfileCfg\ZirFlow2 and ProfileCfgAll\MVAll): a profile
// left as it is or found consistent keeps its bytes, a repaired one is consistent when checked again, a
// deleted one is gone.
ZIR_FUZZ_TARGET(profile_check) {
  const std::vector<std::string> files = fuzz::SplitParts(input, 3);
  MemoryFileSystem fs;
  const std::string program = "C:\\Program Files\\ZIR\\";
  const std::string profile = "C:\\ZIR 3.1\\Profiles\\1280x720@23.976";
  fs.AddFile(profile, files[0]);
  fs.AddFile(program + "ProfileCfg\\ZirFlow2", files[1]);
  fs.AddFile(program + "ProfileCfgAll\\MVAll", files[2]);
  const ProfileFolders folders = ProgramProfileFolders(program, "C:\\ZIR 3.1\\Profiles\\");
  const ProfileCheck first = ValidateProfile(fs, nullptr, folders.profileCfgDir, folders.mvAllPath, profile);
  switch (first) {
    case ProfileCheck::Unchanged:
    case ProfileCheck::LeftAsIs:
      ZIR_FUZZ_CHECK(fs.Content(profile) == files[0]);
      break;
    case ProfileCheck::Repaired:
      ZIR_FUZZ_CHECK(ValidateProfile(fs, nullptr, folders.profileCfgDir, folders.mvAllPath, profile) ==
                     ProfileCheck::Unchanged);
      break;
    case ProfileCheck::Deleted:
      ZIR_FUZZ_CHECK(!fs.FileExists(profile));
      break;
  }
  if (fs.FileExists(profile)) BuildParameterRows(fs, folders, "1280x720@23.976", 1);
}

}  // namespace zir
