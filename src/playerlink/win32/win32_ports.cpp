/*
 * Adapts the player link's remote and process ports to Win32. Window handles travel as integer
 * WindowIds, and requests to other windows go through SendMessageTimeoutW with kTimeoutMs. Process
 * questions use a Toolhelp snapshot, image names from psapi.dll loaded at run time or
 * QueryFullProcessImageNameW, DOS device lookups, raw file reads and priority classes. Each call
 * opens and closes its own handles.
 */
#include "playerlink/win32/win32_ports.h"

#include <tlhelp32.h>

#include "platform/win32/win32_text.h"

namespace zir {

namespace {

// WindowId and HWND round-trip through uintptr_t, so a handle kept as an id comes back unchanged.
HWND H(WindowId w) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(w)); }
WindowId Id(HWND h) { return static_cast<WindowId>(reinterpret_cast<uintptr_t>(h)); }

BOOL CALLBACK Collect(HWND h, LPARAM l) {
  reinterpret_cast<std::vector<WindowId>*>(l)->push_back(Id(h));
  return TRUE;
}

std::string ClassOf(HWND h) {
  wchar_t buf[256];
  // GetClassNameW returns the length without the terminator, or 0 on failure, which gives an empty
  // name.
  const int n = GetClassNameW(h, buf, 256);
  return n > 0 ? Narrow(std::wstring(buf, static_cast<size_t>(n))) : std::string();
}

}  // namespace

std::vector<WindowId> Win32RemotePort::TopLevelWindows() {
  std::vector<WindowId> out;
  EnumWindows(&Collect, reinterpret_cast<LPARAM>(&out));
  return out;
}

// No IsWindow first: GetClassName fails for a window that is gone, and each question about another
// process's window is a round trip (this runs for every window on every tick).
std::string Win32RemotePort::ClassName(WindowId w) { return ClassOf(H(w)); }

bool Win32RemotePort::Exists(WindowId w) { return IsWindow(H(w)) != 0; }

WindowInfo Win32RemotePort::Describe(WindowId w) {
  WindowInfo info;
  HWND h = H(w);
  WINDOWINFO wi{};
  wi.cbSize = sizeof wi;
  // A window that is gone or cannot be queried yields the default WindowInfo; exists is left
  // unset.
  if (!IsWindow(h) || !GetWindowInfo(h, &wi)) return info;
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  info.exists = true;
  info.pid = pid;
  info.className = ClassOf(h);
  // Outer frame size, e.g. rcWindow left 100 and right 740 give width 640.
  info.width = wi.rcWindow.right - wi.rcWindow.left;
  info.height = wi.rcWindow.bottom - wi.rcWindow.top;
  info.visible = IsWindowVisible(h) != 0;
  info.style = wi.dwStyle;
  return info;
}

uint32_t Win32RemotePort::RegisterMessage(const std::string& name) {
  // The same name gives the same number in every process, which lets both sides agree on it; 0
  // means failure.
  return RegisterWindowMessageW(Wide(name).c_str());
}

bool Win32RemotePort::Send(WindowId w, uint32_t msg, uint64_t wParam, int64_t lParam, int64_t& result) {
  // SMTO_ABORTIFHUNG returns at once for a window the system already sees as hung, instead of
  // waiting the full kTimeoutMs.
  DWORD_PTR r = 0;
  // SMTO_NORMAL keeps this thread taking sent messages while it waits: ffdshow's WM_COPYDATA answers
  // arrive during the request.
  const LRESULT ok = SendMessageTimeoutW(H(w), msg, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam),
                                         SMTO_NORMAL | SMTO_ABORTIFHUNG, kTimeoutMs, &r);
  // Read through LONG_PTR so a negative reply keeps its sign: -1 stays -1, not a large unsigned
  // value.
  result = static_cast<int64_t>(static_cast<LONG_PTR>(r));
  return ok != 0;
}

