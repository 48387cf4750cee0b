// Conversions at the edges: UTF-8 inside, UTF-16 towards Win32 wide calls and ffdshow, the ANSI code page
// (single-byte) for the text files the scripts and the user share with the manager.
#pragma once
#include <string>
#include <string_view>

namespace zir {

std::u16string Utf8ToUtf16(std::string_view utf8);   // invalid sequences become U+FFFD
std::string Utf16ToUtf8(std::u16string_view utf16);   // lone surrogates become U+FFFD
bool IsValidUtf8(std::string_view s);
// The text as valid UTF-8: each invalid sequence (in a file that only claims to be UTF-8) becomes U+FFFD.
std::string RepairedUtf8(std::string_view s);
// UTF-16 little-endian as bytes (what ffdshow and WM_COPYDATA records carry), without a terminator.
std::string Utf8ToUtf16Le(std::string_view utf8);
// Decodes byte pairs; an odd last byte is ignored. With stopAtZero the text ends at the first zero unit.
std::string Utf16LeToUtf8(std::string_view bytes, bool stopAtZero = true);

// The process's ANSI code page (1251 for the default Russian texts). The Win32 entry sets it from GetACP();
// tests set it directly. Code pages 1251 and 1252 convert by built-in tables; any other one goes through
// the converter installed by the platform layer (or falls back to 1252's table).
unsigned AnsiCodePage();
void SetAnsiCodePage(unsigned cp);
struct AnsiConverter {
  virtual ~AnsiConverter() = default;
  virtual std::string ToUtf8(std::string_view bytes, unsigned cp) = 0;
  virtual std::string FromUtf8(std::string_view utf8, unsigned cp, bool* lossy) = 0;
};
void SetAnsiConverter(AnsiConverter* converter);

std::string AnsiToUtf8(std::string_view bytes, unsigned cp);
std::string AnsiToUtf8(std::string_view bytes);  // process code page
// Characters the code page lacks become '?', and *lossy (if given) is set.
std::string Utf8ToAnsi(std::string_view utf8, unsigned cp, bool* lossy = nullptr);
std::string Utf8ToAnsi(std::string_view utf8, bool* lossy = nullptr);

// Text files the user may have saved from an editor: single-byte text in the ANSI code page, or Unicode
// with a byte-order mark (UTF-8, or UTF-16 little-endian: Notepad's "Unicode"). Windows' own profile
// functions read both marked forms and write such a file back in its own encoding; so do we.
enum class TextEncoding { Ansi, Utf8Bom, Utf16LeBom };
TextEncoding DetectTextEncoding(std::string_view bytes);
// The file's text without its mark: ANSI bytes as they are, a marked file as UTF-8.
std::string TextFileBody(std::string_view bytes, TextEncoding* encoding = nullptr);
// The file's text as UTF-8 whatever its encoding.
std::string TextFileToUtf8(std::string_view bytes);
// The bytes of a file in `encoding` for a body in that encoding's working form (see TextFileBody).
std::string TextFileBytes(std::string_view body, TextEncoding encoding);

}  // namespace zir
