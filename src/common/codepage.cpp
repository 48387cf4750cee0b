/*
 * Converts text between UTF-8, UTF-16 and single-byte ANSI code pages, and reads and writes text
 * files in the three encodings TextEncoding names. NextCodePoint is the UTF-8 decoder behind
 * Utf8ToUtf16, IsValidUtf8 and the table path of Utf8ToAnsi, and AppendUtf8 is the one encoder.
 * ANSI conversion for 1251 and 1252 goes through the 128-entry tables; other pages go through the
 * installed converter, or the 1252 table when there is none. The process code page and the
 * converter are file-wide globals that callers set before converting. Reading a text file strips
 * its mark and gives a working body that TextFileBytes turns back into bytes.
 */
#include "common/codepage.h"

#include <map>

namespace zir {

namespace {

// Bytes 0x80..0xFF of the single-byte code pages the manager ships texts in.
const char16_t kCp1251[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
const char16_t kCp1252[128] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

// Stays 1251 until SetAnsiCodePage is called.
unsigned g_codePage = 1251;
// While this is null, code pages other than 1251 and 1252 use the 1252 table.
AnsiConverter* g_converter = nullptr;

// Only 1251 selects its own table; every other page reads the 1252 one.
const char16_t* TableFor(unsigned cp) { return cp == 1251 ? kCp1251 : kCp1252; }

// Encodes one code point in one to four bytes by range: U+20AC, below 0x10000, becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one code point; invalid or truncated sequences give U+FFFD and consume one byte.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  unsigned char b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) { ++i; return b; }
  // Sequence length from the lead byte: 0xC2..0xDF give two, 0xE0..0xEF three, 0xF0..0xF4 four;
  // continuation bytes, 0xC0, 0xC1 and 0xF5 upwards give 0 and are rejected.
  int len = (b >= 0xF0 && b <= 0xF4) ? 4 : (b >= 0xE0) && b < 0xF0 ? 3 : (b >= 0xC2 && b < 0xE0) ? 2 : 0;
  // A sequence that would run past the end is rejected here, so the loop below never reads beyond
  // s.
  if (len == 0 || i + len > s.size()) { ++i; return 0xFFFD; }
  // Keeps the lead byte's payload bits (mask 0x1F, 0x0F or 0x07 for lengths 2, 3, 4): C3 A9 starts
  // at 0x03, then (0x03 << 6) | 0x29 gives 0xE9.
  char32_t c = b & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    unsigned char x = static_cast<unsigned char>(s[i + k]);
    // A byte that is not a continuation rejects the sequence but consumes only the lead, so that
    // byte is decoded on its own next time.
    if ((x & 0xC0) != 0x80) { ++i; return 0xFFFD; }
    c = (c << 6) | (x & 0x3F);
  }
  // Rejects overlong three- and four-byte forms, values past U+10FFFF and encoded surrogates;
  // two-byte overlongs cannot reach here because 0xC0 and 0xC1 were refused as leads.
  if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += len;
  return c;
}

}  // namespace

// One unit per input byte is enough, since no UTF-8 sequence yields more 16-bit units than it has
// bytes.
std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t c = NextCodePoint(s, i);
    // Code points above U+FFFF become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving
    // 0xD83D and 0xDE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view w) {
  std::string out;
  out.reserve(w.size());
  for (size_t i = 0; i < w.size(); ++i) {
    char32_t c = w[i];
    // A high surrogate followed by a low one joins back: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = U+1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (w[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    size_t before = i;
    char32_t c = NextCodePoint(s, i);
    // A U+FFFD written in the text (EF BF BD, three bytes consumed) is genuine; one NextCodePoint
    // substituted has consumed a single byte and makes the text invalid.
    if (c == 0xFFFD && !(i - before == 3 && s.substr(before, 3) == "\xEF\xBF\xBD")) return false;
  }
  return true;
}

// Valid text comes back unchanged; otherwise the round trip through UTF-16 replaces each bad byte
// with U+FFFD and keeps the rest.
std::string RepairedUtf8(std::string_view s) {
  return IsValidUtf8(s) ? std::string(s) : Utf16ToUtf8(Utf8ToUtf16(s));
}

std::string Utf8ToUtf16Le(std::string_view utf8) {
  std::string bytes;
  const std::u16string units = Utf8ToUtf16(utf8);
  bytes.reserve(units.size() * 2);
  // Each unit goes out low byte first: 'A' (0x0041) gives 41 00.
  for (char16_t u : units) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return bytes;
}

std::string Utf16LeToUtf8(std::string_view bytes, bool stopAtZero) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t u = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             static_cast<unsigned char>(bytes[i + 1]) << 8);
    // With stopAtZero the first zero unit ends the text; without it, zeros pass through as U+0000.
    if (u == 0 && stopAtZero) break;
    units.push_back(u);
  }
  return Utf16ToUtf8(units);
}

