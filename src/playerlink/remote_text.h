// Texts towards ffdshow and back, and the choice of the remote message number.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/registry.h"

namespace zir {

// The copy-data bytes for a text parameter or an on-screen text, terminators included (cbData is the
// size). ffdshow's Unicode builds take UTF-16 little-endian ending in a two-byte zero; builds that take
// 8-bit text get the ANSI code page bytes and one zero byte.
std::string EncodeRemoteText(const std::string& utf8, bool eightBit);

// A WM_COPYDATA answer: a UTF-16 text that ends at its first zero unit or at cbData, whichever comes first
// (an odd last byte is dropped). Null data gives "".
std::string DecodeReplyText(const void* data, size_t cbData);

constexpr const char kRemoteMessageName[] = "ffdshow_remote_message";
constexpr uint32_t kDefaultFfdRemoteMsg = 32786;

// The manager's settings for the message number (ZIRMgr.ini).
struct RemoteMessageSettings {
  bool fromRegistry = true;                // `FFDMsgFromReg`
  int64_t ffdRemoteMsg = kDefaultFfdRemoteMsg;  // `ffdRemoteMsg`
};

// The message number both sides use. From the registry: ffdshow's `remoteMessageUser` when its
// `remoteMessageMode` is non-zero, else the registered number. Otherwise the manager's own choice is
// written to `remoteMessageMode` (0: the registered number; 1: `ffdRemoteMsg`). `baseKey` is ffdshow's
// key under HKEY_CURRENT_USER, "Software\GNU\ffdshow\".
uint32_t AgreeRemoteMessage(Registry& reg, const std::string& baseKey, const RemoteMessageSettings& s,
                            uint32_t registered);

}  // namespace zir
