#include "watcher/playback_guard.h"

namespace zir {

void PlaybackGuard::ExpectOpenedVideo(uint64_t window) {
  openRequest_ = true;
  openWindow_ = window;
  openWaitedMs_ = 0;
}

void PlaybackGuard::OpenedPlayerWithoutDecoder(int tickMs) {
  if (!openRequest_ || !ports_.commands->OpenedPlayerExists(openWindow_)) return;
  openWaitedMs_ += tickMs;
  if (openWaitedMs_ < c_.cfg.exWaitMs) return;
  ports_.commands->CloseOpenedPlayer(openWindow_);
  openRequest_ = false;
  c_.status.Ask(T("Превышено время ожидания открытия видео! Вероятно для Media Player Classic") + "\r\n" +
                    T("не настроено воспроизведение видео через ffdshow. Настройте MPC и повторите попытку."),
                mb::kOk | mb::kIconExclamation, false);
}

void PlaybackGuard::OnGuardTick() {
  DecoderLink& link = c_.link;
  const WatchMarks& marks = c_.marks;
  // A video the manager opened for an export plays: its player is closed and the export runs.
  if (openRequest_ && ports_.commands->OpenedPlayerExists(openWindow_)) {
    ports_.commands->CloseOpenedPlayer(openWindow_);
    openRequest_ = false;
    ports_.encode->Export();
    return;
  }
  // The tray asked for the export of the playing video.
  if (ports_.encode->Pending()) {
    ports_.encode->Export();
    return;
  }
  // The first tick after a set-up starts Timer3's watch and gives the decoder its grab settings back.
  if (!c_.timer3.Enabled()) {
    c_.timer3.SetEnabled(true);
    setUp_.RestoreGrabSettings();
  }
  const bool gone = !link.Alive() || !link.VideoWindowExists() ||
                    (c_.cfg.monNum == 0 && !marks.suspended && ports_.monitors->VideoWindowMovedMonitor());
  if (gone) {
    c_.moves.StopWatching();
  } else {
    // Someone switched the AviSynth filter off under a smooth playback.
    if (!marks.suspended && !marks.seeking && link.GetParam(ffparam::kAvsOn) == 0) {
      setUp_.SmoothingOn();
      if (link.Alive() && link.VideoWindowExists())
        c_.status.Ask(T("Обнаружено отключение AviSynth в настройках ffdshow во время") + "\r\n" +
                          T("воспроизведения видео с эффектом плавности!") + "\r\n" +
                          T("Данное действие не допустимо! Настройка восстановлена!"),
                      mb::kOk | mb::kIconExclamation, true);
    }
    // The AviSynth filter stays off in every other decoder.
    link.ExclusiveAviSynth();
  }
  // The 4 GB reminder, three seconds into the video.
  const int reminder = link.MemoryReminder();
  if (reminder > 1) {
    link.SetMemoryReminder(reminder - 1);
    if (reminder - 1 == 1) c_.Osd("\r\n" + T("Примените к приложению плеера") + " \"4GB Patch\"", OsdKind::Plain);
  }
  c_.moves.RefreshTrayStatus();
  // Without the engine's pipe: it is looked for, and the manual crop window shows whether its live
  // preview can reach the engine.
  if (!ports_.pipe->Connected()) {
    ports_.pipe->Poll();
    ports_.crop->RefreshManualCropWindow();
  }
}

}  // namespace zir
