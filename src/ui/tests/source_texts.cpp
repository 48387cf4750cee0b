/*
 * Extracts the Cyrillic texts a user could see from two kinds of input. C++ source is walked once
 * by a hand-written Scanner: it skips blanks, comments, identifiers and character literals,
 * resolves escapes, and joins adjacent string literals into one value. Semicolon-separated
 * declaration files give, for each line, the second field and the trailing "//" hint. Both produce
 * SourceText records of file, 1-based line and UTF-8 text, and keep only those where HasCyrillic
 * finds a two-byte UTF-8 sequence in U+0400..U+04FF. The Scanner's helpers share its position and
 * line count, so each helper must move through Advance or count newlines itself.
 */
#include "ui/tests/source_texts.h"

#include <cstdint>

#include "common/codepage.h"
#include "common/text.h"

namespace zir {

namespace {

// Chooses 1 to 4 UTF-8 bytes by the code point's range. For example, U+0416 is below 0x800 and
// takes two bytes: 0xC0|(0x416>>6) = 0xD0 and 0x80|(0x416&0x3F) = 0x96.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Returns the digit's value 0..15 in either case, or -1 for any other character; callers test for
// >= 0 to end a run of digits.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Keeps a reference to the source text, which must outlive the scanner. Run consumes the state: i_
// ends at the end of the text and out_ is moved out.
class Scanner {
 public:
  Scanner(const std::string& s, const std::string& file) : s_(s), file_(file) {}

  // The order of the tests matters. Blanks and comments come first, so quotes inside comments are
  // never read. String literals come before the identifier skip, because prefixes such as u8, L or
  // R would otherwise be eaten as names. Character literals come next, then whole identifiers.
  std::vector<SourceText> Run() {
    while (i_ < s_.size()) {
      if (SkipCommentOrBlank()) continue;
      size_t prefixEnd = LiteralPrefixEnd(i_);
      if (prefixEnd != std::string::npos) {
        ReadLiteralRun();
        continue;
      }
      char c = s_[i_];
      // A quote that is not a digit separator is skipped as a character literal, so '"' never
      // opens a string.
      if (c == '\'' && !PrevIsDigitSeparatorContext()) {
        SkipQuoted('\'');
        continue;
      }
      // Identifiers are consumed whole; bytes >= 0x80 count as identifier characters, so raw UTF-8
      // outside literals is passed over as well.
      if (IsIdentChar(c)) {
        while (i_ < s_.size() && IsIdentChar(s_[i_])) Advance();
        continue;
      }
      Advance();
    }
    return std::move(out_);
  }

 private:
  static bool IsIdentChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
  }

  // 1'000'000: a quote between digits is a digit separator, not a character literal.
  bool PrevIsDigitSeparatorContext() const {
    // HexValue rather than a decimal test also admits hex literals such as 0xFF'FF.
    return i_ > 0 && s_[i_ - 1] >= '0' && s_[i_ - 1] <= '9' && i_ + 1 < s_.size() &&
           HexValue(s_[i_ + 1]) >= 0;
  }

  // Each newline consumed here increments line_, and the reported line numbers depend on this.
  // Code that moves i_ directly must count newlines itself, as the raw-literal branch does.
  void Advance() {
    if (s_[i_] == '\n') ++line_;
    ++i_;
  }

