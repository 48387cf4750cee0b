/*
 * Works out which player process owns an ffdshow remote window and what is known about it: its
 * video window, ReClock, executable name and folder, and the image's 64-bit and large-address
 * marks. NoteRemoteWindow fills the current record through FindVideoWindow and FillNameAndFolder.
 * PlayerAllowed, CheckPlayerImage and SetPriorityPlayer then read the record that NoteRemoteWindow
 * left. Name and folder are cached per process and video window, so a player seen again is not
 * looked up a second time.
 */
#include "playerlink/player.h"

#include "common/bytes.h"
#include "common/text.h"
#include "platform/filesystem.h"

namespace zir {

namespace {

constexpr uint16_t kMz = 23117;        // "MZ"
constexpr uint16_t kPe = 17744;        // "PE"
constexpr size_t kHeaderOffsetAt = 60;
constexpr uint32_t kMaxHeaderOffset = 1 << 20;  // a header further out is not a sane image

}  // namespace

size_t PeHeadSize(const std::string& first64) {
  if (first64.size() < 64 || ReadLe16(first64, 0) != kMz) return 0;
  const uint32_t at = ReadLe32(first64, kHeaderOffsetAt);
  if (at > kMaxHeaderOffset) return 0;
  // This is enough bytes to reach the end of the characteristics field, the two bytes at pe + 22,
  // which is the last thing ReadPeMarks reads.
  return static_cast<size_t>(at) + 24;
}

PeMarks ReadPeMarks(const std::string& head) {
  PeMarks m;
  // A head shorter than 64 bytes gives 0 here, and so no marks.
  const size_t need = PeHeadSize(head.substr(0, 64));
  if (need == 0 || head.size() < need) return m;
  const size_t pe = ReadLe32(head, kHeaderOffsetAt);
  if (ReadLe16(head, pe) != kPe) return m;
  m.readable = true;
  const uint16_t machine = ReadLe16(head, pe + 4);
  m.x64 = machine == 0x8664 || machine == 0x200;
  // The characteristics follow the machine after 16 bytes (section count, time stamp, symbols, header size).
  m.largeAddressAware = (ReadLe16(head, pe + 4 + 2 + 16) & 0x20) != 0;
  return m;
}

std::string TranslateDevicePath(const std::string& devicePath, DriveDevices& drives) {
  for (char letter = 'c'; letter <= 'z'; ++letter) {
    const std::string drive = std::string(1, letter) + ":";
    const std::string device = drives.DriveDevice(drive);
    // A device name at least as long as the path cannot be its prefix, and this test also keeps
    // the separator index below in range.
    if (device.empty() || device.size() >= devicePath.size()) continue;
    // The device name must end at a path separator: \Device\HarddiskVolume1 is not \Device\HarddiskVolume10.
    if (StartsWithNoCase(devicePath, device) && devicePath[device.size()] == '\\')
      return drive + devicePath.substr(device.size());
  }
  return "";
}

VideoWindowResult FindVideoWindow(RemotePort& port, uint32_t pid) {
  VideoWindowResult r;
  for (WindowId w : port.TopLevelWindows()) {
    const WindowInfo info = port.Describe(w);
    if (!info.exists || info.pid != pid) continue;
    // ReClock is noted before the size test, so a ReClock window of any size counts.
    if (info.className == kReclockWindowClass) r.reclockPresent = true;
    if (info.width < 11 || info.height < 11) continue;
    // An invisible window is taken only while nothing has been chosen yet; a later visible one
    // still replaces it.
    if (!info.visible && r.window != 0) continue;
    if (info.className == "BlankWindowClass" || info.className == "BSPlayer") continue;
    r.window = w;
    r.info = info;
  }
  return r;
}

PlayerTracker::PlayerTracker(RemotePort& remote, ProcessPort& processes, Log& log, const Translator& tr)
    : remote_(remote), processes_(processes), log_(log), tr_(tr) {}

void PlayerTracker::NoteRemoteWindow(WindowId remote) {
  const int x64Mark = player_.x64Mark, reminder = player_.memoryReminder;
  player_ = CurrentPlayer{};
  player_.x64Mark = x64Mark;
  player_.memoryReminder = reminder;
  // lastNoted_ is set even for 0 or for a window that is gone, and then the record stays empty
  // apart from the two kept marks.
  lastNoted_ = remote;
  if (remote == 0) return;
  const WindowInfo info = remote_.Describe(remote);
  if (!info.exists) return;
  player_.pid = info.pid;
  const VideoWindowResult video = FindVideoWindow(remote_, info.pid);
  player_.videoWindow = video.window;
  player_.videoInfo = video.info;
  player_.reclockPresent = video.reclockPresent;
  if (player_.reclockPresent) events_->ReClockInPlayer();
  FillNameAndFolder();
}

void PlayerTracker::FillNameAndFolder() {
  for (const auto& e : cache_) {
    // A hit returns the cached name and folder as they were, including an empty folder, without
    // asking the process list again.
    if (e.pid == player_.pid && e.videoWindow == player_.videoWindow) {
      player_.appName = e.name;
      player_.appFolder = e.folder;
      return;
    }
  }
  for (const auto& p : processes_.Snapshot()) {
    if (p.pid == player_.pid) {
      player_.appName = p.exeName;
      break;
    }
  }
  if (player_.appName.empty()) return;  // the process is gone: nothing worth remembering
  std::string path;
  const std::string device = processes_.ImageDevicePath(player_.pid);
  if (!device.empty())
    path = TranslateDevicePath(device, processes_);
  // Paths that no drive letter maps (network shares, emulated file systems) come from the system directly.
  if (path.empty()) path = processes_.ImageDosPath(player_.pid);
  if (!path.empty()) player_.appFolder = WithSlash(ParentDir(path));
  cache_.push_back({player_.pid, player_.videoWindow, player_.appName, player_.appFolder});
}

bool PlayerTracker::PlayerAllowed() {
  for (const std::string& name : Split(blackList_, ';')) {
    // Names compare exactly, case included; empty entries from ";;" or a trailing ";" never match.
    if (name.empty() || name != player_.appName) continue;
    const std::pair<std::string, uint32_t> key{name, player_.pid};
    bool logged = false;
    for (const auto& r : reported_) logged = logged || r == key;
    if (!logged) {
      reported_.push_back(key);
      log_.Line("===== " + tr_.Tr("Приложение из черного списка") + ". AppName: " + name +
                " PID: " + std::to_string(player_.pid));
    }
    // A black-listed player is refused on every call; only the log line is limited to once per
    // name and process.
    return false;
  }
  return true;
}

std::string PlayerTracker::CheckPlayerImage() {
  // This never sets 1: every call starts from 0 and sets 2 only for a 64-bit image.
  player_.x64Mark = 0;
  PeMarks marks;
  if (!player_.appName.empty() && !player_.appFolder.empty()) {
    const std::string path = player_.appFolder + player_.appName;
    std::string head;
    if (processes_.ReadFileHead(path, 64, head)) {
      const size_t need = PeHeadSize(head);
      // There are two reads. The first 64 bytes tell how many bytes are needed, then the file is
      // read again from its start up to that size.
      if (need > 0 && processes_.ReadFileHead(path, need, head)) marks = ReadPeMarks(head);
    }
  }
  // When the file cannot be read or is not an image, all marks stay false: there is no 64-bit
  // mark, the reminder becomes 11 and the 2GB note is returned.
  if (marks.x64) player_.x64Mark = 2;
  const std::string supports = tr_.Tr("поддерживает");
  if (marks.largeAddressAware) {
    player_.memoryReminder = 0;
    return supports + " 4GB RAM";
  }
  player_.memoryReminder = 11;
  return supports + " 2GB RAM ONLY. " + tr_.Tr("Примените к приложению плеера") + " \"4GB Patch\"";
}

void PlayerTracker::SetPriorityPlayer(int level, WindowId remote) {
  log_.Line("SetPriorityPlayer: " + std::to_string(level));
  // The level is logged before the checks, so refused calls also leave a line.
  if (remote == 0 || player_.pid == 0 || level < 1 || level > 3) return;
  processes_.SetPriorityClass(player_.pid, level);  // a refused change is no reason to stop
}

}  // namespace zir
