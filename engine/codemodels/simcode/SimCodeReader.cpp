/*
 * Cuts SimCode model text into tokens from a buffer that holds one piece of a line at a time. Next
 * takes a token and Peek looks one ahead; both draw on Scan, which pulls text through ReadLine and
 * hands digits to ScanNumber. The line count, the start offset and the end flag live in one
 * module-wide record, so two readers alive at once would share them, while the buffered line, the
 * cursor and the peeked token belong to each reader. Restart begins another pass from the offset
 * the constructor saved. Characters no rule accepts and overlong strings leave as a thrown
 * TSimCodeError.
 */
#include "SimCodeReader.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// The position in this table is the keyword's number, so the order must match TSimCodeKeyword
// entry for entry. A missing name at the end would still compile, but leaves a null pointer that
// FindKeyword would compare with.
constexpr std::array<const char*, kwCount> kKeywordNames = {"INPUTS",
                                                            "OUTPUTS",
                                                            "INTEGERS",
                                                            "REALS",
                                                            "TIMES",
                                                            "PWR_GND_PINS",
                                                            "SUPPLY_MIN_MAX",
                                                            "VIL_VIH_PERCENT",
                                                            "VIL_VIH_VALUE",
                                                            "VOL_VOH_MIN",
                                                            "IO_PAIRS",
                                                            "STATE",
                                                            "STATE_BIT",
                                                            "LEVEL",
                                                            "STRENGTH",
                                                            "CAPACITANCE",
                                                            "LOAD",
                                                            "DRIVE",
                                                            "DELAY",
                                                            "CASE",
                                                            "NO_CHANGE",
                                                            "IF",
                                                            "THEN",
                                                            "ELSE",
                                                            "BEGIN",
                                                            "END",
                                                            "WHILE",
                                                            "DO",
                                                            "GOTO",
                                                            "GOSUB",
                                                            "RETURN",
                                                            "EXIT",
                                                            "TABLE",
                                                            "EXT_TABLE",
                                                            "SETUP_HOLD",
                                                            "RECOVER",
                                                            "WIDTH",
                                                            "FREQUENCY",
                                                            "PROMPT",
                                                            "MESSAGE",
                                                            "STEP_ON",
                                                            "STEP_OFF",
                                                            "EVENT",
                                                            "VALUE",
                                                            "CHANGED",
                                                            "CHANGED_LH",
                                                            "CHANGED_LX",
                                                            "CHANGED_HL",
                                                            "CHANGED_HX",
                                                            "CHANGED_LZ",
                                                            "CHANGED_ZL",
                                                            "CHANGED_ZH",
                                                            "CHANGED_ZX",
                                                            "CHANGED_HZ",
                                                            "CHANGE_TIME",
                                                            "WIDTH_TIME",
                                                            "NUMBER",
                                                            "READ_DATA",
                                                            "SELECT_VALUE",
                                                            "MIN_TYP_MAX",
                                                            "PWL_TABLE",
                                                            "PARAM_SET",
                                                            "INSTANCE",
                                                            "POW",
                                                            "ABS",
                                                            "SQRT",
                                                            "EXP",
                                                            "LOG",
                                                            "LOG10",
                                                            "SIN",
                                                            "COS",
                                                            "TAN",
                                                            "ASIN",
                                                            "ACOS",
                                                            "ATAN",
                                                            "HSIN",
                                                            "HCOS",
                                                            "HTAN"};

// Tried before the single characters, otherwise "<=" would come out as "<" and "=".
constexpr const char* kTwoCharSymbols[] = {"&&", "||", "^^", "!=", "<=", ">=", "<<", ">>"};
constexpr const char* kOneCharSymbols = ";=()[]{},:+-*/&|^~!<>";
// Counts the characters as written between the quotes, before the compiler resolves backslash
// escapes.
constexpr std::size_t kMaxString = 255;
// fgets needs one byte more for the terminator, hence the + 1 on the buffer in ReadLine.
constexpr int kLinePiece = 254;

SimCodeReaderState g_reader;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// The comparison is exact, so "IF" is a keyword while "if" is left to be an identifier or a label.
int FindKeyword(const std::string& text) {
  for (int k = 0; k < kwCount; ++k)
    if (text == kKeywordNames[k]) return k;
  return kwNone;
}

// 0.0 means that the letter is no scale suffix, and ScanNumber tests for it. Both "m" and "M" are
// 1e-3 here; the three-letter 1e6 form is recognised in ScanNumber before this value is used.
double ScaleOf(char c) {
  switch (c) {
    case 'f':
    case 'F': return 1e-15;
    case 'p':
    case 'P': return 1e-12;
    case 'n':
    case 'N': return 1e-9;
    case 'u':
    case 'U': return 1e-6;
    case 'm':
    case 'M': return 1e-3;
    case 'k':
    case 'K': return 1e3;
    case 'g':
    case 'G': return 1e9;
    case 't':
    case 'T': return 1e12;
    default: return 0.0;
  }
}

}  // namespace