  // Consumes one blank or one whole comment and returns true; otherwise returns false without
  // moving. A line comment stops before its newline, so the next call counts that newline.
  bool SkipCommentOrBlank() {
    char c = s_[i_];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      Advance();
      return true;
    }
    if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '/') {
      while (i_ < s_.size() && s_[i_] != '\n') Advance();
      return true;
    }
    if (c == '/' && i_ + 1 < s_.size() && s_[i_ + 1] == '*') {
      i_ += 2;
      while (i_ < s_.size() && !(s_[i_] == '*' && i_ + 1 < s_.size() && s_[i_ + 1] == '/')) Advance();
      // An unterminated block comment leaves i_ at the end of the text rather than past it.
      i_ = i_ + 2 > s_.size() ? s_.size() : i_ + 2;
      return true;
    }
    return false;
  }

  // Position of the opening quote when a string literal (with its optional encoding prefix and R) starts
  // at `at`, else npos. A prefix only counts at the start of a token.
  size_t LiteralPrefixEnd(size_t at) const {
    if (at > 0 && IsIdentChar(s_[at - 1])) return std::string::npos;
    // The empty prefix matches a plain literal, whose quote is at `at` itself. A prefix counts
    // only when a quote follows it immediately, so input like u8x returns npos.
    static const char* kPrefixes[] = {"u8R", "uR", "UR", "LR", "R", "u8", "u", "U", "L", ""};
    for (const char* p : kPrefixes) {
      size_t n = std::char_traits<char>::length(p);
      if (s_.compare(at, n, p) == 0 && at + n < s_.size() && s_[at + n] == '"') return at + n;
    }
    return std::string::npos;
  }

  // Skips a character literal. A backslash consumes the next character, so '\'' ends at its real
  // closing quote. The final Advance consumes either the closing quote or the newline that ended
  // an unterminated literal.
  void SkipQuoted(char quote) {
    Advance();
    while (i_ < s_.size() && s_[i_] != quote && s_[i_] != '\n') {
      if (s_[i_] == '\\' && i_ + 1 < s_.size()) Advance();
      Advance();
    }
    if (i_ < s_.size()) Advance();
  }

  // One literal at i_ (prefix included); its value is appended to `value`.
  void ReadLiteral(std::string& value) {
    size_t quote = LiteralPrefixEnd(i_);
    // A plain literal has quote == i_ and is never raw; raw needs a prefix whose last letter is R.
    bool raw = quote > i_ && s_[quote - 1] == 'R';
    i_ = quote + 1;
    if (raw) {
      size_t open = s_.find('(', i_);
      if (open == std::string::npos) { i_ = s_.size(); return; }
      // The delimiter sits between the quote and '('. For R"x(Сырой "текст")x" the delimiter is x,
      // so close is )x" and the value is everything between '(' and close, inner quotes included.
      std::string close = ")" + s_.substr(i_, open - i_) + "\"";
      size_t end = s_.find(close, open + 1);
      // An unterminated raw literal takes the rest of the text as its value.
      if (end == std::string::npos) end = s_.size();
      // i_ jumps over the body without Advance, so newlines inside a raw literal are counted here.
      for (size_t k = i_; k < end; ++k)
        if (s_[k] == '\n') ++line_;
      value += s_.substr(open + 1, end - open - 1);
      i_ = end == s_.size() ? end : end + close.size();
      return;
    }
    // A plain literal ends at its closing quote, or, if unterminated, at a newline or the end of
    // the text. Unescaped bytes are copied as they are, so UTF-8 in the source stays UTF-8.
    while (i_ < s_.size() && s_[i_] != '"' && s_[i_] != '\n') {
      if (s_[i_] != '\\' || i_ + 1 >= s_.size()) {
        value += s_[i_++];
        continue;
      }
      char e = s_[i_ + 1];
      i_ += 2;
      switch (e) {
        case 'n': value += '\n'; break;
        case 'r': value += '\r'; break;
        case 't': value += '\t'; break;
        case 'a': value += '\a'; break;
        case 'b': value += '\b'; break;
        case 'f': value += '\f'; break;
        case 'v': value += '\v'; break;
        case 'x': {
          unsigned v = 0;
          while (i_ < s_.size() && HexValue(s_[i_]) >= 0) v = v * 16 + HexValue(s_[i_++]);
          value += static_cast<char>(v & 0xFF);
          break;
        }
        case 'u':
        case 'U': {
          int digits = e == 'u' ? 4 : 8;
          uint32_t v = 0;
          for (int d = 0; d < digits && i_ < s_.size() && HexValue(s_[i_]) >= 0; ++d) v = v * 16 + HexValue(s_[i_++]);
          AppendUtf8(value, v);
          break;
        }
        case '\n': ++line_; break;  // line continuation
        default:
          if (e >= '0' && e <= '7') {
            unsigned v = e - '0';
            // An octal escape takes one to three digits in all; \101 is 65, and only the low byte
            // is kept.
            for (int d = 0; d < 2 && i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '7'; ++d) v = v * 8 + (s_[i_++] - '0');
            value += static_cast<char>(v & 0xFF);
          } else {
            value += e;  // \" \\ \' \?
          }
      }
    }
    // Consumes the closing quote; a literal cut by a newline leaves i_ on the newline for the
    // caller.
    if (i_ < s_.size() && s_[i_] == '"') ++i_;
  }

  // A literal and the literals that follow it with only blanks and comments between: one text.
  void ReadLiteralRun() {
    // A joined text spanning several lines is reported at the line of its first literal.
    int startLine = line_;
    std::string value;
    bool marked = false;
    for (;;) {
      // The marker is checked on the line of each joined part, so a marker beside any part leaves
      // the whole run out.
      marked = marked || LineHasMarker(line_);
      ReadLiteral(value);
      // Looks ahead past blanks and comments for another literal. If none follows, i_ and line_
      // are rewound together, so Run rescans the gap and the line count stays matched to the
      // position.
      size_t save = i_;
      int saveLine = line_;
      while (i_ < s_.size() && SkipCommentOrBlank()) {
      }
      if (i_ < s_.size() && LiteralPrefixEnd(i_) != std::string::npos) continue;
      i_ = save;
      line_ = saveLine;
      break;
    }
    // A run is kept only if it is unmarked and has some Cyrillic; a run mixing Latin and Cyrillic
    // parts is kept whole.
    if (!marked && HasCyrillic(value)) out_.push_back({file_, startLine, value});
  }

  bool LineHasMarker(int line) {
    // Lines are counted as the scanner goes; find the text of the current line around i_.
    (void)line;
    // The argument is unused; the line is found from i_ by searching back and forward for
    // newlines. The call must therefore come while i_ is still on the literal's line, before
    // ReadLiteral moves it.
    size_t b = s_.rfind('\n', i_ == 0 ? 0 : i_ - 1);
    b = b == std::string::npos ? 0 : b + 1;
    size_t e = s_.find('\n', i_);
    // The marker counts anywhere on that line, in code and in comments alike.
    return s_.substr(b, e == std::string::npos ? std::string::npos : e - b).find("NOTRANSLATE") != std::string::npos;
  }

  const std::string& s_;
  std::string file_;
  size_t i_ = 0;
  int line_ = 1;
  std::vector<SourceText> out_;
};

}  // namespace

