/*
 * Windows host for StartupHost. The methods of the base interface, plus ExePath, are served by the
 * Win32 API, and the only state is the single-instance mutex.
 */
#pragma once
#include <windows.h>

#include "sequences/startup.h"

namespace zir {

class Win32StartupHost : public StartupHost {
 public:
  ~Win32StartupHost() override;
  bool AcquireSingleInstance() override;
  std::string ProgramFolder() override;
  std::string ExeBaseName() override;
  std::vector<int> FileVersion() override;
  std::string ExeDateText() override;
  std::string ProgramFilesFolder() override;
  Folder AppDataBase(bool roaming) override;
  Folder DocumentsFolder() override;
  void SetCurrentFolder(const std::string& path) override;
  void OpenInNotepad(const std::string& path) override;
  void OpenUrl(const std::string& url) override;
  void SetHighPriority() override;
  int ScreenPixelsPerInch() override;
  std::vector<std::string> Arguments() override;

  static std::string ExePath();

 private:
  // Null until AcquireSingleInstance succeeds; the handle is then held until destruction.
  HANDLE mutex_ = nullptr;
};

}  // namespace zir
