/*
 * Checks whether an outside text may stand in a line or between quotes, and turns text into and
 * back out of the <U+XXXX> text-file form. TextFileForm walks the text one code point at a time
 * through EachCodePoint. It keeps printable ASCII other than '"' and '<', and keeps any other
 * character only when InCodePage finds it survives a round trip through the process's ANSI code
 * page; everything else becomes an escape. FromTextFileForm scans for "<U+", accepts only a
 * well-formed escape, rebuilds the character through UTF-16 and copies all other text unchanged.
 */
#include "common/outside_text.h"

#include <cstdint>
#include <cstdio>

#include "common/codepage.h"

namespace zir {

namespace {

// Only C0 controls and DEL count. FitsTextPlace applies this to single bytes, and every byte of a
// multi-byte UTF-8 sequence is 0x80 or above, so it never counts.
bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// The code points of a UTF-8 text (invalid bytes read as U+FFFD), each with its own UTF-8 bytes.
template <typename Visit>
void EachCodePoint(std::string_view utf8, Visit visit) {
  const std::u16string units = Utf8ToUtf16(utf8);
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    size_t n = 1;
    // A high surrogate followed by a low one is joined into one code point. For example, U+1F600
    // arrives as D83D DE00 and gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      n = 2;
    }
    visit(c, Utf16ToUtf8(std::u16string_view(units).substr(i, n)));
    // Skips the low surrogate already joined; the loop's own increment adds the last step.
    i += n - 1;
  }
}

// Whether the process's code page holds the character and gives it back as it was (a best-fit mapping,
// "ā" written as "a", would merge two names).
bool InCodePage(const std::string& character) {
  bool lossy = false;
  const std::string ansi = Utf8ToAnsi(character, &lossy);
  // Both tests must pass: the lossy flag stays clear, and the converted bytes read back to the
  // very same character.
  return !lossy && AnsiToUtf8(ansi) == character;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool FitsTextPlace(std::string_view utf8, TextPlace place) {
  for (char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    // Bytes are checked rather than code points, which is enough because every character refused
    // here is ASCII; an empty text fits both places.
    if (IsControl(c) || (place == TextPlace::Quoted && c == '"')) return false;
  }
  return true;
}

std::string TextFileForm(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  EachCodePoint(utf8, [&](char32_t c, const std::string& bytes) {
    // '<' is escaped as well, so a name that already holds "<U+0041>" comes back as that literal
    // text rather than as "A".
    const bool plain = c < 0x80 ? !IsControl(c) && c != '"' && c != '<' : InCodePage(bytes);
    if (plain) {
      out += bytes;
      return;
    }
    char code[16];
    // The escape has at least four hex digits and more when needed: U+000D gives <U+000D> and
    // U+1F600 gives <U+1F600>. The longest, <U+10FFFF>, needs 11 bytes with its terminator.
    std::snprintf(code, sizeof code, "<U+%04X>", static_cast<unsigned>(c));
    out += code;
  });
  return out;
}

std::string FromTextFileForm(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const size_t at = text.find("<U+", i);
    if (at == std::string_view::npos) break;
    out.append(text.substr(i, at - i));
    size_t j = at + 3;
    uint32_t value = 0;
    int digits = 0;
    // Reads at most six hex digits of either case and stops at the first non-digit; six digits
    // cannot overflow value.
    for (int d = 0; j < text.size() && digits < 6 && (d = HexDigit(text[j])) >= 0; ++j, ++digits) value = value * 16 + d;
    // A form needs four to six digits, a closing '>', a value within Unicode and no surrogate.
    // Otherwise only the '<' is copied and scanning resumes one byte later, so in "<<U+0041>" the
    // second '<' still starts a form.
    const bool form = digits >= 4 && j < text.size() && text[j] == '>' && value <= 0x10FFFF &&
                      !(value >= 0xD800 && value <= 0xDFFF);
    if (!form) {
      out += '<';
      i = at + 1;
      continue;
    }
    std::u16string units;
    // Values above U+FFFF are split into a surrogate pair so that Utf16ToUtf8 yields their four
    // UTF-8 bytes.
    if (value >= 0x10000) {
      units += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(value);
    }
    out += Utf16ToUtf8(units);
    i = j + 1;
  }
  out.append(text.substr(i));
  return out;
}

}  // namespace zir
