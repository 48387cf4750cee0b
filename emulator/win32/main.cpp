// ffdemu.exe: a video player with an ffdshow decoder inside, as the manager sees one. Test equipment
// for the end-to-end tests and the demo; see emulator/README.md for its command line and control channel.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "emulator/model/decoder.h"
#include "emulator/model/journal.h"
#include "emulator/model/options.h"
#include "emulator/model/osd_dump.h"
#ifdef ZIR_AVS_HOST
#include "emulator/win32/avs_host.h"
#endif
#include "emulator/win32/copydata_replies.h"
#include "emulator/win32/engine_pipe_server.h"
#include "emulator/win32/image_mark.h"
#include "emulator/win32/player_window.h"
#include "emulator/win32/remote_window.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_filesystem.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_text.h"

namespace {

// argv[0], the program itself, is skipped; each argument is narrowed from UTF-16.
std::vector<std::string> Arguments() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(zir::Narrow(argv[i]));
  LocalFree(argv);
  return args;
}

void ToStderr(const std::string& text) {
  HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  DWORD put = 0;
  if (h && h != INVALID_HANDLE_VALUE) WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  using namespace zir;
  using namespace zir::emu;
  InstallAnsiCodePage();

  Win32Clock clock;
  Win32FileSystem fs;
  Win32Registry registry;

  emu::EmuOptions options;
  std::string error;
  std::vector<std::string> args = Arguments();
  // Argument files are expanded before parsing. --help prints the usage and returns 0; an error
  // prints "ffdemu: <error>" above the usage and returns 2.
  if (!ExpandArgumentFiles(args, fs, error) || !ParseEmuOptions(args, options, error) || options.help) {
    ToStderr((error.empty() ? "" : "ffdemu: " + error + "\n") + EmuUsage());
    return options.help ? 0 : 2;
  }

  // Opened first: every later part writes its events to it.
  Journal journal(fs, clock, options.journal);
  const VideoSpec& v = options.decoder.video;
  journal.Write("event", {{"what", "start"},
                          {"pid", std::to_string(GetCurrentProcessId())},
                          {"file", v.file},
                          {"size", std::to_string(v.width) + "x" + std::to_string(v.height)},
                          {"rate", FormatShortDecimal(v.fps)},
                          {"sar", std::to_string(v.sarNum) + "/" + std::to_string(v.sarDen)},
                          {"playing", v.playing ? "1" : "0"},
                          {"text", options.decoder.textMode == TextMode::Utf16 ? "utf16" : "ansi"},
                          {"acp", std::to_string(GetACP())}});

  // Its destructor runs when wWinMain returns, including the early returns below, so a marked
  // image is put back on every exit from here on.
  ImageMark mark(journal);
  if (options.markX64) mark.MarkX64();

  // Created before the remote window, which points its sender handle at itself on each Create.
  CopyDataReplies replies;
  Decoder decoder(options.decoder, clock, fs, replies, journal);
  // The real frame server behind the AviSynth filter, when asked for; the checker reads the scripts otherwise.
#ifdef ZIR_AVS_HOST
  AvsHost avs(decoder, clock, fs, journal, options.avsPlugins);
  if (options.avsEngine) decoder.UseAvsEngine(&avs);
#else
  if (options.avsEngine) {
    ToStderr("ffdemu: --avs-engine: this build has no AviSynth host (the engine was not built)\n");
    return 2;
  }
#endif
  // The remote window must exist before the player, which takes a reference to it and syncs it
  // during Create.
  RemoteWindow remote(instance, decoder, replies, journal);
  PlayerWindow player(instance, options, decoder, remote, registry, journal);
#ifdef ZIR_AVS_HOST
  if (options.avsEngine) player.SetChain(&avs);
#endif
  if (!player.Create(show)) {
    ToStderr("ffdemu: cannot create the video window: " + LastErrorText() + "\n");
    return 1;
  }

  // The thread is started only with --engine-pipe and after the window exists, so each frame tick
  // can update it from the start.
  EnginePipeServer engine(options.blackBars, options.cropFlood);
  if (options.enginePipe) {
    player.SetEngine(&engine);
    engine.Start();
  }

  MSG msg;
  // The loop ends when WM_DESTROY posts the quit message; a -1 from GetMessageW also stops it.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  journal.Write("event", {{"what", "exit"}});
  return 0;
}