unsigned AnsiCodePage() { return g_codePage; }
void SetAnsiCodePage(unsigned cp) { g_codePage = cp; }
void SetAnsiConverter(AnsiConverter* c) { g_converter = c; }

std::string AnsiToUtf8(std::string_view bytes, unsigned cp) {
  // Code page 65001 is UTF-8 itself: the bytes are returned as they are, without validation.
  if (cp == 65001) return std::string(bytes);
  // Pages other than 1251 and 1252 go to the installed converter when there is one.
  if (cp != 1251 && cp != 1252 && g_converter) return g_converter->ToUtf8(bytes, cp);
  const char16_t* t = TableFor(cp);
  std::string out;
  out.reserve(bytes.size() * 2);
  // Bytes below 0x80 are ASCII; any byte b above indexes the table at b - 0x80.
  for (unsigned char b : bytes) AppendUtf8(out, b < 0x80 ? char32_t(b) : char32_t(t[b - 0x80]));
  return out;
}

std::string AnsiToUtf8(std::string_view bytes) { return AnsiToUtf8(bytes, g_codePage); }

std::string Utf8ToAnsi(std::string_view utf8, unsigned cp, bool* lossy) {
  // Cleared before anything else, so *lossy reports this call only.
  if (lossy) *lossy = false;
  if (cp == 65001) return std::string(utf8);
  if (cp != 1251 && cp != 1252 && g_converter) return g_converter->FromUtf8(utf8, cp, lossy);
  // Reverse maps, each built once on first use; table entries of U+FFFD are not mapped, so U+FFFD
  // in the input comes out as '?'.
  static std::map<char32_t, unsigned char> rev51, rev52;
  // Every page other than 1251 shares rev52, just as TableFor gives them the 1252 table.
  std::map<char32_t, unsigned char>& rev = cp == 1251 ? rev51 : rev52;
  if (rev.empty()) {
    const char16_t* t = TableFor(cp);
    for (int i = 0; i < 128; ++i)
      if (t[i] != 0xFFFD) rev[t[i]] = static_cast<unsigned char>(0x80 + i);
  }
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = NextCodePoint(utf8, i);
    // ASCII is copied; invalid UTF-8 decodes to U+FFFD and so also becomes '?'.
    if (c < 0x80) { out += static_cast<char>(c); continue; }
    auto it = rev.find(c);
    if (it != rev.end()) {
      out += static_cast<char>(it->second);
    } else {
      out += '?';
      if (lossy) *lossy = true;
    }
  }
  return out;
}

std::string Utf8ToAnsi(std::string_view utf8, bool* lossy) { return Utf8ToAnsi(utf8, g_codePage, lossy); }

namespace {
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
}  // namespace

// Only the UTF-8 and UTF-16 little-endian marks are recognised; anything else, empty input
// included, counts as ANSI.
TextEncoding DetectTextEncoding(std::string_view bytes) {
  if (bytes.substr(0, 3) == kUtf8Mark) return TextEncoding::Utf8Bom;
  if (bytes.substr(0, 2) == kUtf16LeMark) return TextEncoding::Utf16LeBom;
  return TextEncoding::Ansi;
}

std::string TextFileBody(std::string_view bytes, TextEncoding* encoding) {
  const TextEncoding e = DetectTextEncoding(bytes);
  if (encoding) *encoding = e;
  switch (e) {
    case TextEncoding::Utf8Bom: return std::string(bytes.substr(kUtf8Mark.size()));
    // Zero units are kept (stopAtZero false), so the file's text is not cut short at one.
    case TextEncoding::Utf16LeBom: return Utf16LeToUtf8(bytes.substr(kUtf16LeMark.size()), false);
    case TextEncoding::Ansi: break;
  }
  return std::string(bytes);
}

std::string TextFileToUtf8(std::string_view bytes) {
  TextEncoding e = TextEncoding::Ansi;
  std::string body = TextFileBody(bytes, &e);
  // A marked body is repaired to valid UTF-8; an unmarked one is read in the process code page.
  return e == TextEncoding::Ansi ? AnsiToUtf8(body) : RepairedUtf8(body);
}

// The inverse of TextFileBody: the mark goes back in front and a UTF-16 body, held as UTF-8, is
// encoded again; ANSI bodies are written as they are.
std::string TextFileBytes(std::string_view body, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8Bom: return std::string(kUtf8Mark) + std::string(body);
    case TextEncoding::Utf16LeBom: return std::string(kUtf16LeMark) + Utf8ToUtf16Le(body);
    case TextEncoding::Ansi: break;
  }
  return std::string(body);
}

}  // namespace zir
