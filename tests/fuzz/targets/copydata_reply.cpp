#include <vector>

#include "common/codepage.h"
#include "fuzz_target.h"
#include "common/decoder_vocabulary.h"

namespace zir {

// Holds for any input (a WM_COPYDATA reply of that many bytes): the text is UTF-8 read within cbData, and a
// text sent to ffdshow as UTF-16 comes back unchanged.
ZIR_FUZZ_TARGET(copydata_reply) {
  const std::vector<char> record(input.begin(), input.end());  // exactly cbData bytes, so ASan sees overreads
  const std::string text = DecodeReplyText(record.data(), record.size());
  ZIR_FUZZ_CHECK(IsValidUtf8(text));
  ZIR_FUZZ_CHECK(text.find('\0') == std::string::npos);
  ZIR_FUZZ_CHECK(DecodeReplyText(nullptr, record.size()).empty());
  const std::string sent = EncodeRemoteText(text, false);
  ZIR_FUZZ_CHECK(DecodeReplyText(sent.data(), sent.size()) == text);
}

}  // namespace zir
