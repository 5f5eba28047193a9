/*
 * Supplies the engine's text primitives: line-based file access, path joining, C string searches,
 * tokenizers and number readers. Strings returned as char* from the copying functions and
 * NextToken are blocks of the engine heap, which the caller releases with EngineFree, while the
 * search functions return pointers into the caller's own text. Case is folded by ASCII rules.
 * StrTok alone keeps its place between calls in shared state, so only one such scan can be under
 * way at a time.
 */
#include "runtime/EngineUtils.h"

#include <sys/stat.h>
#include <unistd.h>
#include <charconv>
#include <cmath>
#include <cstring>

#include "runtime/EngineHeap.h"

namespace {
EngineUtilsState utilsState;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }
// The cast keeps bytes above 127 from arriving as negative numbers where char is signed.
int Lower(int c) { return ToLowerAscii(static_cast<unsigned char>(c)); }
}  // namespace

void ResetEngineUtils() { utilsState = EngineUtilsState{}; }

bool IsBlank(int c) { return (c >= 9 && c <= 13) || c == 32; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsAlpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAlnum(int c) { return IsAlpha(c) || IsDigit(c); }
bool IsLower(int c) { return c >= 'a' && c <= 'z'; }

// ---- text files ----

void TTextFile::Close() {
  if (Handle) std::fclose(Handle);
  Handle = nullptr;
  LineEnds = TLineEnds::Unknown;
}

// Learns the file's line end from the first one met. Until a line feed style is known, a carriage
// return ends the line, together with a line feed right after it; afterwards one inside a line is
// plain text. So "a\r\nb\rc\n" reads as "a", then "b\rc". A last line without an end still counts,
// and false means nothing was left to read or no file is open.
bool TTextFile::ReadLine(std::string& line) {
  line.clear();
  if (!Handle) return false;
  int c = std::fgetc(Handle);
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = std::fgetc(Handle)) {
    if (c == '\r' && LineEnds != TLineEnds::LineFeed) {
      const int after = std::fgetc(Handle);
      // The character read ahead belongs to the next line, so it is put back; a line feed is
      // swallowed as part of this line's end.
      if (after != '\n' && after != EOF) std::ungetc(after, Handle);
      if (LineEnds == TLineEnds::Unknown) LineEnds = after == '\n' ? TLineEnds::LineFeed : TLineEnds::CarriageReturn;
      return true;
    }
    line += static_cast<char>(c);
  }
  if (LineEnds == TLineEnds::Unknown && c == '\n') LineEnds = TLineEnds::LineFeed;
  // Once the style is line feed, the loop has added the carriage return of a CR LF pair as text,
  // so it comes off here.
  if (c == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool TTextFile::Write(const std::string& text) {
  if (!Handle) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), Handle) == text.size();
  std::fflush(Handle);
  return ok;
}

namespace {
bool OpenText(TTextFile& file, const std::string& name, const char* mode) {
  // Closing first also resets the line end style, which must be learned afresh for each file.
  file.Close();
  if (name.empty()) return false;
  file.Handle = std::fopen(name.c_str(), mode);
  return file.Handle != nullptr;
}
}  // namespace

