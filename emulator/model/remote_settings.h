// How the emulated decoder reads its remote-control switches from its registry key, as ffdshow does when
// it builds its remote window.
#pragma once
#include <cstdint>

#include "common/decoder_vocabulary.h"
#include "platform/registry.h"

namespace zir::emu {

constexpr const char* kFfdshowKey = "Software\\GNU\\ffdshow\\";
// The window's class and message name are the manager's (kRemoteWindowClass, kRemoteMessageName); the
// caption only the emulator gives.
constexpr const char* kRemoteCaption = "ffdshow_remote_window";
// WM_APP + 18: ffdshow's own default for `remoteMessageUser`.
constexpr uint32_t kDefaultUserMessage = 32786;

struct RemoteSettings {
  bool enabled = false;       // `isRemote` = 1
  bool userMessage = false;   // `remoteMessageMode` non-zero
  uint32_t messageNumber = 0; // the user number when userMessage; 0 otherwise (use the registered one)
};

RemoteSettings ReadRemoteSettings(Registry& registry);
// The message number the remote window answers: the user number or the registered one.
uint32_t RemoteMessageNumber(const RemoteSettings& s, uint32_t registered);

}  // namespace zir::emu
