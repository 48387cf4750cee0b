/*
 * Reads processor snapshots through the ntdll query, which is resolved once by name, and wraps
 * zirassist.dll. Load runs only once and resolves four exports, and each public call returns
 * nothing when the library or its export is missing, leaving the reason for Missing. QuickTestGpu
 * and QueryDevices run inside an X87Masked scope, which restores the caller's control word when
 * the scope ends.
 */
#include "performance/win32/win32_hardware.h"

#include <float.h>

#include <vector>

#include "common/codepage.h"
#include "platform/win32/win32_text.h"

namespace zir {

namespace {
constexpr ULONG kProcessorPerformanceClass = 8;
constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
using QuerySystemInformation = LONG(__stdcall*)(ULONG, void*, ULONG, ULONG*);

// The OpenCL drivers behind the GPU calls may raise floating-point exceptions the manager does not
// expect: all are masked at extended precision for the call, and the manager's own state restored.
class X87Masked {
 public:
  X87Masked() : saved_(Read()) { Write(0x133F); }
  ~X87Masked() { Write(saved_); }

 private:
  static unsigned short Read() {
    unsigned short cw = 0;
#if defined(__i386__) || defined(__x86_64__)
    __asm__ __volatile__("fnstcw %0" : "=m"(cw));
#endif
    return cw;
  }
  static void Write(unsigned short cw) {
#if defined(__i386__) || defined(__x86_64__)
    // fclex clears pending exception flags before the word is loaded, so flags raised while masked
    // are not left behind for the restored word; off x86 both helpers do nothing and Read yields
    // 0.
    __asm__ __volatile__("fclex\n\tfldcw %0" : : "m"(cw));
#else
    (void)cw;
#endif
  }
  unsigned short saved_;
};
}  // namespace

// The count is kept to its low byte, so it lies in 0..255.
int Win32SystemProbe::ProcessorCount() {
  SYSTEM_INFO si{};
  GetSystemInfo(&si);
  return static_cast<int>(si.dwNumberOfProcessors & 0xFF);
}

bool Win32SystemProbe::ProcessorTimesNow(std::vector<ProcessorTimes>& out) {
  static const auto query = reinterpret_cast<QuerySystemInformation>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "ZwQuerySystemInformation")));
  if (!query) return false;
  std::vector<uint8_t> buffer(8192);
  for (;;) {
    ULONG returned = 0;
    const LONG status = query(kProcessorPerformanceClass, buffer.data(), static_cast<ULONG>(buffer.size()), &returned);
    // On a length mismatch the buffer grows by 4096 bytes from 8192 (12288, 16384, ...). Once it
    // reaches 1 MiB, a mismatch falls through to the non-zero check and the call fails.
    if (status == kInfoLengthMismatch && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() + 4096);
      continue;
    }
    if (status != 0) return false;
    // One record per processor: the system fills as many as there are.
    const size_t used = returned != 0 && returned <= buffer.size() ? returned : 48u * static_cast<size_t>(ProcessorCount());
    out = ParseProcessorTimes(buffer.data(), std::min(used, buffer.size()));
    return !out.empty();
  }
}

uint32_t Win32SystemProbe::TickCount() { return GetTickCount(); }

ZirAssistLibrary::~ZirAssistLibrary() {
  if (dll_) FreeLibrary(dll_);
}

bool ZirAssistLibrary::Load() {
  // Only the first call tries to load, so a failed load is not retried and loadError_ keeps its
  // first message.
  if (tried_) return dll_ != nullptr;
  tried_ = true;
  const std::string path = folder_ + "zirassist.dll";
  dll_ = LoadLibraryW(Wide(path).c_str());
  if (!dll_) {
    loadError_ = path + " could not be loaded (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  auto get = [this](const char* name) { return reinterpret_cast<void*>(GetProcAddress(dll_, name)); };
  quickTest_ = reinterpret_cast<int(__stdcall*)()>(get("zirQuickTest"));
  quickTestGpu_ = reinterpret_cast<int(__stdcall*)(int)>(get("zirQuickTestGPU"));
  queryDevices_ = reinterpret_cast<int(__stdcall*)()>(get("openCLQueryDevice"));
  deviceName_ = reinterpret_cast<int(__stdcall*)(int, char*, int)>(get("oclGetDeviceName"));
  return true;
}

// Nothing, after noting what is missing: the library itself, or the function `name` in it.
std::optional<int> ZirAssistLibrary::Unavailable(const char* name) {
  // Each failing call overwrites missing_, so Missing reports the latest one; a failed load
  // reports its error, not the function name.
  missing_ = dll_ ? folder_ + "zirassist.dll has no function " + name : loadError_;
  return std::nullopt;
}

std::optional<int> ZirAssistLibrary::QuickTest() {
  if (!Load() || !quickTest_) return Unavailable("zirQuickTest");
  return quickTest_();
}

std::optional<int> ZirAssistLibrary::QuickTestGpu(int deviceId) {
  if (!Load() || !quickTestGpu_) return Unavailable("zirQuickTestGPU");
  X87Masked masked;
  return quickTestGpu_(deviceId);
}

std::optional<int> ZirAssistLibrary::QueryDevices() {
  if (!Load() || !queryDevices_) return Unavailable("openCLQueryDevice");
  X87Masked masked;
  return queryDevices_();
}

std::optional<int> ZirAssistLibrary::DeviceName(int index, std::string& name) {
  name.clear();
  if (!Load() || !deviceName_) return Unavailable("oclGetDeviceName");
  // The byte after the 100 passed is forced to zero so the text always ends; it is cut to 64 bytes
  // before its ANSI-to-UTF-8 conversion.
  char buffer[101] = {};
  const int id = deviceName_(index, buffer, 100);
  buffer[100] = '\0';
  std::string ansi(buffer);
  if (ansi.size() > 64) ansi.resize(64);
  name = AnsiToUtf8(ansi);
  return id;
}

}  // namespace zir
