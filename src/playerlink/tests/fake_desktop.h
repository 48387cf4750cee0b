// A desktop of windows and processes for the player link's tests. Remote windows are backed by the
// decoder emulator's model, which answers as ffdshow does; its copy-data answers come back re-entrantly
// to the link while the request is still in progress, as on Windows.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "emulator/model/decoder.h"
#include "emulator/model/journal.h"
#include "platform/clock.h"
#include "platform/memory_filesystem.h"
#include "playerlink/remote_port.h"

namespace zir::testing {

// Stands in for the desktop on three sides at once: the link asks it about windows and sends it
// requests, the tracker asks it about processes and files, and each decoder it creates sends its
// text replies back through it.
class FakeDesktop : public RemotePort, public ProcessPort, public emu::ReplySink {
 public:
  // RegisterMessage always returns this number, and it is also the starting value of
  // messageNumber, so remote requests reach the decoders until a test agrees on another number.
  static constexpr uint32_t kRegistered = 0xC123;
  // The link's own window: SendText delivers only to it, and SendCopyData passes it to the decoder
  // as the sender.
  static constexpr WindowId kOwn = 0x9999;

  struct Window {
    WindowId id = 0;
    WindowInfo info;
    emu::Decoder* decoder = nullptr;  // remote windows only
    bool hung = false;
    bool dropsText = false;  // its text replies cannot be delivered: the text requests fail at once
  };
  struct Process {
    std::string name, devicePath, dosPath;
    int priority = 0;
  };

  FakeDesktop() : journal_(fs_, clock_, "") {}

  // A player process with a visible 640x360 video window and a remote window (the remote is topmost).
  WindowId AddPlayer(uint32_t pid, const std::string& exe, bool playing, int kind = ffparam::kVideoDecoder,
                     emu::TextMode text = emu::TextMode::Utf16) {
    emu::DecoderConfig c;
    c.textMode = text;
    c.ansiCodePage = 1251;
    c.video.playing = playing;
    c.decoderKind = kind;
    // The desktop owns the decoders and windows keep raw pointers to them, so a decoder outlives
    // its window's Close; each decoder gets this object as its ReplySink, which routes its replies
    // through SendText.
    decoders_.push_back(std::make_unique<emu::Decoder>(c, clock_, fs_, *this, journal_));
    // Ids come from next_ starting at 0x100, so the first player's remote is 0x100 and its video
    // window 0x101; the remote is pushed first, which puts it above the video window in
    // TopLevelWindows order.
    const WindowId remote = next_++;
    Window r;
    r.id = remote;
    r.info = {true, pid, "ffdshow_remote_class", 0, 0, false, 0};
    r.decoder = decoders_.back().get();
    windows_.push_back(r);
    AddWindow(pid, "ZirEmuPlayer", 640, 360, true);
    // Only a new pid gets a record, so a second player in the same process keeps the first name;
    // the device path lies on HarddiskVolume2, which DriveDevice maps to d:, giving the folder
    // d:\Players\, and dosPath stays empty.
    if (!processes_.count(pid))
      processes_[pid] = {exe, "\\Device\\HarddiskVolume2\\Players\\" + exe, "", 0};
    return remote;
  }
  WindowId AddWindow(uint32_t pid, const std::string& cls, int w, int h, bool visible) {
    Window x;
    x.id = next_++;
    x.info = {true, pid, cls, w, h, visible, 0};
    windows_.push_back(x);
    return x.id;
  }
  Window* Find(WindowId id) {
    for (auto& w : windows_)
      if (w.id == id) return &w;
    return nullptr;
  }
  // Dereferences without a check, so the id must name a window that still exists and was made by
  // AddPlayer.
  emu::Decoder& DecoderOf(WindowId remote) { return *Find(remote)->decoder; }
  // Ids are unique because next_ only grows, so at most one window is erased.
  void Close(WindowId id) {
    for (size_t i = 0; i < windows_.size(); ++i)
      if (windows_[i].id == id) windows_.erase(windows_.begin() + static_cast<long>(i));
  }
  std::map<uint32_t, Process>& Processes() { return processes_; }
  std::map<std::string, std::string>& Files() { return files_; }
  const std::vector<std::string>& JournalLines() const { return journal_.Lines(); }
  // Every reply a decoder sends to kOwn goes through this callback; with none set, SendText
  // reports failure.
  std::function<void(const void*, size_t)> replyTo;  // the link's OnCopyData
  uint32_t messageNumber = kRegistered;
  // requests counts each Send and SendCopyData, including the ones that fail; the other two count
  // ClassName and Exists calls.
  int requests = 0, classChecks = 0, existChecks = 0;

