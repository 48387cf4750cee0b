// The emulator's control channel, shared by ffdemu.exe and the test tools that drive it.
//
// A control command is a WM_COPYDATA sent to the emulator's video window (class kPlayerClass) with
// dwData = kControlRecord and lpData = the command as UTF-8 text (cbData bytes, no terminator needed).
// The message returns 1 when the command was accepted, 0 otherwise. When wParam names a window, the
// emulator first sends it a WM_COPYDATA with the same dwData and the UTF-8 answer: "ok <value>" or
// "error <reason>".
#pragma once
#include <cstdint>

namespace zir::emu {

constexpr uint32_t kControlRecord = 0x5A454D55;  // "ZEMU"
constexpr const char* kPlayerClass = "ZirEmuPlayer";

}  // namespace zir::emu