SimCodeReaderState& SimCodeReader() { return g_reader; }
// Clears the error count too, which Restart and the constructor leave standing.
void ResetSimCodeState() { g_reader = SimCodeReaderState(); }
// kwNone and numbers past the table give an empty text instead of an index out of range.
const char* SimCodeKeywordName(int keyword) { return keyword >= 0 && keyword < kwCount ? kKeywordNames[keyword] : ""; }

TSimCodeReader::TSimCodeReader(std::FILE* stream, int firstLine) : stream_(stream), firstLine_(firstLine) {
  // The stream must already stand behind the model's header, because Restart seeks back to exactly
  // this offset.
  g_reader.Position = std::ftell(stream_);
  g_reader.Line = firstLine_;
  g_reader.Eof = false;
}

// Besides the stream, everything read ahead has to go: the old line would otherwise be scanned on,
// and a token peeked at the end of one pass would open the next.
void TSimCodeReader::Restart() {
  // fseek also clears the stream's end-of-file mark, so a pass that ran to the end of the library
  // can be repeated.
  std::fseek(stream_, g_reader.Position, SEEK_SET);
  g_reader.Line = firstLine_;
  g_reader.Eof = false;
  line_.clear();
  at_ = 0;
  lineRead_ = false;
  hasPeek_ = false;
}

bool TSimCodeReader::ReadLine() {
  char piece[kLinePiece + 1];
  // Eof is tested before reading because "#" sets it while the stream still has text; once set it
  // holds until Restart.
  if (g_reader.Eof || !std::fgets(piece, sizeof piece, stream_)) {
    g_reader.Eof = true;
    return false;
  }
  line_ = piece;
  at_ = 0;
  lineRead_ = true;
  ++g_reader.Line;
  // The handler runs after the line, cursor and count are updated, so Line() and LineNumber()
  // already answer for the new line.
  if (OnNewLine) OnNewLine(g_reader.Line, line_);
  return true;
}

// Leaves tokenColumn_ at the last token taken. A caller that wants an error placed at the peeked
// token has to take it with Next first. The returned reference is to a single buffer that the next
// scanning Peek overwrites.
const TSimCodeToken& TSimCodeReader::Peek() {
  if (!hasPeek_) {
    peek_ = Scan();
    hasPeek_ = true;
  }
  return peek_;
}

TSimCodeToken TSimCodeReader::Next() {
  if (hasPeek_) {
    hasPeek_ = false;
    tokenColumn_ = peek_.Column;
    return peek_;
  }
  TSimCodeToken token = Scan();
  tokenColumn_ = token.Column;
  return token;
}

// Skips blanks, comments and line ends, then decides by the first character: end mark, word,
// number, string, two-character symbol, one-character symbol.
TSimCodeToken TSimCodeReader::Scan() {
  // The end of the text stands after the last character read.
  auto end = [this]() {
    TSimCodeToken token;
    // On an empty line find_last_not_of gives npos, and adding 1 wraps it to 0. For "END\r\n" read
    // to its end the column is 3, not 5.
    token.Column = static_cast<int>(std::min(at_, line_.find_last_not_of("\r\n") + 1));
    return token;
  };
  for (;;) {
    if (g_reader.Eof) return end();
    if (!lineRead_ || at_ >= line_.size()) {
      if (!ReadLine()) return end();
      continue;
    }
    const char c = line_[at_];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++at_;
      continue;
    }
    // Must come before the symbols, as "/" alone is the division sign. Moving the cursor to the
    // end makes the next round fetch a new line.
    if (c == '/' && at_ + 1 < line_.size() && line_[at_ + 1] == '/') {
      at_ = line_.size();
      continue;
    }
    break;
  }
  TSimCodeToken token;
  token.Column = static_cast<int>(at_);
  const char c = line_[at_];
  if (c == '#') {
    // The cursor stays on the "#" and the token keeps its default kind End; with the flag set,
    // further calls also return End.
    g_reader.Eof = true;  // the next model's header
    return token;
  }
  if (IsLetter(c)) {
    std::size_t end = at_;
    while (end < line_.size() && (IsLetter(line_[end]) || IsDigitChar(line_[end]) || line_[end] == '_')) ++end;
    token.Text = line_.substr(at_, end - at_);
    at_ = end;
    token.Keyword = FindKeyword(token.Text);
    // The keyword test comes first, so a keyword followed by ":" stays a keyword and the colon
    // becomes a symbol of its own. A label needs its colon directly behind the name: "Q:" is one
    // label token, "Q :" an identifier and a symbol.
    if (token.Keyword != kwNone) {
      token.Kind = TSimCodeTokenKind::Keyword;
    } else if (at_ < line_.size() && line_[at_] == ':') {
      token.Kind = TSimCodeTokenKind::Label;
      token.Text += ':';
      ++at_;
    } else {
      token.Kind = TSimCodeTokenKind::Identifier;
    }
    return token;
  }
  // A sign is not part of a number: "-5" gives the symbol "-" and the integer 5, which the
  // compiler joins.
  if (IsDigitChar(c) || (c == '.' && at_ + 1 < line_.size() && IsDigitChar(line_[at_ + 1]))) return ScanNumber();
  if (c == '"') {
    // The closing quote is looked for in the buffered line only, and a backslash does not protect
    // a quote. Without a closing quote the string runs to the end of the line, less its line-end
    // characters.
    const std::size_t close = line_.find('"', at_ + 1);
    const std::size_t end = close == std::string::npos ? line_.size() : close;
    token.Kind = TSimCodeTokenKind::String;
    token.Text = line_.substr(at_ + 1, end - at_ - 1);
    while (!token.Text.empty() && (token.Text.back() == '\n' || token.Text.back() == '\r')) token.Text.pop_back();
    at_ = close == std::string::npos ? line_.size() : close + 1;
    if (token.Text.size() > kMaxString) throw TSimCodeError{56};
    return token;
  }
  // With one character left, compare sees a shorter text and reports a difference, so no length
  // test is needed.
  for (const char* two : kTwoCharSymbols)
    if (line_.compare(at_, 2, two) == 0) {
      token.Kind = TSimCodeTokenKind::Symbol;
      token.Text = two;
      at_ += 2;
      return token;
    }
  // strchr would also match a zero character, but line_ is built from a C string and cannot
  // contain one.
  if (std::strchr(kOneCharSymbols, c)) {
    token.Kind = TSimCodeTokenKind::Symbol;
    token.Text = std::string(1, c);
    ++at_;
    return token;
  }
  // The throw bypasses Next, which normally sets the column, so it is set here for the error
  // report.
  tokenColumn_ = token.Column;
  throw TSimCodeError{24};
}

