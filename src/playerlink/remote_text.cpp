#include "playerlink/remote_text.h"

#include "common/codepage.h"

namespace zir {

std::string EncodeRemoteText(const std::string& utf8, bool eightBit) {
  std::string bytes;
  if (eightBit) {
    bytes = Utf8ToAnsi(utf8);
    bytes.push_back('\0');
    return bytes;
  }
  // Every letter keeps its own code unit (Ё and the other letters outside А..я included).
  bytes = Utf8ToUtf16Le(utf8);
  bytes.append(2, '\0');
  return bytes;
}

std::string DecodeReplyText(const void* data, size_t cbData) {
  if (data == nullptr) return "";
  return Utf16LeToUtf8(std::string_view(static_cast<const char*>(data), cbData));
}

uint32_t AgreeRemoteMessage(Registry& reg, const std::string& baseKey, const RemoteMessageSettings& s,
                            uint32_t registered) {
  if (s.fromRegistry) {
    if (reg.ReadDword(RegRoot::CurrentUser, baseKey, "remoteMessageMode").value_or(0) == 0) return registered;
    // ffdshow falls back to its own default when the user number is missing; message 0 would reach nobody.
    const uint32_t user = reg.ReadDword(RegRoot::CurrentUser, baseKey, "remoteMessageUser").value_or(0);
    return user != 0 ? user : kDefaultFfdRemoteMsg;
  }
  if (s.ffdRemoteMsg < 1) {
    reg.WriteDword(RegRoot::CurrentUser, baseKey, "remoteMessageMode", 0);
    return registered;
  }
  reg.WriteDword(RegRoot::CurrentUser, baseKey, "remoteMessageMode", 1);
  return static_cast<uint32_t>(s.ffdRemoteMsg);
}

}  // namespace zir
