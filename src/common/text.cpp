/*
 * Holds the shared helpers for parsing, writing and rounding numbers, and for comparing, splitting
 * and replacing text. The two integer parsers scan in the same way: blanks, a sign, then digits
 * with an overflow check. The strict one also demands that only blanks follow the digits. Both
 * decimal parsers take a normalised prefix from DecimalPrefix and hand it to strtod. FormatDecimal
 * rounds with RoundTo and then trims zeros from the printf output. EqualsNoCase compares ASCII
 * directly and falls back to lowering both sides through UTF-16.
 */
#include "common/text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/codepage.h"

namespace zir {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool TryParseInt(std::string_view t, int64_t& out) {
  size_t i = 0;
  while (i < t.size() && IsBlank(t[i])) ++i;
  bool neg = false;
  // The sign is consumed here, and neg is true only for '-'.
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
  size_t start = i;
  int64_t v = 0;
  for (; i < t.size() && IsDigit(t[i]); ++i) {
    int d = t[i] - '0';
    // This test is equivalent to v * 10 + d <= INT64_MAX. With v = 922337203685477580, d = 7
    // passes and d = 8 is rejected.
    if (v > (INT64_MAX - d) / 10) return false;  // overflow is not a number
    v = v * 10 + d;
  }
  // No digits means no number. This covers "", "-" and "abc".
  if (i == start) return false;
  while (i < t.size() && IsBlank(t[i])) ++i;
  // Any non-blank character after the digits makes the text garbage.
  if (i != t.size()) return false;
  out = neg ? -v : v;
  return true;
}

int64_t ParseIntLenient(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && IsBlank(t[i])) ++i;
  bool neg = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
  int64_t v = 0;
  for (; i < t.size() && IsDigit(t[i]); ++i) {
    int d = t[i] - '0';
    // Overflow gives 0, the same result as an unparsable value.
    if (v > (INT64_MAX - d) / 10) return 0;
    v = v * 10 + d;
  }
  // Digits read so far count; with none, v is 0.
  return neg ? -v : v;
}

namespace {
// Longest numeric prefix "[-+]digits[.,digits][e[-+]digits]" with "." as the separator; empty if none.
std::string DecimalPrefix(std::string_view t, size_t& end) {
  size_t i = 0;
  while (i < t.size() && IsBlank(t[i])) ++i;
  std::string s;
  // The sign is copied into the normalised string.
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) s += t[i++];
  size_t digits = 0;
  for (; i < t.size() && IsDigit(t[i]); ++i, ++digits) s += t[i];
  // A comma is accepted here but written as '.', the form strtod reads in the C locale.
  if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
    size_t j = i + 1, frac = 0;
    std::string f;
    for (; j < t.size() && IsDigit(t[j]); ++j, ++frac) f += t[j];
    // A lone separator with no digit on either side is left unconsumed. "5." becomes "5." and ".5"
    // becomes ".5".
    if (frac > 0 || digits > 0) {
      s += '.';
      s += f;
      digits += frac;
      i = j;
    }
  }
  // With no digit there is no number: end is set to 0 and the result is empty, for example for "-"
  // or "x1".
  if (digits == 0) { end = 0; return {}; }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    size_t j = i + 1;
    std::string e = "e";
    if (j < t.size() && (t[j] == '-' || t[j] == '+')) e += t[j++];
    size_t ed = 0;
    for (; j < t.size() && IsDigit(t[j]); ++j, ++ed) e += t[j];
    // An exponent is taken only with one to four digits. Otherwise the prefix ends before the 'e',
    // so "1e999999" leaves end at the 'e'.
    if (ed > 0 && ed < 5) { s += e; i = j; }
  }
  end = i;
  return s;
}
}  // namespace

double ParseDecimalLenient(std::string_view t) {
  size_t end = 0;
  std::string s = DecimalPrefix(t, end);
  if (s.empty()) return 0;
  double v = std::strtod(s.c_str(), nullptr);
  // A four-digit exponent can still overflow, for example "1e9999" becomes infinity, which gives
  // 0.
  return std::isfinite(v) ? v : 0;
}

bool TryParseDecimal(std::string_view t, double& out) {
  size_t end = 0;
  std::string s = DecimalPrefix(t, end);
  if (s.empty()) return false;
  while (end < t.size() && IsBlank(t[end])) ++end;
  if (end != t.size()) return false;
  double v = std::strtod(s.c_str(), nullptr);
  if (!std::isfinite(v)) return false;
  out = v;
  return true;
}