// Reads digits, an optional fraction, then either an exponent or a scale suffix, not both. "10" is
// an Integer; "2.5n", "1e-3" and "4k" are Real, since a point, an exponent or a suffix each makes
// it so.
TSimCodeToken TSimCodeReader::ScanNumber() {
  TSimCodeToken token;
  token.Column = static_cast<int>(at_);
  const std::size_t start = at_;
  bool isReal = false;
  while (at_ < line_.size() && IsDigitChar(line_[at_])) ++at_;
  if (at_ < line_.size() && line_[at_] == '.') {
    isReal = true;
    ++at_;
    while (at_ < line_.size() && IsDigitChar(line_[at_])) ++at_;
  }
  std::size_t digitsEnd = at_;
  double scale = 1.0;
  if (at_ < line_.size() && (line_[at_] == 'e' || line_[at_] == 'E')) {
    std::size_t e = at_ + 1;
    if (e < line_.size() && line_[e] == '-') ++e;
    // An "e" without digits behind it is not an exponent: "2e" gives the integer 2 and leaves "e"
    // for the next token.
    if (e < line_.size() && IsDigitChar(line_[e])) {
      isReal = true;
      while (e < line_.size() && IsDigitChar(line_[e])) ++e;
      // digitsEnd moves along so that strtof sees the exponent. In the suffix branch it stays put,
      // which keeps the letters out of the conversion.
      at_ = digitsEnd = e;
    }
  } else if (at_ < line_.size() && ScaleOf(line_[at_]) != 0.0) {
    isReal = true;
    // "M" followed by "E" means 1e6 instead of 1e-3, so "3MEG" is 3e6 and "3M" is 0.003. The
    // cursor then skips three letters, held within the line by the min.
    const bool mega = (line_[at_] == 'm' || line_[at_] == 'M') && at_ + 1 < line_.size() &&
                      (line_[at_ + 1] == 'e' || line_[at_ + 1] == 'E');
    scale = mega ? 1e6 : ScaleOf(line_[at_]);
    at_ = mega ? std::min(at_ + 3, line_.size()) : at_ + 1;
  }
  const std::string digits = line_.substr(start, digitsEnd - start);
  // The digits are converted in single precision, then widened and scaled.
  const float value = std::strtof(digits.c_str(), nullptr);
  if (isReal) {
    token.Kind = TSimCodeTokenKind::Real;
    // The single-precision rounding stays visible in the result: "0.1" becomes about 0.1000000015.
    token.Real = static_cast<double>(value) * scale;
  } else {
    token.Kind = TSimCodeTokenKind::Integer;
    // Taken from the digits and not from the float, which could not hold 16777217 exactly.
    token.Integer = static_cast<int32_t>(std::strtol(digits.c_str(), nullptr, 10));
  }
  token.Text = line_.substr(start, at_ - start);
  return token;
}