bool OpenTextForRead(TTextFile& file, const std::string& name) {
  // A folder opens as a stream on Linux; it is no text file.
  struct stat st {};
  // Returning here skips OpenText, so a stream the file already had stays open.
  if (::stat(name.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return OpenText(file, name, "rb");
}
bool OpenTextForWrite(TTextFile& file, const std::string& name) { return OpenText(file, name, "wb"); }
bool OpenTextForAppend(TTextFile& file, const std::string& name) { return OpenText(file, name, "ab"); }
void DeleteFileQuiet(const std::string& name) { ::unlink(name.c_str()); }

// FileExists is the class library's (SysUtils).

// ---- paths ----

void StripTrailingBackslash(std::string& path) {
  if (!path.empty() && IsSeparator(path.back())) path.pop_back();
}

// Resolves a name against the netlist's folder, one step at a time: "/a/b/c.cir" with "../m/x.lib"
// starts from "/a/b", goes up to "/a", down to "/a/m", and gives "/a/m/x.lib". The disk is not
// consulted.
std::string ResolveRelativePath(const std::string& netlistName, const std::string& fileName) {
  // A network share, a drive or a root: the name stands as it is.
  if (fileName.find("\\\\") != std::string::npos || fileName.find(':') != std::string::npos) return fileName;
  std::string name = fileName;
  for (char& c : name)
    if (c == '\\') c = '/';
  if (!name.empty() && name[0] == '/') return name;
  std::string folder;
  std::size_t cut = netlistName.find_last_of("/\\");
  if (cut != std::string::npos) folder = netlistName.substr(0, cut);
  for (char& c : folder)
    if (c == '\\') c = '/';
  StripTrailingBackslash(folder);
  // A netlist without a folder leaves the name relative to the working folder.
  if (folder.empty() && cut == std::string::npos) return name;
  if (name.empty()) return folder;
  std::size_t pos = 0;
  for (;;) {
    std::size_t next = name.find('/', pos);
    if (next == std::string::npos) break;
    std::string step = name.substr(pos, next - pos);
    if (step == "..") {
      std::size_t up = folder.find_last_of('/');
      folder = up == std::string::npos ? std::string() : folder.substr(0, up);
    } else if (step != "." && !step.empty()) {
      folder += "/" + step;
    }
    pos = next + 1;
  }
  return folder + "/" + name.substr(pos);
}

// ---- strings ----

bool IsPrefix(const char* prefix, const char* text) {
  if (!prefix || !text) return false;
  return std::strncmp(prefix, text, std::strlen(prefix)) == 0;
}

char* CopyString(const char* text) {
  if (!text) return nullptr;
  std::size_t n = std::strlen(text);
  char* copy = static_cast<char*>(EngineAlloc(n + 1));
  std::memcpy(copy, text, n);
  return copy;
}

// Empty text still gets a block, of one zero byte, so the result is not null. The extra byte is
// the terminator, zeroed by EngineAlloc.
char* CopyPascalString(const std::string& text) {
  char* copy = static_cast<char*>(EngineAlloc(text.size() + 1));
  std::memcpy(copy, text.data(), text.size());
  return copy;
}

void ReplaceEngineString(char*& slot, const std::string& text) {
  // Copied before the old string is freed: if the allocation raises, the slot still holds a valid
  // string.
  char* copy = CopyPascalString(text);
  EngineFree(slot);
  slot = copy;
}

bool StrSubstr(const char* pattern, const char* text) {
  if (!pattern || !text) return false;
  return std::strstr(text, pattern) != nullptr;
}

// The caller's buffer must have room for one character more and the terminator.
void AppendChar(char* text, char c) {
  std::size_t n = std::strlen(text);
  text[n] = c;
  text[n + 1] = '\0';
}

int ParseInt(const char* text) {
  if (!text) return 0;
  int sign = 1;
  if (*text == '-' || *text == '+') sign = (*text++ == '-') ? -1 : 1;
  // Digits are taken only while the value is below 10^10, so it stays below 10^11 and cannot
  // overflow 64 bits.
  long long value = 0;
  while (IsDigit(*text) && value < 10000000000LL) value = value * 10 + (*text++ - '0');
  return static_cast<int>(sign * value);
}

// TryStrToInt is the class library's conversion (SysUtils).

bool TryStrToFloat(const std::string& text, float& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  while (first < last && *first == ' ') ++first;
  if (first < last && *first == '+') ++first;
  double v = 0;
  // from_chars accepts neither leading spaces nor a plus sign, hence the skips above. It stops at
  // the first character that cannot continue the number and the rest is ignored: "12abc" gives 12.
  // A number out of a double's range fails like text without one.
  auto [ptr, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || ptr == first) {
    value = 0;
    return false;
  }
  value = static_cast<float>(v);
  return true;
}

// Not symmetric: 0 also when b is merely a prefix of a. "RLOAD" against "r" gives 0, but "r"
// against "RLOAD" gives a negative number.
int CiCompare(const char* a, const char* b) {
  while (*a && Lower(*a) == Lower(*b)) {
    ++a;
    ++b;
  }
  if (!*b) return 0;
  return Lower(*a) - Lower(*b);
}

// Compares at most n characters; if a ends sooner, b must end at the same place.
bool CiPrefixN(const char* a, const char* b, int n) {
  for (int i = 0; i < n; ++i) {
    if (!a[i]) return b[i] == '\0';
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool CiPrefix(const char* prefix, const char* text) {
  if (!prefix || !text) return false;
  for (; *prefix; ++prefix, ++text)
    if (Lower(*prefix) != Lower(*text)) return false;
  return true;
}

const char* CiStrSubstr(const char* text, const char* pattern) {
  if (!text || !pattern) return nullptr;
  for (const char* p = text; *p; ++p)
    if (CiPrefix(pattern, p)) return p;
  // An empty pattern gets this far only when the text is empty too, and then matches at its start.
  return *pattern ? nullptr : text;
}

const char* CiIndex(const char* text, char c) {
  if (!text) return nullptr;
  for (; *text; ++text)
    if (Lower(*text) == Lower(c)) return text;
  return nullptr;
}

const char* CiRIndex(const char* text, char c) {
  if (!text) return nullptr;
  const char* found = nullptr;
  // The search begins at the second character, so a match on the first alone gives null. Testing
  // the character before p first keeps an empty text from being read past its terminator.
  for (const char* p = text + 1; *(p - 1) && *p; ++p)
    if (Lower(*p) == Lower(c)) found = p;
  return found;
}

const char* StrIndex(const char* text, char c) {
  if (!text) return nullptr;
  for (; *text; ++text)
    if (*text == c) return text;
  return nullptr;
}

bool SameCString(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }
bool StrEqual(const std::string& a, const std::string& b) { return a == b; }
void CopyBytes(const void* source, void* destination, std::size_t count) {
  // memmove allows the two ranges to overlap, and the count test lets null pointers through when
  // there is nothing to copy.
  if (count) std::memmove(destination, source, count);
}
void ZeroBytes(void* block, std::size_t count) {
  if (count) std::memset(block, 0, count);
}

// Fills exactly n bytes, padding with zeros; a source of n or more characters leaves no
// terminator. A null source gives all zeros.
void StrNCopy(char* destination, const char* source, std::size_t n) {
  std::size_t i = 0;
  for (; i < n && source && source[i]; ++i) destination[i] = source[i];
  for (; i < n; ++i) destination[i] = '\0';
}

// Cuts tokens in place by writing terminators into the text, which must therefore be writable and
// outlive the scan. A null text continues from the stored place. Runs of delimiters count as one:
// "a,,b" split at commas gives "a", "b", then null.
char* StrTok(char* text, const char* delimiters) {
  bool map[256] = {};
  // The terminator counts as a delimiter so that the scan for the token's end stops there.
  map[0] = true;
  for (const unsigned char* d = reinterpret_cast<const unsigned char*>(delimiters); d && *d; ++d) map[*d] = true;
  char* p = text ? text : utilsState.StrTokPosition;
  if (!p) return nullptr;
  while (*p && map[static_cast<unsigned char>(*p)]) ++p;
  if (!*p) {
    utilsState.StrTokPosition = nullptr;
    return nullptr;
  }
  char* token = p;
  while (!map[static_cast<unsigned char>(*p)]) ++p;
  if (*p) {
    *p = '\0';
    utilsState.StrTokPosition = p + 1;
  } else {
    utilsState.StrTokPosition = p;
  }
  return token;
}

bool ReplaceColons(char* text) {
  bool any = false;
  for (; text && *text; ++text)
    if (*text == ':') {
      *text = '_';
      any = true;
    }
  return any;
}

// ---- tokenizers ----

namespace {
// Narrower than IsBlank: a line feed, vertical tab or form feed does not separate tokens.
bool IsTokenBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
}  // namespace

// Commas inside parentheses stay in the token, but a blank ends it even there: "v(1,2),r1" gives
// "v(1,2)" and "r1", while "v(1, 2)" gives "v(1," and "2)".
char* NextToken(const char*& cursor) {
  if (!cursor) return nullptr;
  const char* p = cursor;
  while (IsTokenBlank(*p) || *p == ',') ++p;
  if (!*p) {
    cursor = p;
    return nullptr;
  }
  const char* start = p;
  int depth = 0;
  for (; *p; ++p) {
    if (*p == '(') ++depth;
    else if (*p == ')') --depth;
    else if (IsTokenBlank(*p) || (*p == ',' && depth <= 0)) break;
  }
  char* token = CopyPascalString(std::string(start, p));
  while (IsTokenBlank(*p) || *p == ',') ++p;
  // Already past the separators that follow, so a cursor at the terminator means no token is left.
  cursor = p;
  return token;
}

bool NextTokenStr(std::string& text, std::string& token) {
  const char* cursor = text.c_str();
  char* t = NextToken(cursor);
  token = t ? t : "";
  EngineFree(t);
  // The cursor points into text's own buffer, so text must not change before this; token has to be
  // a different string.
  text.erase(0, static_cast<std::size_t>(cursor - text.c_str()));
  return !token.empty();
}

// NextToken's rules read from the back, so a closing parenthesis raises the depth: "r1 v(1,2) ,"
// yields "v(1,2)" and leaves "r1".
bool LastTokenStr(std::string& text, std::string& token) {
  std::size_t end = text.size();
  while (end > 0 && (IsTokenBlank(text[end - 1]) || text[end - 1] == ',')) --end;
  if (end == 0) {
    text.clear();
    token.clear();
    return false;
  }
  std::size_t begin = end;
  int depth = 0;
  while (begin > 0) {
    char c = text[begin - 1];
    if (c == ')') ++depth;
    else if (c == '(') --depth;
    else if (IsTokenBlank(c) || (c == ',' && depth <= 0)) break;
    --begin;
  }
  token = text.substr(begin, end - begin);
  while (begin > 0 && (IsTokenBlank(text[begin - 1]) || text[begin - 1] == ',')) --begin;
  text.erase(begin);
  return true;
}

// ---- numbers ----

float StrToFloatScaled(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  while (first < last && *first == ' ') ++first;
  if (first < last && *first == '+') ++first;
  double value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() && ec != std::errc::result_out_of_range) return 0.0f;
  // A decimal comma is read as the point.
  if (ptr < last && *ptr == ',') {
    // The first parse stopped at the comma, so the number is read again from a copy. One character
    // replaces one, so offsets in the copy hold for the original: "2,5k" reads 2.5 and ptr lands
    // on the "k", giving 2500.
    std::string swapped(first, last);
    swapped[static_cast<std::size_t>(ptr - first)] = '.';
    auto r = std::from_chars(swapped.data(), swapped.data() + swapped.size(), value);
    ptr = first + (r.ptr - swapped.data());
  }
  if (ptr < last) {
    // Clearing this bit turns a lower case ASCII letter into its capital, so both cases scale
    // alike.
    char c = static_cast<char>(*ptr & ~0x20);
    switch (c) {
      case 'F': value *= 1e-15; break;
      case 'G': value *= 1e9; break;
      case 'K': value *= 1e3; break;
      // "3MEG" is 3e6 and "3m" is 0.003; "mil" counts as plain milli here, unlike in
      // ReadNumberStr.
      case 'M': value *= CiPrefix("MEG", std::string(ptr, last).c_str()) ? 1e6 : 1e-3; break;
      case 'N': value *= 1e-9; break;
      case 'P': value *= 1e-12; break;
      case 'T': value *= 1e12; break;
      case 'U': value *= 1e-6; break;
      default: break;
    }
  }
  return static_cast<float>(value);
}

// Collects all digits as one whole number and keeps the point, exponent and suffix as a power of
// ten, applied once at the end: "1.5meg" has mantissa 15 and exponent -1 + 6 = 5, so 1.5e6. Text
// after the suffix is ignored, except a colon directly behind it.
double ReadNumberStr(const char* text, bool& error) {
  error = false;
  const char* p = text ? text : "";
  if (*p == '+') ++p;
  double sign = 1;
  if (*p == '-') {
    sign = -1;
    ++p;
  }
  // A lone point passes this test and reads as 0.
  if (!IsDigit(*p) && *p != '.') {
    error = true;
    return 0;
  }
  double mantissa = 0;
  int exponent = 0;
  for (; IsDigit(*p); ++p) mantissa = mantissa * 10 + (*p - '0');
  if (*p == '.') {
    for (++p; IsDigit(*p); ++p) {
      mantissa = mantissa * 10 + (*p - '0');
      --exponent;
    }
  }
  if (*p == 'D' || *p == 'E' || *p == 'd' || *p == 'e') {
    ++p;
    int expSign = 1;
    if (*p == '+') ++p;
    else if (*p == '-') {
      expSign = -1;
      ++p;
    }
    int e = 0;
    // Digits beyond the limit are still consumed, so that the suffix is found, but no longer
    // added; e stays below a million.
    for (; IsDigit(*p); ++p)
      if (e < 100000) e = e * 10 + (*p - '0');
    exponent += expSign * e;
  }
  switch (ToLowerAscii(static_cast<unsigned char>(*p))) {
    case 'f':
      exponent -= 15;
      ++p;
      break;
    case 'g':
      exponent += 9;
      ++p;
      break;
    case 'k':
      exponent += 3;
      ++p;
      break;
    case 'n':
      exponent -= 9;
      ++p;
      break;
    case 'p':
      exponent -= 12;
      ++p;
      break;
    case 't':
      exponent += 12;
      ++p;
      break;
    case 'u':
      exponent -= 6;
      ++p;
      break;
    case 'm':
      // The longer suffixes are tried first, since a plain "m" would match them as milli.
      if (CiPrefix("meg", p)) {
        exponent += 6;
        p += 3;
      } else if (CiPrefix("mil", p)) {
        // A mil is a thousandth of an inch, 25.4e-6 metres.
        mantissa *= 25.4;
        exponent -= 6;
        p += 3;
      } else {
        exponent -= 3;
        ++p;
      }
      break;
    default: break;
  }
  // A colon right after the number or its suffix, as in "1:2", makes the whole text an error.
  if (*p == ':') {
    error = true;
    return 0;
  }
  return sign * mantissa * std::pow(10.0, exponent);
}