int64_t RoundHalfEven(double v) {
  if (!std::isfinite(v)) return 0;
  double r = std::nearbyint(v);  // default rounding mode: to nearest, ties to even
  // Values beyond about ±9.2e18 clamp here, which keeps the cast below within the range of
  // int64_t.
  if (r > 9.2e18) return INT64_MAX;
  if (r < -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(r);
}

double RoundTo(double v, int decimals) {
  if (!std::isfinite(v)) return 0;
  double scale = std::pow(10.0, decimals);
  double scaled = v * scale;
  // Undo the representation error of values such as 1.0005 so that a written half rounds as written.
  char buf[64];
  // For example, 1.0005 * 1000 is 1000.4999999999999; "%.12g" prints it as "1000.5", which strtod
  // reads back as an exact half.
  std::snprintf(buf, sizeof buf, "%.12g", scaled);
  scaled = std::strtod(buf, nullptr);
  // The tie goes to even at the last kept digit, then the scale is divided out.
  return std::nearbyint(scaled) / scale;
}

std::string FormatDecimal(double v, int maxDecimals) {
  if (!std::isfinite(v)) return "0";
  if (maxDecimals < 0) maxDecimals = 0;
  // The digit count is clamped to 0..15.
  if (maxDecimals > 15) maxDecimals = 15;
  double r = RoundTo(v, maxDecimals);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", maxDecimals, r);
  std::string s = buf;
  // Zeros are trimmed only after a point, so "100" keeps its zeros while "2.500" becomes "2.5" and
  // "25.000" becomes "25".
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  // A small negative value that rounds to zero prints as "-0.000", which trims to "-0" and becomes
  // "0".
  if (s == "-0") s = "0";
  return s;
}

std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  // An all-blank string gives an empty result.
  return std::string(s.substr(b, e - b));
}

std::string ToLowerAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

std::string ToUpperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string ToLowerUtf8(std::string_view s) {
  std::u16string w = Utf8ToUtf16(s);
  for (char16_t& c : w) {
    // Latin A–Z, Cyrillic А–Я, 0x0400–0x040F (to 0x0450–0x045F) and Latin-1 0xC0–0xDE except 0xD7
    // are lowered; every other code unit is kept.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    else if (c >= 0x0410 && c <= 0x042F) c = static_cast<char16_t>(c + 32);  // А..Я
    else if (c >= 0x0400 && c <= 0x040F) c = static_cast<char16_t>(c + 80);  // Ѐ..Џ (Ё)
    else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) c = static_cast<char16_t>(c + 32);
  }
  return Utf16ToUtf8(w);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // The byte-by-byte path runs only for inputs of equal length. Any non-ASCII byte, or a
  // difference in length, sends both strings through ToLowerUtf8.
  if (a.size() == b.size()) {
    bool ascii = true;
    for (size_t i = 0; i < a.size(); ++i) {
      unsigned char x = a[i], y = b[i];
      if (x >= 0x80 || y >= 0x80) { ascii = false; break; }
      if (std::tolower(x) != std::tolower(y)) return false;
    }
    // Reaching this line with ascii still true means every byte matched.
    if (ascii) return true;
  }
  return ToLowerUtf8(a) == ToLowerUtf8(b);
}

bool StartsWith(std::string_view s, std::string_view p) { return s.size() >= p.size() && s.substr(0, p.size()) == p; }
bool EndsWith(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}
bool StartsWithNoCase(std::string_view s, std::string_view p) {
  std::string ls = ToLowerUtf8(s), lp = ToLowerUtf8(p);
  return StartsWith(ls, lp);
}

std::vector<std::string> Split(std::string_view s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  // Running to i == size emits the last field too, so "" gives one empty field and "a," gives "a"
  // and "".
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      out.emplace_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

std::vector<std::string> SplitLines(std::string_view s) {
  std::vector<std::string> out;
  size_t start = 0, i = 0;
  while (i < s.size()) {
    if (s[i] == '\r' || s[i] == '\n') {
      out.emplace_back(s.substr(start, i - start));
      // CR followed by LF is one break, not two.
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  // Only a non-empty remainder is added. A trailing break therefore adds no empty line, and ""
  // gives no lines.
  if (start < s.size()) out.emplace_back(s.substr(start));
  return out;
}

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
  // An empty pattern would match at the same position forever.
  if (from.empty()) return s;
  // Built anew rather than replaced in place: in place, each replacement moves the whole rest of the text.
  std::string out;
  out.reserve(s.size());
  size_t start = 0;
  // Searching resumes after the match in the input, so text that was just inserted is never
  // searched again.
  for (size_t pos; (pos = s.find(from, start)) != std::string::npos; start = pos + from.size()) {
    out.append(s, start, pos - start);
    out.append(to);
  }
  out.append(s, start, std::string::npos);
  return out;
}

std::string Join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string r;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) r += sep;
    r += parts[i];
  }
  return r;
}

std::string FileVersionText(const std::vector<int>& n) {
  if (n.empty()) return "";
  std::string text;
  for (size_t i = 0; i < n.size() && i < 4; ++i) text += (i ? "." : "") + std::to_string(n[i]);
  for (int k = 0; k < 2 && EndsWith(text, ".0"); ++k) text.resize(text.size() - 2);
  return text;
}

}  // namespace zir