  // RemotePort
  std::vector<WindowId> TopLevelWindows() override {
    std::vector<WindowId> out;
    for (auto& w : windows_) out.push_back(w.id);
    return out;
  }
  std::string ClassName(WindowId w) override {
    ++classChecks;
    Window* x = Find(w);
    return x ? x->info.className : "";
  }
  bool Exists(WindowId w) override {
    ++existChecks;
    return Find(w) != nullptr;
  }
  WindowInfo Describe(WindowId w) override {
    Window* x = Find(w);
    return x ? x->info : WindowInfo{};
  }
  uint32_t RegisterMessage(const std::string&) override { return kRegistered; }
  // Missing or hung windows fail; a window without a decoder succeeds with result 0; the
  // registered number and the file-name message go to the decoder, and any other message also
  // answers 0.
  bool Send(WindowId w, uint32_t msg, uint64_t wp, int64_t lp, int64_t& result) override {
    ++requests;
    result = 0;
    Window* x = Find(w);
    if (!x || x->hung) return false;
    if (!x->decoder) return true;
    if (x->dropsText && msg == emu::kMsgSourceFileName) return false;
    if (msg == messageNumber) result = x->decoder->OnRemote(static_cast<int64_t>(wp), lp);
    else if (msg == emu::kMsgSourceFileName) result = x->decoder->OnSourceFileName(wp, lp);
    return true;
  }
  // lastCopy changes only when the request is delivered; the decoder's text reply arrives through
  // SendText before this returns.
  bool SendCopyData(WindowId w, uint64_t record, const std::string& bytes, int64_t& result) override {
    ++requests;
    Window* x = Find(w);
    if (!x || x->hung) return false;
    if (x->dropsText && record == emu::kCopyGetText) return false;
    lastCopy = bytes;
    result = x->decoder ? x->decoder->OnCopyData(kOwn, record, bytes) : 0;
    return true;
  }
  WindowId OwnWindow() override { return kOwn; }
  std::string lastCopy;

  // ReplySink: the decoder's WM_COPYDATA to the manager's window.
  bool SendText(uint64_t to, uint32_t, const std::u16string& text) override {
    if (to != kOwn || !replyTo) return false;
    std::u16string z = text + u'\0';
    replyTo(z.data(), z.size() * 2);
    return true;
  }

  // ProcessPort
  std::vector<ProcessEntry> Snapshot() override {
    std::vector<ProcessEntry> out;
    for (auto& [pid, p] : processes_) out.push_back({pid, p.name});
    return out;
  }
  // count() is checked first so operator[] never inserts an empty record for an unknown pid.
  std::string ImageDevicePath(uint32_t pid) override { return processes_.count(pid) ? processes_[pid].devicePath : ""; }
  std::string ImageDosPath(uint32_t pid) override { return processes_.count(pid) ? processes_[pid].dosPath : ""; }
  std::string DriveDevice(const std::string& drive) override {
    if (drive == "c:") return "\\Device\\HarddiskVolume1";
    if (drive == "d:") return "\\Device\\HarddiskVolume2";
    return "";
  }
  bool ReadFileHead(const std::string& path, size_t count, std::string& bytes) override {
    auto it = files_.find(path);
    if (it == files_.end()) return false;
    // Returns at most count bytes, fewer when the file is shorter.
    bytes = it->second.substr(0, count);
    return true;
  }
  bool SetPriorityClass(uint32_t pid, int level) override {
    if (!processes_.count(pid)) return false;
    processes_[pid].priority = level;
    return true;
  }

  ManualClock& Clock() { return clock_; }

 private:
  MemoryFileSystem fs_;
  ManualClock clock_;
  emu::Journal journal_;
  std::vector<std::unique_ptr<emu::Decoder>> decoders_;
  std::vector<Window> windows_;
  std::map<uint32_t, Process> processes_;
  std::map<std::string, std::string> files_;
  WindowId next_ = 0x100;
};

// A minimal PE header: "MZ", the header offset 0x80 at byte 60, "PE\0\0", machine, characteristics.
inline std::string PeImage(uint16_t machine, bool largeAddressAware) {
  // 0x80 plus 24 bytes covers the four-byte signature and the 20-byte file header; machine sits
  // little-endian at 0x84 (0x8664 gives 0x64 then 0x86) and characteristics at signature offset
  // 22.
  std::string b(0x80 + 24, '\0');
  b[0] = 'M';
  b[1] = 'Z';
  b[60] = static_cast<char>(0x80);
  b[0x80] = 'P';
  b[0x81] = 'E';
  b[0x84] = static_cast<char>(machine & 0xFF);
  b[0x85] = static_cast<char>(machine >> 8);
  // In the PE format 0x02 marks an executable image and 0x20 a large-address-aware one.
  b[0x80 + 22] = static_cast<char>(0x02 | (largeAddressAware ? 0x20 : 0));
  return b;
}

}  // namespace zir::testing
