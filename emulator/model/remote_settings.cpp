/*
 * Reads the remote switches from ffdshow's current-user key, with missing values counting as 0.
 * Only isRemote = 1 enables the remote, and a non-zero message mode makes the user number (default
 * kDefaultUserMessage) replace the registered one.
 */
#include "emulator/model/remote_settings.h"

namespace zir::emu {

RemoteSettings ReadRemoteSettings(Registry& registry) {
  RemoteSettings s;
  s.enabled = registry.ReadDword(RegRoot::CurrentUser, kFfdshowKey, "isRemote").value_or(0) == 1;
  s.userMessage = registry.ReadDword(RegRoot::CurrentUser, kFfdshowKey, "remoteMessageMode").value_or(0) != 0;
  if (s.userMessage) {
    s.messageNumber =
        registry.ReadDword(RegRoot::CurrentUser, kFfdshowKey, "remoteMessageUser").value_or(kDefaultUserMessage);
  }
  return s;
}

uint32_t RemoteMessageNumber(const RemoteSettings& s, uint32_t registered) {
  return s.userMessage ? s.messageNumber : registered;
}

}  // namespace zir::emu
