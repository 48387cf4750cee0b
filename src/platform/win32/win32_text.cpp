/*
 * Converts strings between UTF-8 and the wide strings Win32 takes, using the shared UTF-16
 * codepage helpers. It also supplies the ANSI code page converter that the common code calls, and
 * formats the thread's last Win32 error as text.
 */
#include "platform/win32/win32_text.h"

#include "common/codepage.h"

namespace zir {

std::wstring Wide(const std::string& utf8) {
  std::u16string w = Utf8ToUtf16(utf8);
  // wchar_t is 16 bits on Windows, so each UTF-16 unit copies across unchanged.
  return std::wstring(w.begin(), w.end());
}

std::string Narrow(const std::wstring& wide) {
  return Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}

// A null pointer gives an empty string instead of building a std::wstring from null.
std::string Narrow(const wchar_t* wide) { return wide ? Narrow(std::wstring(wide)) : std::string(); }

namespace {
class Win32AnsiConverter : public AnsiConverter {
 public:
  std::string ToUtf8(std::string_view bytes, unsigned cp) override {
    if (bytes.empty()) return {};
    // The first call only measures the wide length, and the second fills a buffer of exactly that
    // size.
    int n = MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), &w[0], n);
    return Narrow(w);
  }
  std::string FromUtf8(std::string_view utf8, unsigned cp, bool* lossy) override {
    std::wstring w = Wide(std::string(utf8));
    if (w.empty()) return {};
    BOOL used = FALSE;
    // Characters the code page cannot hold become "?", and `used` records that, which is reported
    // through `lossy`.
    int n = WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, "?", &used);
    std::string out(n, '\0');
    WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), &out[0], n, "?", &used);
    if (lossy) *lossy = used != FALSE;
    return out;
  }
};
}  // namespace

void InstallAnsiCodePage() {
  // It is static, so the pointer handed to SetAnsiConverter stays valid for the whole process.
  static Win32AnsiConverter converter;
  SetAnsiConverter(&converter);
  SetAnsiCodePage(GetACP());
}

std::string LastErrorText() {
  DWORD code = GetLastError();
  wchar_t* buf = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  // Trailing CR, LF and spaces are trimmed from the message.
  std::string text = buf ? Narrow(buf) : std::string();
  if (buf) LocalFree(buf);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  // The code always leads, so the result is never empty even when there is no message text.
  return std::to_string(code) + (text.empty() ? "" : " " + text);
}

}  // namespace zir
