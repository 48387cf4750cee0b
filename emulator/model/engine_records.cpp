/*
 * Builds the byte records a fake interpolation engine writes to the manager, and splits the
 * manager's own records out of a byte stream. Every report goes through Record: direction 2, then
 * the command, the count and little-endian integers. ManagerRecordReader keeps the unfinished end
 * of each Feed in tail_ and puts it in front of the next, so a record may arrive split across
 * reads.
 */
#include "emulator/model/engine_records.h"

#include "common/text.h"

namespace zir::emu {
namespace {

void PutInt(std::string& r, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int s = 0; s < 32; s += 8) r += static_cast<char>((v >> s) & 0xFF);
}

// The count byte is args.size(), and the callers here pass four or five. EngineFrameReport(7)
// gives 02 01 04, then 07 00 00 00, then twelve zero bytes.
std::string Record(uint8_t command, const std::vector<int32_t>& args) {
  std::string r;
  r += static_cast<char>(2);
  r += static_cast<char>(command);
  r += static_cast<char>(args.size());
  for (int32_t a : args) PutInt(r, a);
  return r;
}

bool Side(const std::string& s, int32_t& out) {
  int64_t v = 0;
  if (!TryParseInt(s, v) || v < 0 || v > 65535) return false;
  out = static_cast<int32_t>(v);
  return true;
}

}  // namespace

// Only a split into 2 or 4 parts passes, so "10:20:30" fails. out is written only on success.
bool ParseBlackBars(const std::string& text, BlackBars& out) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(':', start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  if (parts.size() != 2 && parts.size() != 4) return false;
  BlackBars b;
  if (!Side(parts[0], b.top) || !Side(parts[1], b.bottom)) return false;
  if (parts.size() == 4 && (!Side(parts[2], b.left) || !Side(parts[3], b.right))) return false;
  out = b;
  return true;
}

std::string EngineFrameReport(int32_t frame) { return Record(1, {frame, 0, 0, 0}); }

std::string EngineCropReport(int32_t frame, const BlackBars& bars) {
  return Record(5, {frame, bars.top, bars.bottom, bars.left, bars.right});
}

std::string EngineCropFlood(int32_t frame, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    // v runs 100, 108, ... 492 and repeats every 50 reports. Odd i get a top of 65536 + i, so i =
    // 1 gives 65537, 108, 258, 258.
    const int32_t v = 100 + 8 * (i % 50);
    out += Record(5, {frame, i % 2 ? 65536 + i : v, v, 150 + v, 150 + v});
  }
  return out;
}

void ManagerRecordReader::Feed(std::string_view bytes, std::vector<ManagerRecord>& out, size_t& skipped) {
  std::string buffer = std::move(tail_);
  buffer.append(bytes.data(), bytes.size());
  tail_.clear();
  size_t i = 0;
  while (i < buffer.size()) {
    const size_t remaining = buffer.size() - i;
    // A stray byte is skipped one at a time. skipped adds up across calls and is never reset here.
    if (buffer[i] != 1) {
      ++skipped;
      ++i;
      continue;
    }
    if (remaining < 3) break;
    const auto n = static_cast<uint8_t>(buffer[i + 2]);
    // Only the leading byte is dropped, so the scan picks up again at the next byte, which may
    // itself be a 1.
    if (n > 5) {
      ++skipped;
      ++i;
      continue;
    }
    const size_t length = 3 + 4 * size_t{n};
    if (remaining < length) break;
    ManagerRecord r;
    r.command = static_cast<uint8_t>(buffer[i + 1]);
    for (size_t k = 0; k < n; ++k) {
      const size_t at = i + 3 + 4 * k;
      uint32_t v = 0;
      for (int s = 0; s < 4; ++s) v |= static_cast<uint32_t>(static_cast<uint8_t>(buffer[at + s])) << (8 * s);
      r.args.push_back(static_cast<int32_t>(v));
    }
    out.push_back(std::move(r));
    i += length;
  }
  tail_ = buffer.substr(i);
}

std::string JoinArgs(const std::vector<int32_t>& args) {
  std::string s;
  for (size_t i = 0; i < args.size(); ++i) s += (i ? "," : "") + std::to_string(args[i]);
  return s;
}

}  // namespace zir::emu