// Looks at byte pairs for a lead byte 0xD0..0xD3 followed by a continuation byte 0x80..0xBF. This
// is exactly the two-byte encoding from U+0400 (D0 80) to U+04FF (D3 BF). The input must already
// be UTF-8.
bool HasCyrillic(const std::string& s) {
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    unsigned char a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
    // U+0400..U+04FF
    if (a >= 0xD0 && a <= 0xD3 && b >= 0x80 && b <= 0xBF) return true;
  }
  return false;
}

std::vector<SourceText> CyrillicLiterals(const std::string& source, const std::string& fileName) {
  return Scanner(source, fileName).Run();
}

std::vector<SourceText> CyrillicCaptions(const std::string& bytes, const std::string& fileName) {
  std::vector<SourceText> out;
  // Converting before the split means the ';' and '//' searches and the Cyrillic test all work on
  // UTF-8.
  std::string text = IsValidUtf8(bytes) ? bytes : AnsiToUtf8(bytes, 1251);
  int n = 0;
  for (const std::string& raw : SplitLines(text)) {
    // n counts every line, including skipped ones, so reported line numbers match the file.
    ++n;
    const size_t comment = raw.find("//");
    // With no "//", comment is npos and substr keeps the whole line. A line that starts with "//"
    // becomes empty and yields no declaration.
    std::string line = raw.substr(0, comment);
    std::vector<std::string> fields = Split(line, ';');
    // A line without ';', such as a --- separator, has one field and is passed over. The continue
    // also skips its hint.
    if (fields.size() < 2) continue;
    std::string caption = Trim(fields[1]);
    if (HasCyrillic(caption)) out.push_back({fileName, n, caption});
    // A declaration's hint (after "//") is shown translated as well.
    if (comment != std::string::npos) {
      const std::string hint = Trim(raw.substr(comment + 2));
      if (HasCyrillic(hint)) out.push_back({fileName, n, hint});
    }
  }
  return out;
}

}  // namespace zir
