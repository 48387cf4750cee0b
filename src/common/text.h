// Text and number rules shared by every subsystem. Strings are UTF-8 unless a name says otherwise.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zir {

// Lenient number parsing: leading blanks are skipped, then an optional sign and the leading digits count;
// anything else (a missing or unparsable value) gives 0. "12abc" -> 12, "abc" -> 0, " -7" -> -7.
int64_t ParseIntLenient(std::string_view text);
// Decimals accept "." or "," as the separator and an optional exponent; "2.5x" -> 2.5, "" -> 0.
double ParseDecimalLenient(std::string_view text);
// Strict forms for callers that must tell "absent or garbage" from a value.
bool TryParseInt(std::string_view text, int64_t& out);
bool TryParseDecimal(std::string_view text, double& out);

// Decimals are written with "." and without trailing zeros: 23.976, 25, 0.5. At most `maxDecimals`
// digits after the point (the value is rounded half to even at that digit).
std::string FormatDecimal(double value, int maxDecimals = 10);
// Nearest integer, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
int64_t RoundHalfEven(double value);
// Round to `decimals` digits after the point, halves to even at the last digit.
double RoundTo(double value, int decimals);

std::string Trim(std::string_view s);
std::string ToLowerAscii(std::string_view s);
std::string ToUpperAscii(std::string_view s);
// Case-insensitive comparison for ASCII and Cyrillic letters in UTF-8.
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string ToLowerUtf8(std::string_view s);
bool StartsWith(std::string_view s, std::string_view prefix);
bool EndsWith(std::string_view s, std::string_view suffix);
// A file's version text: its four version numbers joined with ".", at most two trailing ".0" groups
// dropped ("1.2.0.0" -> "1.2", "2.6.0.1" stays); "" when the file has no version numbers.
std::string FileVersionText(const std::vector<int>& numbers);
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
std::vector<std::string> Split(std::string_view s, char sep);
// Splits at CR LF, LF or CR; a final line break gives no empty last line.
std::vector<std::string> SplitLines(std::string_view s);
std::string ReplaceAll(std::string s, std::string_view from, std::string_view to);
std::string Join(const std::vector<std::string>& parts, std::string_view sep);

}  // namespace zir
