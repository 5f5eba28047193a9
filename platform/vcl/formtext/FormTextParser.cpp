/*
 * Turns the text of a form definition into a TTextObject tree by recursive descent. TLexer cuts
 * tokens from the text on demand, and TParser holds one token of lookahead in token_, loaded for
 * the first time in its constructor. A parsing method finds the token it works from in token_ and
 * leaves there the first token after its construct. Binary data is the exception: the parser lets
 * the lexer read on from the '{' as raw characters, which works because nothing beyond the brace
 * has been read yet. The first fault throws, so no partial tree is returned.
 */
#include "FormTextParser.h"
#include <cctype>
#include <charconv>
#include <cmath>
#include "FormStreams.h"

namespace {
// The cast matters: bytes of UTF-8 text from 0x80 up can be negative as char, and the cctype
// functions are undefined for such values.
bool IsIdentStart(char c) { return std::isalpha(uint8_t(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(uint8_t(c)) || c == '_'; }

// The kind tells which fields count: string for String, integer for Integer, number and suffix for
// Float. The text of a String token stays empty, which is why Describe does not quote it.
struct TToken {
  enum TKind { End, Symbol, String, Integer, Float, Char };
  TKind kind = End;
  int line = 1;
  std::string text;  // the symbol, the character, or the number as written
  std::u16string string;
  int64_t integer = 0;
  long double number = 0;
  char suffix = 0;  // of a float: 's', 'c', 'd' or none
};

std::string Describe(const TToken& t) {
  switch (t.kind) {
    case TToken::End: return "the end of the text";
    case TToken::String: return "a string";
    default: return "'" + t.text + "'";
  }
}

// Appends a code point as UTF-16, above 0xFFFF as a surrogate pair. For 128512 (0x1F600) the rest
// is 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
void AppendUnit(std::u16string& out, uint32_t c) {
  if (c < 0x10000) {
    out += char16_t(c);
  } else {
    c -= 0x10000;
    out += char16_t(0xD800 + (c >> 10));
    out += char16_t(0xDC00 + (c & 0x3FF));
  }
}

// Reads through a view, so the text has to outlive the lexer. at_ is the next unread byte;
// whatever moves it past a line feed must also raise line_, or later faults name the wrong line.
class TLexer {
public:
  explicit TLexer(std::string_view text) : text_(text) {}

  TToken Next() {
    SkipSpace();
    TToken t;
    t.line = line_;
    // A fresh token is of kind End, and asking again at the end gives End again.
    if (at_ >= text_.size()) return t;
    char c = text_[at_];
    if (IsIdentStart(c)) return Symbol(t);
    if (c == '\'' || c == '#') return String(t);
    // A sign belongs to a number only when a digit or '$' follows directly. Otherwise '+' becomes
    // a Char token, which joins strings, and a lone '-' is refused as unexpected.
    if (std::isdigit(uint8_t(c)) || c == '$' ||
        ((c == '-' || c == '+') && at_ + 1 < text_.size() &&
         (std::isdigit(uint8_t(text_[at_ + 1])) || text_[at_ + 1] == '$')))
      return Number(t);
    if (std::string_view("=:[](),<>{}+").find(c) == std::string_view::npos)
      throw EFormTextError(line_, std::string("unexpected character '") + c + "'");
    t.kind = TToken::Char;
    t.text = std::string(1, c);
    ++at_;
    return t;
  }

  // The hex digits of binary data up to its '}', which is consumed.
  std::vector<uint8_t> HexUntilBrace(int openLine) {
    std::vector<uint8_t> data;
    // The high digit waiting for its partner, or -1. White space does not reset it, so "0 A" gives
    // the one byte 0x0A even across a line end.
    int pending = -1;
    for (;; ++at_) {
      // Reported at the opening brace, since the text's last line would say little about where the
      // data began.
      if (at_ >= text_.size()) throw EFormTextError(openLine, "binary data not closed with '}'");
      char c = text_[at_];
      if (c == '}') break;
      if (c == '\n') ++line_;
      if (std::isspace(uint8_t(c))) continue;
      if (!std::isxdigit(uint8_t(c))) throw EFormTextError(line_, std::string("'") + c + "' in binary data");
      int digit = std::isdigit(uint8_t(c)) ? c - '0' : std::tolower(uint8_t(c)) - 'a' + 10;
      if (pending < 0) pending = digit;
      else data.push_back(uint8_t(pending * 16 + digit)), pending = -1;
    }
    if (pending >= 0) throw EFormTextError(line_, "binary data with an odd number of hex digits");
    ++at_;
    return data;
  }

private:
  void SkipSpace() {
    while (at_ < text_.size() && std::isspace(uint8_t(text_[at_]))) {
      if (text_[at_] == '\n') ++line_;
      ++at_;
    }
  }

  // Identifiers, dotted for property paths and qualified names.
  TToken Symbol(TToken& t) {
    size_t start = at_;
    for (;;) {
      while (at_ < text_.size() && IsIdentChar(text_[at_])) ++at_;
      // A dot is taken only when an identifier can start after it, so a symbol does not end in a
      // dot. "Form2.Edit1" is one symbol.
      if (at_ + 1 < text_.size() && text_[at_] == '.' && IsIdentStart(text_[at_ + 1])) ++at_;
      else break;
    }
    t.kind = TToken::Symbol;
    t.text = std::string(text_.substr(start, at_ - start));
    if (t.text.size() > 255) throw EFormTextError(line_, "identifier longer than 255 characters");
    return t;
  }

  // Quoted runs and character codes written next to each other: one string.
  TToken String(TToken& t) {
    t.kind = TToken::String;
    // Only parts that touch are joined here: 'a'#13'b' is one token, while 'a' 'b' with a space
    // gives two, as the elements of a list need.
    while (at_ < text_.size() && (text_[at_] == '\'' || text_[at_] == '#')) {
      if (text_[at_] == '#') {
        ++at_;
        bool hex = at_ < text_.size() && text_[at_] == '$';
        if (hex) ++at_;
        size_t start = at_;
        while (at_ < text_.size() && (hex ? std::isxdigit(uint8_t(text_[at_])) : std::isdigit(uint8_t(text_[at_]))))
          ++at_;
        uint32_t code = 0;
        auto [end, ec] = std::from_chars(text_.data() + start, text_.data() + at_, code, hex ? 16 : 10);
        // Refuses a '#' without digits, a code that overflows, one beyond Unicode's last code
        // point, and the surrogate range 0xD800 to 0xDFFF, which holds no characters.
        if (start == at_ || ec != std::errc() || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
          throw EFormTextError(line_, "bad character code after '#'");
        AppendUnit(t.string, code);
        continue;
      }
      ++at_;
      for (;;) {
        if (at_ >= text_.size() || text_[at_] == '\n') throw EFormTextError(line_, "string not closed on its line");
        char c = text_[at_];
        if (c == '\'') {
          // A doubled quote stands for one quote inside the string, so the character after a quote
          // decides whether the run ends.
          if (at_ + 1 < text_.size() && text_[at_ + 1] == '\'') {
            t.string += u'\'';
            at_ += 2;
            continue;
          }
          ++at_;
          break;
        }
        AppendUnit(t.string, Utf8Char());
      }
    }
    return t;
  }

  // The text is UTF-8: one character of it.
  uint32_t Utf8Char() {
    uint8_t b = uint8_t(text_[at_++]);
    if (b < 0x80) return b;
    // The number of continuation bytes the lead byte announces; 0x80 to 0xBF is itself a
    // continuation byte and cannot start a character.
    int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (more < 0 || b >= 0xF8) throw EFormTextError(line_, "text that is not UTF-8");
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // further bytes. For C2 B5 this leaves 2, and the loop makes (2 << 6) | 0x35 = 0xB5.
    uint32_t c = b & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
      if (at_ >= text_.size() || (uint8_t(text_[at_]) & 0xC0) != 0x80)
        throw EFormTextError(line_, "text that is not UTF-8");
      c = (c << 6) | (uint8_t(text_[at_++]) & 0x3F);
    }
    return c;
  }

  TToken Number(TToken& t) {
    size_t start = at_;
    bool negative = text_[at_] == '-';
    // Next accepted the sign only with a character after it, so reading text_[at_] below stays
    // within the text.
    if (text_[at_] == '-' || text_[at_] == '+') ++at_;
    if (text_[at_] == '$') {
      size_t digits = ++at_;
      while (at_ < text_.size() && std::isxdigit(uint8_t(text_[at_]))) ++at_;
      // Unsigned, so that all sixteen hex digits fit: $FFFFFFFFFFFFFFFF is read in full and
      // becomes -1 as int64_t.
      uint64_t v = 0;
      auto [end, ec] = std::from_chars(text_.data() + digits, text_.data() + at_, v, 16);
      if (digits == at_ || ec != std::errc()) throw EFormTextError(line_, "bad hex number");
      t.kind = TToken::Integer;
      t.integer = negative ? -int64_t(v) : int64_t(v);
      t.text = std::string(text_.substr(start, at_ - start));
      return t;
    }
    while (at_ < text_.size() && std::isdigit(uint8_t(text_[at_]))) ++at_;
    bool isFloat = false;
    if (at_ + 1 < text_.size() && text_[at_] == '.' && std::isdigit(uint8_t(text_[at_ + 1]))) {
      isFloat = true;
      for (++at_; at_ < text_.size() && std::isdigit(uint8_t(text_[at_]));) ++at_;
    }
    // The exponent is taken only when digits follow it. In "1e" the letter is left unread and the
    // check for a trailing identifier character refuses the number.
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      size_t e = at_ + 1;
      if (e < text_.size() && (text_[e] == '-' || text_[e] == '+')) ++e;
      if (e < text_.size() && std::isdigit(uint8_t(text_[e]))) {
        isFloat = true;
        for (at_ = e; at_ < text_.size() && std::isdigit(uint8_t(text_[at_]));) ++at_;
      }
    }
    // Cut before the suffix is looked at, so from_chars gets the digits alone. It accepts a
    // leading '-' but not a '+', hence the prefix removal.
    std::string_view digits = text_.substr(start, at_ - start);
    if (digits[0] == '+') digits.remove_prefix(1);
    // The letter is a suffix only when it ends the word: "1.5s" is a single, "1.5st" a bad number.
    // A suffix also makes a float of whole digits, so "2c" is a currency of 2.
    if (at_ < text_.size() && std::string_view("sScCdD").find(text_[at_]) != std::string_view::npos &&
        !(at_ + 1 < text_.size() && IsIdentChar(text_[at_ + 1]))) {
      isFloat = true;
      t.suffix = char(std::tolower(uint8_t(text_[at_++])));
    }
    t.text = std::string(text_.substr(start, at_ - start));
    if (at_ < text_.size() && IsIdentChar(text_[at_])) throw EFormTextError(line_, "bad number '" + t.text + "...'");
    if (isFloat) {
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), t.number);
      if (ec != std::errc() || !std::isfinite(t.number))
        throw EFormTextError(line_, "number out of range: " + t.text);
      t.kind = TToken::Float;
    } else {
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), t.integer);
      if (ec != std::errc()) throw EFormTextError(line_, "number out of range: " + t.text);
      t.kind = TToken::Integer;
    }
    return t;
  }

  std::string_view text_;
  size_t at_ = 0;
  int line_ = 1;
};

