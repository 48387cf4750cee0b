// In-memory file system for unit tests: Windows-like paths, names compared without regard to case.
#pragma once
#include <map>
#include <set>
#include <string>

#include "platform/filesystem.h"

namespace zir {

class MemoryFileSystem : public FileSystem {
 public:
  bool DirExists(const std::string& path) override;
  bool FileExists(const std::string& path) override;
  bool CreateDir(const std::string& path) override;
  bool ReadFile(const std::string& path, std::string& bytes) override;
  bool WriteFile(const std::string& path, const std::string& bytes) override;
  bool ReplaceFile(const std::string& path, const std::string& bytes) override;
  bool AppendFile(const std::string& path, const std::string& bytes) override;
  bool DeleteFile(const std::string& path) override;
  bool DeleteTree(const std::string& path) override;
  bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) override;
  std::vector<std::string> ListFiles(const std::string& dir) override;
  std::vector<std::string> ListDirs(const std::string& dir) override;
  FileStamp Stamp(const std::string& path) override;
  int64_t FolderStamp(const std::string& dir) override;
  bool IsReadOnly(const std::string& path) override;
  std::string LastErrorText() override { return lastError_; }

  // Test conveniences: create parents as needed; mark paths that refuse writes or deletion.
  void AddFile(const std::string& path, const std::string& bytes);
  void AddDir(const std::string& path);
  void SetReadOnly(const std::string& path, bool ro = true);   // a file or a folder (refuses new files)
  std::string Content(const std::string& path);                // empty when missing

 private:
  static std::string Key(const std::string& path);  // normalised: lower case, no trailing backslash
  bool Writable(const std::string& key);
  void Touch(const std::string& path);  // a file in the folder of `path` came, changed or went
  struct Entry { std::string name; std::string bytes; int64_t version = 0; };
  std::map<std::string, Entry> files_;
  std::map<std::string, std::string> dirs_;  // key -> display path
  std::map<std::string, int64_t> folderStamps_;  // key -> the counter at the last change of a file in it
  std::set<std::string> readOnly_;
  std::string lastError_;
  int64_t counter_ = 0;
};

}  // namespace zir