bool Win32RemotePort::SendCopyData(WindowId w, uint64_t record, const std::string& bytes, int64_t& result) {
  std::string copy = bytes;  // the receiver gets its own copy anyway; ours must be writable for the API
  COPYDATASTRUCT cds{};
  cds.dwData = static_cast<ULONG_PTR>(record);
  cds.cbData = static_cast<DWORD>(copy.size());
  // An empty record goes as a null pointer with cbData 0.
  cds.lpData = copy.empty() ? nullptr : &copy[0];
  // wParam names our own window as the sender; cds on this stack frame is enough because Send
  // waits for the receiver.
  return Send(w, WM_COPYDATA, OwnWindow(), static_cast<int64_t>(reinterpret_cast<LPARAM>(&cds)), result);
}

WindowId Win32RemotePort::OwnWindow() { return Id(own_); }

Win32ProcessPort::Win32ProcessPort() {
  // Without psapi.dll or its export, ImageDevicePath returns an empty string.
  psapi_ = LoadLibraryW(L"psapi.dll");
  if (psapi_)
    imageFileName_ = reinterpret_cast<ImageFileNameFn>(GetProcAddress(psapi_, "GetProcessImageFileNameW"));
}

Win32ProcessPort::~Win32ProcessPort() {
  if (psapi_) FreeLibrary(psapi_);
}

std::vector<ProcessEntry> Win32ProcessPort::Snapshot() {
  std::vector<ProcessEntry> out;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return out;
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  for (BOOL more = Process32FirstW(snap, &e); more; more = Process32NextW(snap, &e))
    out.push_back({e.th32ProcessID, Narrow(e.szExeFile)});
  CloseHandle(snap);
  return out;
}

std::string Win32ProcessPort::ImageDevicePath(uint32_t pid) {
  if (!imageFileName_) return "";
  HANDLE p = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!p) return "";
  wchar_t buf[MAX_PATH * 2];
  const DWORD n = imageFileName_(p, buf, MAX_PATH * 2);
  CloseHandle(p);
  return n > 0 ? Narrow(std::wstring(buf, n)) : std::string();
}

std::string Win32ProcessPort::ImageDosPath(uint32_t pid) {
  HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!p) return "";
  wchar_t buf[MAX_PATH * 2];
  // n goes in as the buffer size in characters and comes back as the path length without the
  // terminator.
  DWORD n = MAX_PATH * 2;
  const BOOL ok = QueryFullProcessImageNameW(p, 0, buf, &n);
  CloseHandle(p);
  return ok ? Narrow(std::wstring(buf, n)) : std::string();
}

std::string Win32ProcessPort::DriveDevice(const std::string& drive) {
  wchar_t buf[MAX_PATH];
  // drive takes the form QueryDosDevice expects, a letter and colon with no backslash; a failed
  // query gives an empty string.
  if (QueryDosDeviceW(Wide(drive).c_str(), buf, MAX_PATH) == 0) return "";
  return Narrow(buf);  // the first of the zero-separated names is the current one
}

bool Win32ProcessPort::ReadFileHead(const std::string& path, size_t count, std::string& bytes) {
  // Sharing read, write and delete lets this read a file another process still holds open.
  HANDLE f = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  bytes.assign(count, '\0');
  DWORD got = 0;
  const BOOL ok = ::ReadFile(f, count ? &bytes[0] : nullptr, static_cast<DWORD>(count), &got, nullptr);
  CloseHandle(f);
  // bytes is shrunk to what was read, fewer than count near the file's end, and left empty on
  // failure.
  bytes.resize(ok ? got : 0);
  return ok != 0;
}

bool Win32ProcessPort::SetPriorityClass(uint32_t pid, int level) {
  // Level 1 is normal, 2 above normal, and any other value high, e.g. 0 or 3.
  const DWORD cls = level == 1 ? NORMAL_PRIORITY_CLASS : level == 2 ? ABOVE_NORMAL_PRIORITY_CLASS : HIGH_PRIORITY_CLASS;
  HANDLE p = OpenProcess(PROCESS_SET_INFORMATION, FALSE, pid);
  if (!p) return false;
  const BOOL ok = ::SetPriorityClass(p, cls);
  CloseHandle(p);
  return ok != 0;
}

}  // namespace zir