// Builds the tree from the tokens. token_ is the next token not yet consumed, and a method that
// accepts it must call Advance before it returns or looks further.
class TParser {
public:
  explicit TParser(std::string_view text) : lexer_(text) { Advance(); }

  TTextObject Root() {
    if (!IsObjectKeyword()) throw EFormTextError(token_.line, "expected 'object', found " + Describe(token_));
    TTextObject root = Object();
    if (token_.kind != TToken::End)
      throw EFormTextError(token_.line, "expected the end of the text after the root's 'end', found " + Describe(token_));
    return root;
  }

private:
  void Advance() { token_ = lexer_.Next(); }
  bool IsChar(char c) const { return token_.kind == TToken::Char && token_.text[0] == c; }
  // Keywords are ordinary symbols compared without regard to case, so "OBJECT" opens an object
  // too. What a word means depends on where it stands; "item" is special only inside a collection.
  bool IsWord(const char* word) const { return token_.kind == TToken::Symbol && SameText(token_.text, word); }
  bool IsObjectKeyword() const { return IsWord("object") || IsWord("inherited") || IsWord("inline"); }
  void Expect(char c, const std::string& after) {
    if (!IsChar(c))
      throw EFormTextError(token_.line, std::string("expected '") + c + "' " + after + ", found " + Describe(token_));
    Advance();
  }
  // A component or class name: an identifier without dots.
  std::string Name(const char* what) {
    if (token_.kind != TToken::Symbol || token_.text.find('.') != std::string::npos)
      throw EFormTextError(token_.line, std::string("expected ") + what + ", found " + Describe(token_));
    std::string name = token_.text;
    Advance();
    return name;
  }

