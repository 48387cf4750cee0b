// Texts that come from outside the manager (the decoder's name of the playing file, a player's name, a
// path) on their way into the lines of single-byte text files: Settings\MediaInfo.ini, CropByHand.txt,
// Logs\debuginfo.txt, the log, the encode script. Such a text must never start a line of its own (a key
// of MediaInfo.ini, a crop entry, a made-up log line) nor close the quoted string it stands in.
//
// Two ways, one per file:
//  - refused: a text that does not fit its place is not written at all (the caller says why);
//  - the text-file form: every character that could break the line or the quotes, and every character
//    the ANSI code page lacks, is written as <U+XXXX>. No Windows file name holds '<', so the form can
//    be told from a plain name and read back exactly (FromTextFileForm), and lines written before it
//    existed read as they always did.
#pragma once
#include <string>
#include <string_view>

namespace zir {

// Where an outside text stands in a line.
enum class TextPlace {
  Line,    // anywhere in a line: no control character (CR, LF, TAB, NUL, ...)
  Quoted,  // between double quotes: no control character and no double quote
};
// No Windows file name holds a control character or a double quote: a decoder's name of its file that does
// not fit TextPlace::Quoted is not a file's, and the video is refused.
bool FitsTextPlace(std::string_view utf8, TextPlace place);

// The text-file form of `utf8` (still UTF-8): control characters, '"', '<' and every character the
// process's ANSI code page lacks become <U+XXXX> (upper-case hex, four to six digits); the rest stays.
// The result converts to the code page without loss and fits TextPlace::Quoted.
std::string TextFileForm(std::string_view utf8);
// The text a TextFileForm stood for. What is not such a form (a stray '<', "<U+ZZ>", a surrogate, a
// value beyond U+10FFFF) stays as it is.
std::string FromTextFileForm(std::string_view text);

}  // namespace zir
