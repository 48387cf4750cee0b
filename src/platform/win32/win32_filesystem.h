/*
 * Declares the FileSystem that works on the real disk through Win32 and keeps one text for the
 * last recorded failure.
 */
#pragma once
#include <windows.h>

#include "platform/filesystem.h"

namespace zir {

class Win32FileSystem : public FileSystem {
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
  // Gives a file's size and last-write time; a missing path or a directory gives the default
  // FileStamp.
  FileStamp Stamp(const std::string& path) override;
  int64_t FolderStamp(const std::string& dir) override;
  bool IsReadOnly(const std::string& path) override;
  // The text of the last failure recorded by ReplaceFile. Other failed calls leave it unchanged,
  // and it is empty until the first such failure.
  std::string LastErrorText() override { return lastError_; }

 private:
  bool Failed();  // keeps the system's reason for LastErrorText; false
  std::string lastError_;
};

}  // namespace zir