  TTextObject Object() {
    TTextObject o;
    o.line = token_.line;
    o.flags = IsWord("inherited") ? ffInherited : IsWord("inline") ? ffInline : 0;
    Advance();
    // Whether this is the component's name or its class shows only at the next token: with a ':'
    // it is the name, without one the class of an unnamed object.
    std::string first = Name("a component name or class");
    if (IsChar(':')) {
      Advance();
      o.name = first;
      o.className = Name("a class name after ':'");
    } else {
      o.className = first;
    }
    if (IsChar('[')) {
      Advance();
      if (token_.kind != TToken::Integer) throw EFormTextError(token_.line, "expected the child position after '['");
      // The flag, not the value, records that a position was given, so [0] differs from no
      // position at all.
      o.flags |= ffChildPos;
      o.childPos = int(token_.integer);
      Advance();
      Expect(']', "after the child position");
    }
    for (;;) {
      // Reported at the object's own line. An 'end' closes the innermost open object, so when a
      // nested one lacks its own, it takes the outer one's and the fault names the outer object.
      if (token_.kind == TToken::End)
        throw EFormTextError(o.line, "'end' missing for " + (o.name.empty() ? o.className : o.name));
      if (IsWord("end")) break;
      // Once there is a nested object, properties are refused: the binary form has one property
      // list, which stands before the children.
      if (IsObjectKeyword()) o.children.push_back(Object());
      else if (!o.children.empty())
        throw EFormTextError(token_.line, "expected 'object' or 'end' after a nested object, found " + Describe(token_));
      else o.properties.push_back(Property());
    }
    Advance();
    return o;
  }

