#include "watcher/export_video_opener.h"

#include "common/text.h"

namespace zir {

std::string OpenedPlayerArgs(const std::string& file) { return "/play /minimized \"" + file + "\""; }

std::string VideoFileFilter(const std::string& caption, const std::string& masks) {
  std::string list = Trim(masks);
  while (!list.empty() && list.back() == ';') list.pop_back();
  if (list.empty())
    list = "*.avi;*.mkv;*.mp4;*.m4v;*.mov;*.wmv;*.asf;*.flv;*.webm;*.mpg;*.mpeg;*.m2ts;*.mts;*.ts;*.vob;*.ogm;*.ogv;"
           "*.3gp;*.divx;*.rm;*.rmvb";
  return caption + "|" + list;
}

void ExportVideoOpener::Open(int mode, PlaybackWatcher& watcher) {
  const std::string player = p_.folders.program + "MPC-HC\\mpc-hc.exe";
  // Without the player a chosen video could not be played, so the user is not asked for one.
  if (!p_.fs.FileExists(player)) {
    p_.log.Line(player + ": not found");
    p_.boxes.Show(p_.tr.Tr("В составе ZIR отсутствует Media Player Classic!"), mb::kOk | mb::kIconExclamation);
    return;
  }
  OpenDialogRequest request;
  request.title = p_.tr.Tr("Открыть видео файл");
  request.filter = VideoFileFilter(p_.tr.Tr("Видео файлы"), p_.environment.VideoExtensionMasks());
  std::string file;
  if (!p_.dialog.Choose(request, file) || file.empty()) return;
  const uint64_t started = p_.commands.StartPlayer(player, OpenedPlayerArgs(file));
  if (started == 0) return;  // the runner has logged and shown why
  p_.encode.Prepare(mode);
  watcher.ExpectOpenedVideo(started);
}

}  // namespace zir
