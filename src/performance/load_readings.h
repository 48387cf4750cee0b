// What the sampler reads of the system each second: the processor's per-thread usage (the one reading the
// hardware detection keeps), the player's memory and this process's free address space. The Win32
// readings live in win32/; the fake beside them lets the rules run in tests.
#pragma once
#include <cstdint>
#include <vector>

namespace zir {

// Shares of one hardware thread's time since the previous reading, in percent.
struct ThreadUsage {
  double idle = 100, kernel = 0, user = 0, dpc = 0, interrupt = 0;
};

// The processor-usage reading of the hardware detection (five percentages per thread: idle, kernel, user,
// DPC, interrupt, each of the time since the previous reading) as the sampler takes it; empty stays empty.
std::vector<ThreadUsage> ThreadUsagesOf(const std::vector<float>& fivePerThread);

class LoadReadings {
 public:
  virtual ~LoadReadings() = default;
  // One entry per hardware thread the system reports now (the count can change: hot-plug); empty when
  // the reading failed.
  virtual std::vector<ThreadUsage> ProcessorUsage() = 0;
  // Private bytes of the process in MB; false when it cannot be read (gone, no access, no PSAPI).
  virtual bool ProcessMemoryMb(uint32_t processId, double& mb) = 0;
  // This process's free virtual address space in MB.
  virtual double AvailableAddressSpaceMb() = 0;
};

class FakeLoadReadings : public LoadReadings {
 public:
  std::vector<ThreadUsage> ProcessorUsage() override { return threads; }
  bool ProcessMemoryMb(uint32_t, double& mb) override {
    mb = memoryMb;
    return memoryReadable;
  }
  double AvailableAddressSpaceMb() override { return availableMb; }

  std::vector<ThreadUsage> threads = std::vector<ThreadUsage>(2);
  bool memoryReadable = true;
  double memoryMb = 300;
  double availableMb = 1700;
};

}  // namespace zir
