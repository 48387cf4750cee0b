#include "common/decoder_vocabulary.h"

#include "common/codepage.h"

namespace zir {

void ReopenWithPlainSource(DecoderParams& decoder, PumpedWaiter& wait) {
  decoder.PutParamText(ffparam::kAvsScript, kPlainSource);
  const int64_t at = decoder.Position();
  decoder.Seek(at - 1);
  wait.PumpedWait(100);
  decoder.Seek(at);
}

std::string EncodeRemoteText(const std::string& utf8, bool eightBit) {
  std::string bytes;
  if (eightBit) {
    bytes = Utf8ToAnsi(utf8);
    bytes.push_back('\0');
    return bytes;
  }
  // Every letter keeps its own code unit (Ё and the other letters outside А..я included).
  bytes = Utf8ToUtf16Le(utf8);
  bytes.append(2, '\0');
  return bytes;
}

std::string DecodeReplyText(const void* data, size_t cbData) {
  if (data == nullptr) return "";
  return Utf16LeToUtf8(std::string_view(static_cast<const char*>(data), cbData));
}

}  // namespace zir
