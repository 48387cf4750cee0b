// The player link's Win32 adapters: windows and messages of other processes, process snapshots, image
// paths and priorities.
#pragma once
#include <windows.h>

#include "playerlink/remote_port.h"

namespace zir {

class Win32RemotePort : public RemotePort {
 public:
  // A request that waits longer than this counts as unanswered.
  static constexpr UINT kTimeoutMs = 3000;
  void SetOwnWindow(HWND w) { own_ = w; }
  std::vector<WindowId> TopLevelWindows() override;
  std::string ClassName(WindowId w) override;
  bool Exists(WindowId w) override;
  WindowInfo Describe(WindowId w) override;
  uint32_t RegisterMessage(const std::string& name) override;
  bool Send(WindowId w, uint32_t msg, uint64_t wParam, int64_t lParam, int64_t& result) override;
  bool SendCopyData(WindowId w, uint64_t record, const std::string& bytes, int64_t& result) override;
  WindowId OwnWindow() override;

 private:
  HWND own_ = nullptr;
};

class Win32ProcessPort : public ProcessPort {
 public:
  Win32ProcessPort();
  ~Win32ProcessPort() override;
  std::vector<ProcessEntry> Snapshot() override;
  std::string ImageDevicePath(uint32_t pid) override;
  std::string ImageDosPath(uint32_t pid) override;
  std::string DriveDevice(const std::string& drive) override;
  bool ReadFileHead(const std::string& path, size_t count, std::string& bytes) override;
  bool SetPriorityClass(uint32_t pid, int level) override;

 private:
  HMODULE psapi_ = nullptr;  // loaded at run time: image names in device form
  using ImageFileNameFn = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD);
  ImageFileNameFn imageFileName_ = nullptr;
};

}  // namespace zir
