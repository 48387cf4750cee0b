// What the player link needs from the window system: the top-level windows in z-order with their class,
// owner process and size, registered message numbers, and requests to other processes' windows that
// give up after a time-out instead of waiting for a hung player forever.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zir {

using WindowId = uint64_t;  // a window handle; 0 is none

struct WindowInfo {
  bool exists = false;
  uint32_t pid = 0;
  std::string className;
  int width = 0;
  int height = 0;
  bool visible = false;
  uint32_t style = 0;  // the window-information record's style bits, kept with the video window
};

class RemotePort {
 public:
  virtual ~RemotePort() = default;
  // All top-level windows, topmost first.
  virtual std::vector<WindowId> TopLevelWindows() = 0;
  virtual std::string ClassName(WindowId w) = 0;  // "" when the window is gone
  // Whether the window still exists: the cheaper question once its class is known (one round trip to
  // another process's window where the class name takes two).
  virtual bool Exists(WindowId w) = 0;
  virtual WindowInfo Describe(WindowId w) = 0;
  virtual uint32_t RegisterMessage(const std::string& name) = 0;
  // A message to a window of another process. False when the window is gone or gave no answer in time.
  virtual bool Send(WindowId w, uint32_t msg, uint64_t wParam, int64_t lParam, int64_t& result) = 0;
  // WM_COPYDATA with wParam = the manager's main window; `bytes` become lpData and cbData.
  virtual bool SendCopyData(WindowId w, uint64_t record, const std::string& bytes, int64_t& result) = 0;
  // The manager's main window, which receives ffdshow's WM_COPYDATA answers.
  virtual WindowId OwnWindow() = 0;
};

// What the player link needs to know about processes.
struct ProcessEntry {
  uint32_t pid = 0;
  std::string exeName;  // the file name as the process list gives it
};

// The device names behind the drive letters.
class DriveDevices {
 public:
  virtual ~DriveDevices() = default;
  // The device name behind a drive ("c:" -> "\Device\HarddiskVolume1"); "" when the drive is not mapped.
  virtual std::string DriveDevice(const std::string& drive) = 0;
};

class ProcessPort : public DriveDevices {
 public:
  virtual std::vector<ProcessEntry> Snapshot() = 0;
  // The image path in device form ("\Device\HarddiskVolume1\..."); "" when the process cannot be opened.
  virtual std::string ImageDevicePath(uint32_t pid) = 0;
  // The image path with a drive letter as the system gives it directly; "" when unknown. Used when no
  // drive maps the device form.
  virtual std::string ImageDosPath(uint32_t pid) = 0;
  // Up to `count` bytes from the start of a file; false when it cannot be read.
  virtual bool ReadFileHead(const std::string& path, size_t count, std::string& bytes) = 0;
  // 1 normal, 2 above normal, 3 high. False when the process cannot be opened or changed.
  virtual bool SetPriorityClass(uint32_t pid, int level) = 0;
};

}  // namespace zir
