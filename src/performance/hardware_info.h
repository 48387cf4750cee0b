// Hardware detection at start-up: the processor and its threads, the video adapters, and the reference
// profile set that suits the machine's class.
#pragma once
#include <string>

namespace zir {

class HardwareInfo {
 public:
  virtual ~HardwareInfo() = default;
  virtual void DetectCpu() = 0;
  virtual void DetectAdapters() = 0;
  // The sub-folder of Resources\Profiles whose set suits this machine, e.g. "Ref 3\cpu\"; empty: the
  // folder itself.
  virtual std::string ProfileSetSubfolder() = 0;
  // Hardware threads as the system reports them at start-up (the load graphs fold them into groups).
  virtual int ThreadCount() = 0;
};

// The stand-in: nothing detected, the shipped profile set as it is.
class NullHardwareInfo : public HardwareInfo {
 public:
  void DetectCpu() override {}
  void DetectAdapters() override {}
  std::string ProfileSetSubfolder() override { return ""; }
  int ThreadCount() override { return 1; }
};

}  // namespace zir
