/*
 * Cuts a netlist template into tokens and expands them into lines of text. Parse calls NextToken
 * until it gives null; conditional parts, bracket groups and the text after "#" become
 * sub-parsers, owned by their token and linked to their parent. Evaluate then walks the tokens and
 * appends to the last of the lines it is given, so a nested part can go on in the middle of a
 * line. Pins pass through ResolvePinNet and parameter values through GetValue, fed by the virtual
 * Resolve methods or the parameter list. Without a Parse first, Evaluate writes nothing.
 */
#include "NetlistTemplate.h"
#include <cstring>
#include "MessageBoxes.h"
#include "NumericParameters.h"
#include "ParameterData.h"
#include "SysUtils.h"

namespace {
// strchr also finds the terminating zero of its string, so a zero character has to be ruled out
// separately.
bool IsSpecial(char c) { return std::strchr("#%&?@[\\~", c) != nullptr && c != '\0'; }
bool IsIdChar(char c) {
  unsigned char u = (unsigned char)c;
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}
bool IsSeparator(char c) { return c != '\0' && std::strchr(",./;|", c) != nullptr; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string ReadId(const std::string& text, size_t& p) {
  size_t start = p;
  while (p < text.size() && IsIdChar(text[p])) ++p;
  return text.substr(start, p - start);
}

// Extends the last line and makes one only when there is none; a further line comes from a newline
// token or from Merge.
void WriteText(TStringList& lines, const std::string& text) {
  if (lines.Count() == 0) lines.Add("");
  lines.SetString(lines.Count() - 1, lines.Strings(lines.Count() - 1) + text);
}

// Strips blanks and control characters (codes below 33), so that an empty value leaves no gap
// behind.
void TrimLineEnd(TStringList& lines) {
  if (lines.Count() == 0) return;
  std::string line = lines.Strings(lines.Count() - 1);
  while (!line.empty() && (unsigned char)line.back() < 33) line.pop_back();
  lines.SetString(lines.Count() - 1, line);
}

// The first line continues the last line of Lines; the others follow it.
void Merge(TStringList& lines, const TStringList& more) {
  for (int i = 0; i < more.Count(); ++i) {
    if (i == 0) WriteText(lines, more.Strings(0));
    else lines.Add(more.Strings(i));
  }
}
}  // namespace

// "4,7k" becomes "4.7k", while "1,2,3", ",5" and "V(1,2)" come back unchanged.
std::string FixDecimalSeparator(const std::string& value) {
  if (value.find_first_of("()") != std::string::npos) return value;
  size_t comma = value.find(',');
  if (comma == std::string::npos || value.find(',', comma + 1) != std::string::npos) return value;
  // The two position tests stand first because they keep the digit tests on either side of the
  // comma within the string.
  if (comma == 0 || comma + 1 >= value.size() || !IsDigit(value[comma - 1]) || !IsDigit(value[comma + 1])) return value;
  std::string fixed = value;
  fixed[comma] = '.';
  return fixed;
}

TAbstractNetlistTemplateParser::TAbstractNetlistTemplateParser(std::string text, bool silent,
                                                               TNetNameMapCallback callback, int32_t callbackData,
                                                               TStringList* warnings, TStringList* errors)
    : callback_(std::move(callback)),
      callbackData_(callbackData),
      warnings_(warnings),
      errors_(errors),
      silent_(silent),
      text_(std::move(text)) {
  // Ignoring duplicates takes effect only in a sorted list, so both settings are needed.
  pins_.Sorted = true;
  pins_.Duplicates = TDuplicates::dupIgnore;
}

TAbstractNetlistTemplateParser::~TAbstractNetlistTemplateParser() = default;

// The silent flag is tested in Report, not here: a direct call gets through even on a silent
// parser.
void TAbstractNetlistTemplateParser::AddError(const std::string& message) {
  if (errors_) errors_->Add(message);
  else ShowErrorBox(message, "Error");
}

void TAbstractNetlistTemplateParser::AddWarning(const std::string& message) {
  if (warnings_) warnings_->Add(message);
  else ShowWarningBox(message, "Warning");
}

// Marks the parents too, so the outermost parser knows of a model named deep inside a conditional
// part.
void TAbstractNetlistTemplateParser::SetModelUsed() {
  for (auto* p = this; p; p = p->parent_) p->modelUsed_ = true;
}

// The result starts as the net name itself, so a callback that leaves it alone keeps the name.
std::string TAbstractNetlistTemplateParser::MapNetName(const std::string& netName, int pinKind) const {
  std::string result = netName;
  if (callback_) callback_(callbackData_, netName, pinKind, result);
  return result;
}

// Null means the end of the text or a syntax error alike; after an error the tokens read so far
// stay and are still expanded. Tokens are appended, so call this once per parser.
void TAbstractNetlistTemplateParser::Parse() {
  size_t position = 0;
  while (auto token = NextToken(position)) tokens_.push_back(std::move(token));
}

std::unique_ptr<TAbstractNetlistTemplateToken> TAbstractNetlistTemplateParser::NewToken(TNetlistTemplateTokenKind kind,
                                                                                        std::string text) {
  auto token = std::make_unique<TAbstractNetlistTemplateToken>();
  token->Parser = this;
  token->Kind = kind;
  token->Text = std::move(text);
  return token;
}

std::unique_ptr<TAbstractNetlistTemplateParser> TAbstractNetlistTemplateParser::SubParser(const std::string& text,
                                                                                          int group) {
  auto sub = CreateSubParser(text);
  sub->parent_ = this;
  sub->groupNumber_ = group;
  sub->Parse();
  return sub;
}

// Quotes allow names with blanks or other characters that ReadId stops at. A missing closing quote
// uses up the rest of the text and gives an empty name.
std::string TAbstractNetlistTemplateParser::ReadName(size_t& p) {
  if (p < text_.size() && text_[p] == '"') {
    size_t close = text_.find('"', p + 1);
    if (close == std::string::npos) {
      Report("Expected closing delimiter");
      p = text_.size();
      return {};
    }
    std::string name = text_.substr(p + 1, close - p - 1);
    p = close + 1;
    return name;
  }
  return ReadId(text_, p);
}

// The character that opens a part also closes it, so the other separators may appear inside:
// "/a,b/" gives "a,b". Each part has its own pair, as in "?X/yes//no/". An empty part still sets
// found.
std::string TAbstractNetlistTemplateParser::ReadSeparatedText(size_t& p, bool required, bool& found) {
  found = false;
  if (p < text_.size() && IsSeparator(text_[p])) {
    size_t close = text_.find(text_[p], p + 1);
    if (close == std::string::npos) {
      Report("Expected closing Separator");
      p = text_.size();
      return {};
    }
    found = true;
    std::string part = text_.substr(p + 1, close - p - 1);
    p = close + 1;
    return part;
  }
  if (required) Report("Expected Separator Character");
  return {};
}

std::unique_ptr<TAbstractNetlistTemplateToken> TAbstractNetlistTemplateParser::NextToken(size_t& p) {
  if (p >= text_.size()) return nullptr;
  size_t start = p;
  while (p < text_.size() && !IsSpecial(text_[p])) ++p;
  // Plain text ends before the special character, which the next call then picks up.
  if (p > start) return NewToken(ntText, text_.substr(start, p - start));
  const char special = text_[p++];
  // Past this test text_[p] is a valid character, which the cases below rely on when they look one
  // ahead.
  if (p >= text_.size()) return nullptr;  // a special character last writes nothing
  switch (special) {
    case '%': {
      std::string id = ReadId(text_, p);
      if (id.empty()) {
        if (text_[p] == '%') {
          ++p;
          return NewToken(ntText, "%");
        }
        Report("Expected Alphanumeric Pin ID after % character");
        return nullptr;
      }
      pins_.Add(id);
      return NewToken(ntPin, id);
    }
    case '@':
    case '&': {
      std::string name = ReadName(p);
      if (name.empty()) {
        Report("Expected parameter name");
        return nullptr;
      }
      // Both kinds write the value; they differ only when it is empty, which "@" reports and "&"
      // does not.
      return NewToken(special == '@' ? ntValue : ntOptionalValue, name);
    }
    case '?':
    case '~': {
      std::string name = ReadName(p);
      bool found = false, foundElse = false;
      std::string first = ReadSeparatedText(p, true, found);
      // The second part is the else branch. It is looked for only after a complete first one, and
      // an empty one counts as no else.
      std::string second = found ? ReadSeparatedText(p, false, foundElse) : std::string();
      if (name.empty()) {
        Report("Expected parameter name");
        return nullptr;
      }
      if (first.empty()) {
        Report("Expected separator character after parameter name");
        return nullptr;
      }
      bool withElse = !second.empty();
      auto token = NewToken(
          special == '?' ? (withElse ? ntIfDefinedElse : ntIfDefined) : (withElse ? ntIfUndefinedElse : ntIfUndefined),
          name);
      // The branches are templates themselves and are parsed now, so errors in a branch show up
      // even if it is never expanded.
      token->First = SubParser(first);
      if (withElse) token->Second = SubParser(second);
      return token;
    }
    case '#': {
      std::string name = ReadName(p);
      bool found = false;
      std::string part = ReadSeparatedText(p, true, found);
      if (part.empty()) {
        Report(name.empty() ? "Expected separator character after # character"
                            : "Expected separator character after parameter name");
        return nullptr;
      }
      auto token = NewToken(name.empty() ? ntRestIfNotBlank : ntRestIfDefined, name);
      token->First = SubParser(part);
      // The whole remaining text becomes the second part, because the token decides over it as
      // well. That makes it the last token of this parser.
      token->Second = SubParser(text_.substr(p));
      p = text_.size();
      return token;
    }
    case '[': {
      // The first "]" closes the group, so groups cannot be nested.
      size_t close = text_.find(']', p);
      std::string group;
      if (close == std::string::npos) {
        Report("Expected closing brace ]");
        p = text_.size();
      } else {
        group = text_.substr(p, close - p);
        p = close + 1;
      }
      // The number given to the sub-parser later serves as the pin kind of the pins directly in
      // the group.
      if (!firstGroupSeen_ || !secondGroupSeen_) {
        int number = firstGroupSeen_ ? 2 : 1;
        (number == 1 ? firstGroupSeen_ : secondGroupSeen_) = true;
        auto token = NewToken(number == 1 ? ntFirstGroup : ntSecondGroup);
        token->First = SubParser(group, number);
        return token;
      }
      // An empty text token instead of null, which would end the parse here.
      return NewToken(ntText);  // a third group writes nothing
    }
    default:  // '\'
      if (text_[p] == 'N' || text_[p] == 'n') {
        ++p;
        return NewToken(ntNewLine);
      }
      // The character after the backslash is not consumed; the next call reads it as usual.
      return NewToken(ntText, "\\");
  }
}

void TAbstractNetlistTemplateParser::Evaluate(TStringList& lines, const TParameterDataList* parameters) {
  for (auto& token : tokens_) EvaluateToken(*token, lines, parameters);
}

std::string TAbstractNetlistTemplateParser::FindParameterValue(const std::string& name,
                                                               const TParameterDataList& parameters) {
  // Asking for the model is enough to mark it used, even if the list has no such parameter.
  if (SameText(name, "MODEL")) SetModelUsed();
  auto* item = parameters.FindByName(name);
  std::string value = item ? item->Value : std::string();
  if (item && SameText(name, "Designator")) {
    std::string prefix = GetParameterValueText(parameters, "Spice Prefix");
    if (prefix.empty()) Report("No Spice Prefix specified");
    else if (!value.empty() && UpperCase(value.substr(0, 1)) != UpperCase(prefix.substr(0, 1))) value = prefix + value;
  }
  return value;
}

// The full id is tried first. Only if it has no net is a last letter A, I, O or V taken as pin
// kind 0 to 3: "3V" then means pin "3" with kind 3.
std::string TAbstractNetlistTemplateParser::ResolvePinNet(const std::string& pinId,
                                                          const TParameterDataList* parameters) {
  // Net names are written whole: two long names alike in their first 255
  // characters must stay two nets.
  std::string net = ResolveNetName(pinId, parameters);
  int kind = -1;
  if (net.empty() && pinId.size() > 1) {
    static const char kSuffixes[] = "AIOV";
    const char* suffix = std::strchr(kSuffixes, std::toupper((unsigned char)pinId.back()));
    if (suffix) {
      net = ResolveNetName(pinId.substr(0, pinId.size() - 1), parameters);
      kind = int(suffix - kSuffixes);
    }
  }
  if (net.empty()) {
    Report("Could not map Pin (" + pinId + ")");
    return {};
  }
  if (!silent_ && NetNamesAvailable()) {
    for (char c : net)
      if (!IsIdChar(c)) {
        // One warning per net is enough, hence the break; the name itself is used as it is.
        AddWarning("Net name (" + net + ") contains non-alphanumeric characters.");
        break;
      }
  }
  // A kind from the suffix wins over the group number, which is 0 outside a group.
  return MapNetName(net, kind >= 0 ? kind : groupNumber_);
}

// Pins inside the value are replaced by their nets: "V(%1,%2)" with nets A and B gives "V(A,B)",
// and "%%" gives "%". Inserted net names are not scanned again. hadPin is set even when a pin
// could not be mapped.
std::string TAbstractNetlistTemplateParser::GetValue(const std::string& name, const TParameterDataList* parameters,
                                                     bool& hadPin) {
  std::string value = parameters ? FindParameterValue(name, *parameters) : ResolveParameter(name);
  hadPin = false;
  std::string out;
  for (size_t i = 0; i < value.size();) {
    if (value[i] != '%') {
      out += value[i++];
      continue;
    }
    if (i + 1 < value.size() && value[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    size_t p = i + 1;
    std::string id = ReadId(value, p);
    if (id.empty()) {
      // A "%" without an id is copied as it stands, and the step forward keeps the loop from
      // stalling on it.
      out += value[i++];
      continue;
    }
    hadPin = true;
    out += ResolvePinNet(id, parameters);
    i = p;
  }
  return out;
}

void TAbstractNetlistTemplateParser::EvaluateToken(const TAbstractNetlistTemplateToken& token, TStringList& lines,
                                                   const TParameterDataList* parameters) {
  // Defined means that the expanded value is not empty; a parameter that exists but is blank
  // counts as undefined. The test runs the full expansion, including its reports and the model
  // mark.
  auto defined = [&] {
    bool hadPin = false;
    return !GetValue(token.Text, parameters, hadPin).empty();
  };
  switch (token.Kind) {
    case ntText: WriteText(lines, token.Text); break;
    case ntNewLine: lines.Add(""); break;
    case ntFirstGroup:
    case ntSecondGroup:
      WriteText(lines, "[");
      token.First->Evaluate(lines, parameters);
      WriteText(lines, "]");
      break;
    case ntPin: WriteText(lines, ResolvePinNet(token.Text, parameters)); break;
    case ntValue:
    case ntOptionalValue: {
      bool hadPin = false;
      std::string value = GetValue(token.Text, parameters, hadPin);
      std::string kind = parameters ? GetParameterValueText(*parameters, "Kind") : ResolveParameter("Kind");
      std::string subKind = parameters ? GetParameterValueText(*parameters, "SubKind") : ResolveParameter("SubKind");
      // Only numeric parameters get the decimal point, since a comma in other text may be meant as
      // one.
      if (!value.empty() && IsNumericParameter(token.Text, kind, subKind, hadPin)) value = FixDecimalSeparator(value);
      if (!value.empty()) WriteText(lines, value);
      else {
        // Takes back the blank before the missing value: "R1 A B &TC" without TC ends as "R1 A B".
        TrimLineEnd(lines);
        if (token.Kind == ntValue) Report("Parameter Undefined (" + token.Text + ")");
      }
      break;
    }
    case ntIfDefined:
      if (defined()) token.First->Evaluate(lines, parameters);
      break;
    case ntIfUndefined:
      if (!defined()) token.First->Evaluate(lines, parameters);
      break;
    // Second can be used unchecked: NextToken gives the else kinds only to tokens that have both
    // parts.
    case ntIfDefinedElse: (defined() ? token.First : token.Second)->Evaluate(lines, parameters); break;
    case ntIfUndefinedElse: (defined() ? token.Second : token.First)->Evaluate(lines, parameters); break;
    case ntRestIfDefined:
    case ntRestIfNotBlank: {
      // When the named parameter is undefined, the rest of the template is dropped along with the
      // part.
      if (token.Kind == ntRestIfDefined && !defined()) break;
      // The lists are separate because the rest decides whether the part is written at all. In
      // "R1#/ PARAMS: /&TC", TC = 5 gives "R1 PARAMS: 5", and an empty TC leaves "R1".
      TStringList part, rest;
      token.First->Evaluate(part, parameters);
      token.Second->Evaluate(rest, parameters);
      // Only the first line of the rest is tested, so a blank first line drops the lines after it
      // too.
      if (token.Kind == ntRestIfNotBlank && (rest.Count() == 0 || Trim(rest.Strings(0)).empty())) break;
      Merge(lines, part);
      Merge(lines, rest);
      break;
    }
  }
}
