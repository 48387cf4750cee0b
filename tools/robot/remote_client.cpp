/*
 * Sends remote requests to a decoder's remote window and collects its text answers through a
 * Receiver. Numeric requests go through Code as the remote message, with a code and an argument.
 * Text requests first select the parameter with code 0, then send a WM_COPYDATA record whose
 * wParam is the receiver's window, so a reply arrives during the send.
 */
#include "tools/robot/remote_client.h"

#include "common/codepage.h"
#include "emulator/model/remote_settings.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_text.h"

namespace zir::robot {

namespace {
constexpr UINT kTimeoutMs = 5000;
}

UINT DecoderMessageNumber() {
  Win32Registry registry;
  const emu::RemoteSettings s = emu::ReadRemoteSettings(registry);
  // The registry settings choose the number, with the registered message for kRemoteMessageName
  // passed in for RemoteMessageNumber to use.
  return emu::RemoteMessageNumber(s, RegisterWindowMessageW(Wide(kRemoteMessageName).c_str()));
}

RemoteClient::RemoteClient(HWND remote, UINT messageNumber, Receiver& receiver)
    : remote_(remote), message_(messageNumber ? messageNumber : DecoderMessageNumber()), receiver_(receiver) {}

std::optional<LRESULT> RemoteClient::Code(WPARAM code, LPARAM arg) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(remote_, message_, code, arg, SMTO_NORMAL, kTimeoutMs, &result)) return std::nullopt;
  return static_cast<LRESULT>(result);
}

// Code 0 selects the parameter and code 1 sets its value; the second is sent only if the first was
// answered.
bool RemoteClient::SetParam(int id, LPARAM value) { return Code(0, id) && Code(1, value); }

bool RemoteClient::SendCopy(ULONG_PTR record, const std::string& bytes, LRESULT* result) {
  COPYDATASTRUCT cds{};
  cds.dwData = record;
  cds.cbData = static_cast<DWORD>(bytes.size());
  cds.lpData = const_cast<char*>(bytes.data());
  DWORD_PTR r = 0;
  const bool ok = SendMessageTimeoutW(remote_, WM_COPYDATA, reinterpret_cast<WPARAM>(receiver_.Handle()),
                                      reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, kTimeoutMs, &r) != 0;
  if (result) *result = static_cast<LRESULT>(r);
  return ok;
}

bool RemoteClient::PutParamText(int id, const std::string& text, bool ansi) {
  std::string bytes;
  if (ansi) {
    bytes = Utf8ToAnsi(text);
    bytes += '\0';
  } else {
    // Writes each UTF-16 code unit low byte first, then two zero bytes end the string: "é" becomes
    // E9 00 00 00.
    for (char16_t u : Utf8ToUtf16(text)) {
      bytes += static_cast<char>(u & 0xFF);
      bytes += static_cast<char>(u >> 8);
    }
    bytes.append(2, '\0');
  }
  return Code(0, id) && SendCopy(9, bytes, nullptr);
}

std::optional<std::string> RemoteClient::GetParamText(int id) {
  receiver_.Clear();
  // The receiver is cleared first so an earlier reply is not taken for this one. The 1024 zero
  // bytes go as record 13, and the answer must arrive during that send.
  if (!Code(0, id) || !SendCopy(13, std::string(1024, '\0'), nullptr) || !receiver_.Received()) return std::nullopt;
  return receiver_.Utf16Text();
}

std::optional<std::string> RemoteClient::SourceFileName() {
  receiver_.Clear();
  DWORD_PTR r = 0;
  // Message 22 goes with the receiver's handle in wParam; the file name counts only if a reply
  // reached the receiver during the send.
  if (!SendMessageTimeoutW(remote_, 22, reinterpret_cast<WPARAM>(receiver_.Handle()), 22, SMTO_NORMAL, kTimeoutMs,
                           &r) ||
      !receiver_.Received())
    return std::nullopt;
  return receiver_.Utf16Text();
}

}  // namespace zir::robot
