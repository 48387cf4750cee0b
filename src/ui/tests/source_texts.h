// Collects the texts the program would show: the string literals of C++ sources that contain Cyrillic
// letters. Used by the translation coverage test.
#pragma once
#include <string>
#include <vector>

namespace zir {

struct SourceText {
  std::string file;
  int line = 0;
  std::string text;  // the literal's value (escapes resolved, adjacent literals joined), UTF-8
};

// Literals of one C++ source text. Comments and character literals are skipped; a literal on a line
// that carries the marker "NOTRANSLATE" (a comment) is left out.
std::vector<SourceText> CyrillicLiterals(const std::string& source, const std::string& fileName);
// Captions of a declaration file (the menu configuration file, method files): the second ";" field of each
// line, before any "//" comment. The file is ANSI (1251) unless it is valid UTF-8.
std::vector<SourceText> CyrillicCaptions(const std::string& bytes, const std::string& fileName);
bool HasCyrillic(const std::string& utf8);

}  // namespace zir
