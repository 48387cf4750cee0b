#include "fuzz_target.h"
#include "maintenance/update_checker.h"

namespace zir {

// Holds for any input (the update server's whole reply): the verdict is one of the known states, a newer
// version it names is a version text, and a reply complete before the close keeps its body whatever
// bytes follow it.
ZIR_FUZZ_TARGET(update_reply) {
  const std::string reply(input);
  const HttpReply open = ReadHttpReply(reply, false);
  if (open.status == HttpReply::Complete) {
    const HttpReply more = ReadHttpReply(reply + "\r\n0.0.1\r\n", false);
    ZIR_FUZZ_CHECK(more.status == HttpReply::Complete && more.body == open.body);
  }
  const InstalledVersions installed{"3.1.6", true, "2.0"};
  const UpdateVerdict v = EvaluateUpdateReply(reply, installed);
  ZIR_FUZZ_CHECK(v.state <= update::kFailed);
  if (v.state == update::kNewer && v.managerVersion != "---") ZIR_FUZZ_CHECK(IsVersionText(v.managerVersion));
}

}  // namespace zir
