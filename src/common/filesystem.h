// The file system as the manager sees it: Windows paths in UTF-8 (backslashes, drive letters), names
// compared without regard to letter case. The Win32 implementation calls the wide API; MemoryFileSystem is
// the in-process fake for unit tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// <windows.h> defines these names as macros; Win32 files include it before this header.
#ifdef DeleteFile
#undef DeleteFile
#endif
#ifdef CopyFile
#undef CopyFile
#endif
#ifdef ReplaceFile
#undef ReplaceFile
#endif

namespace zir {

struct FileStamp {
  int64_t size = -1;         // -1: no such file
  int64_t modified = 0;      // opaque, changes when the file is written
  bool operator==(const FileStamp& o) const { return size == o.size && modified == o.modified; }
  bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual bool DirExists(const std::string& path) = 0;
  virtual bool FileExists(const std::string& path) = 0;
  // Single level: the parent must exist. True when the folder exists afterwards.
  virtual bool CreateDir(const std::string& path) = 0;
  // Whole file as bytes. False when it cannot be opened.
  virtual bool ReadFile(const std::string& path, std::string& bytes) = 0;
  // Create or truncate, then write. Others may read the file meanwhile.
  virtual bool WriteFile(const std::string& path, const std::string& bytes) = 0;
  // Write to a temporary file beside it, then replace: a failure leaves the old content intact.
  virtual bool ReplaceFile(const std::string& path, const std::string& bytes) = 0;
  // Open for writing (creating when missing) with read sharing, seek to the end, write, close.
  virtual bool AppendFile(const std::string& path, const std::string& bytes) = 0;
  virtual bool DeleteFile(const std::string& path) = 0;
  // Folder and everything in it; no confirmation; false when something is left.
  virtual bool DeleteTree(const std::string& path) = 0;
  // Fails when the target exists and failIfExists is set.
  virtual bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) = 0;
  // Names (not paths) of the plain files / sub-folders directly in `dir`, sorted case-insensitively.
  virtual std::vector<std::string> ListFiles(const std::string& dir) = 0;
  virtual std::vector<std::string> ListDirs(const std::string& dir) = 0;
  virtual FileStamp Stamp(const std::string& path) = 0;
  // Moves (at least) whenever a file is created in or removed from the folder; -1 when there is no such
  // folder. Coarse on some file systems: a caller that must not miss a file looks again now and then.
  virtual int64_t FolderStamp(const std::string& dir) = 0;
  // The file carries the read-only attribute: the user asked that it be kept as it is.
  virtual bool IsReadOnly(const std::string& path) = 0;
  // Why the last write or replace failed, as the system words it ("" when it gives no reason).
  virtual std::string LastErrorText() { return ""; }
};

// Path helpers (backslash-separated Windows paths).
std::string JoinPath(const std::string& dir, const std::string& name);  // adds a backslash when needed
std::string WithSlash(const std::string& dir);                           // ensures a trailing backslash
std::string ParentDir(const std::string& path);                          // without trailing backslash
std::string FileNameOf(const std::string& path);
std::string BaseNameOf(const std::string& path);                         // file name without extension
std::string ExtensionOf(const std::string& path);                        // ".ini", or empty

}  // namespace zir