  TTextProperty Property() {
    TTextProperty p;
    p.line = token_.line;
    if (token_.kind != TToken::Symbol) throw EFormTextError(token_.line, "expected a property name, found " + Describe(token_));
    p.name = token_.text;
    Advance();
    Expect('=', "after " + p.name);
    p.value = Value();
    return p;
  }

  TTextValue Value() {
    TTextValue v;
    v.line = token_.line;
    switch (token_.kind) {
      case TToken::String:
        v.kind = TTextValue::String;
        v.text = token_.string;
        // Advance steps past the first string. Each round then takes one '+' and one string, so a
        // '+' with no string after it is a fault.
        for (Advance(); IsChar('+');) {
          Advance();
          if (token_.kind != TToken::String) throw EFormTextError(token_.line, "expected a string after '+'");
          v.text += token_.string;
          Advance();
        }
        return v;
      case TToken::Integer:
        v.kind = TTextValue::Integer;
        v.integer = token_.integer;
        Advance();
        return v;
      case TToken::Float: return Float(v);
      case TToken::Symbol:
        v.kind = TTextValue::Ident;
        v.ident = token_.text;
        Advance();
        return v;
      case TToken::End: throw EFormTextError(token_.line, "expected a value, found the end of the text");
      case TToken::Char: break;
    }
    char c = token_.text[0];
    if (c == '{') {  // raw hex digits, not tokens
      v.kind = TTextValue::Binary;
      // token_ is still the '{' and the lexer stands right behind it. An Advance before this call
      // would swallow the first digits as a token; the one after it loads what follows the '}'.
      v.binary = lexer_.HexUntilBrace(v.line);
      Advance();
      return v;
    }
    // Consumes the opening bracket, so the cases below start at the first token inside it.
    Advance();
    if (c == '[') return Set(v);
    if (c == '(') {
      v.kind = TTextValue::List;
      while (!IsChar(')')) {
        if (token_.kind == TToken::End) throw EFormTextError(v.line, "list not closed with ')'");
        // Elements follow each other without separators and may be lists themselves. A token that
        // cannot start a value makes the nested call throw, so the loop cannot stall on it.
        v.list.push_back(Value());
      }
      Advance();
      return v;
    }
    if (c == '<') return Collection(v);
    throw EFormTextError(v.line, std::string("expected a value, found '") + c + "'");
  }

  TTextValue Float(TTextValue& v) {
    v.number = token_.number;
    switch (token_.suffix) {
      case 's': v.kind = TTextValue::Single; break;
      case 'd': v.kind = TTextValue::Date; break;
      case 'c':
        v.kind = TTextValue::Currency;
        // Keeps the scaled value within int64_t: 9.2e14 * 10000 is 9.2e18, just under the limit of
        // about 9.22e18. A value of 2.5 is stored as 25000.
        if (std::fabs(v.number) >= 9.2e14L) throw EFormTextError(v.line, "currency out of range: " + token_.text);
        v.integer = std::llround(v.number * 10000);
        break;
      default: v.kind = TTextValue::Float;
    }
    Advance();
    return v;
  }

  TTextValue Set(TTextValue& v) {
    v.kind = TTextValue::Set;
    if (IsChar(']')) {
      Advance();
      return v;
    }
    for (;;) {
      // A member must follow the '[' and each comma, so "[akLeft,]" is refused; the empty set has
      // already returned above.
      v.set.push_back(Name("a set member"));
      if (IsChar(']')) break;
      Expect(',', "between set members");
    }
    Advance();
    return v;
  }

  TTextValue Collection(TTextValue& v) {
    v.kind = TTextValue::Collection;
    while (!IsChar('>')) {
      if (!IsWord("item"))
        throw EFormTextError(token_.line, "expected 'item' or '>' in a collection, found " + Describe(token_));
      TTextItem item;
      item.line = token_.line;
      Advance();
      // Property consumes its whole value, including the ends of items nested in it, so an 'end'
      // seen here closes this item.
      while (!IsWord("end")) {
        if (token_.kind == TToken::End) throw EFormTextError(item.line, "'end' missing for the item");
        item.properties.push_back(Property());
      }
      Advance();
      v.items.push_back(std::move(item));
    }
    Advance();
    return v;
  }

  TLexer lexer_;
  TToken token_;
};
}  // namespace

// The tree holds copies of its strings, so the text need not be kept once this returns.
TTextObject ParseFormText(std::string_view text) { return TParser(text).Root(); }
