#include "watcher/ffdshow_decoder.h"

namespace zir {

DecoderSearch FfdshowDecoder::PlayerSearch() {
  switch (link_.PlayerSearch()) {
    case SearchResult::Found: return DecoderSearch::Found;
    case SearchResult::Refused64: return DecoderSearch::Refused64;
    case SearchResult::None: break;
  }
  return DecoderSearch::None;
}

void FfdshowDecoder::ForgetCurrent() {
  link_.SetCurrentWindow(0);
  players_.Current().appName.clear();
}

bool FfdshowDecoder::VideoWindowExists() {
  const WindowId w = players_.Current().videoWindow;
  if (w == 0) return link_.Alive();  // a player without a video window of its own: the decoder stands for it
  return link_.WindowExists(w);
}

}  // namespace zir
