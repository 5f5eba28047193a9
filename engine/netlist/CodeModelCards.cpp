/*
 * Turns an A card into a code model instance, creating the model it names on first use.
 * ParseCodeModelCard runs a TCodeModelCardParser, which takes the last token as the model name,
 * has GetCodeModelModel create the model and read its parameters through MIFgetValue, then reads
 * the connections in the order of the device's connection table and checks sizes and parameters at
 * the end. Event ports are also entered in the circuit's shared event data. Text passes through
 * ReadCardToken, and the parser holds one token while the cursor already stands at the next. An
 * empty string means success; the first message ends the card.
 */
#include "CodeModelCards.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "CardReader.h"
#include "DeckReader.h"
#include "EngineReferences.h"
#include "ModelCards.h"
#include "NumberReader.h"
#include "ResultCodes.h"
#include "SymbolTable.h"
#include "TAbstractCircuit.h"
#include "TAbstractSimulator.h"
#include "TCodeModelData.h"
#include "TEvtCircuitData.h"
#include "TParameterDescriptor.h"
#include "TValue.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"

namespace {
// Parentheses, commas and equals signs separate tokens just as blanks do, so "v(a,b)" reads as v,
// a, b.
bool IsSkipped(char c) { return c == '\t' || c == '\r' || c == ' ' || c == '(' || c == ')' || c == ',' || c == '='; }

// The test for '\0' is needed because strchr also finds the terminator of its string.
bool IsMark(char c) { return c != '\0' && std::strchr("%<>[]~", c) != nullptr; }

// This set is exactly the skipped characters, the marks and the end of text. ReadCardToken relies
// on that: a character that ended a token here but belonged to neither other set would give an
// empty token and leave the cursor where it was.
bool EndsToken(char c) { return c == '\0' || std::strchr("\t\r %(),<=>[]~", c) != nullptr; }

// The value reader keeps the last token it read until the simulation ends.
struct TCodeModelCardsState {
  std::string LastToken;
};
TCodeModelCardsState codeModelCardsState;

// A negative type stands for an unknown device type and is answered with null before the simulator
// is asked.
TAbstractDeviceInfo* InfoOf(int32_t type) {
  TAbstractSimulator* simulator = CurrentSimulator();
  return simulator && type >= 0 ? simulator->GetDeviceInfo(type) : nullptr;
}

// The row is overwritten at every step of the search, so its contents mean something only when the
// answer is true.
bool FindRow(int32_t type, const std::string& keyword, TParameterDescriptor& row, bool auxiliary) {
  TAbstractDeviceInfo* info = InfoOf(type);
  if (!info) return false;
  int32_t count = auxiliary ? info->GetAuxParamCount() : info->GetModelParamCount();
  for (int32_t i = 0; i < count; ++i) {
    if (auxiliary) info->GetAuxParam(i, row);
    else info->GetModelParam(i, row);
    if (row.Keyword && CiEqual(row.Keyword, keyword)) return true;
  }
  return false;
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // Higher than the largest base, 36, so the digit loop of StrToLong stops at such a character and
  // at the end of the text.
  return 99;
}

// Flags share the integer vector because ReadElement stores them as 0 and 1. An unknown base type
// gets a string vector here, but ReadElement then refuses its first element.
std::unique_ptr<TAbstractValue> EmptyVector(uint32_t base) {
  switch (base) {
    case ptFlag:
    case ptInteger: return std::make_unique<TIntegerVectorValue>();
    case ptReal: return std::make_unique<TRealVectorValue>();
    case ptComplex: return std::make_unique<TComplexVectorValue>();
    default: return std::make_unique<TStringVectorValue>();
  }
}

// One element by the base type: appended to a vector, or the scalar result.
bool ReadElement(TAbstractCircuit* circuit, const char*& cursor, const std::string& token, int kind, uint32_t base,
                 TAbstractValue* vector, std::unique_ptr<TAbstractValue>& scalar, int lineNumber,
                 std::string& errorText, TSymbolTable* table) {
  // A non-null vector receives the element and scalar stays empty; with a null vector the element
  // becomes the scalar. On failure the error text is set and false returned in one statement by
  // the comma operator.
  switch (base) {
    case ptFlag: {
      int flag;
      if (CiEqual(token, "t") || CiEqual(token, "true")) flag = 1;
      else if (CiEqual(token, "f") || CiEqual(token, "false")) flag = 0;
      else return errorText = "Bad boolean value", false;
      if (vector) vector->AppendInteger(flag);
      else scalar = std::make_unique<TIntegerValue>(flag);
      return true;
    }
    case ptInteger: {
      const char* end = nullptr;
      bool range = false;
      // Base 0 lets the prefix choose: "0x1F" is 31, "017" is 15 and "17" is 17. The whole token
      // must be used up, otherwise the general number reader gets a try. "08" stops at the 8,
      // which is no octal digit, and so goes on to ReadNumber.
      int32_t number = StrToLong(token.c_str(), end, 0, range);
      if (!(end && *end == '\0' && end != token.c_str() && !range)) {
        const char* p = token.c_str();
        int error = 0;
        std::string text;
        double real = ReadNumber(p, error, text, true, true);
        if (error) return errorText = "Bad integer, octal, or hex value", false;
        // A real number is rounded to the nearest integer, halves away from zero, so 2.6 becomes
        // 3.
        number = static_cast<int32_t>(std::lround(real));
      }
      if (vector) vector->AppendInteger(number);
      else scalar = std::make_unique<TIntegerValue>(number);
      return true;
    }
    case ptReal: {
      const char* p = token.c_str();
      int error = 0;
      std::string text;
      std::unique_ptr<TAbstractValue> value =
          ReadValueOrExpression(p, error, text, true, true, true, lineNumber, table, circuit);
      if (!value || error) return errorText = "Bad real value", false;
      // A vector keeps just the number the value yields at this moment, while a scalar keeps the
      // value object that the reader returned.
      if (vector) vector->AppendReal(value->AsReal());
      else scalar = std::move(value);
      return true;
    }
    case ptComplex: {
      double parts[2] = {0.0, 0.0};
      // The "<" has been read by the caller and arrives as kind. For "<1.5 -2>" the loop then
      // reads 1.5 and -2, and the ">" is read after it. The first bad part ends the loop, and the
      // closing mark is then not looked for.
      bool ok = kind == tkLess;
      for (double& part : parts) {
        if (!ok) break;
        int partKind = 0;
        std::string number = ReadCodeModelToken(cursor, partKind);
        const char* p = number.c_str();
        int error = 0;
        std::string text;
        part = ReadNumber(p, error, text, true, true);
        ok = partKind == tkName && error == 0;
      }
      int closeKind = 0;
      if (ok) ReadCodeModelToken(cursor, closeKind);
      if (!ok || closeKind != tkGreater) return errorText = "Bad complex value", false;
      if (vector) vector->AppendComplex(parts[0], parts[1]);
      else scalar = std::make_unique<TComplexValue>(parts[0], parts[1]);
      return true;
    }
    case ptString:
      if (vector) vector->AppendString(token);
      else scalar = std::make_unique<TStringValue>(token);
      return true;
    default: return errorText = "Internal error - unexpected value type in MIFgetValue", false;
  }
}
}  // namespace

// Answers a heap string that the caller frees with EngineFree, or null when nothing but separators
// is left.
char* ReadCardToken(const char*& cursor) {
  const char* p = cursor;
  while (IsSkipped(*p)) ++p;
  if (!*p) {
    cursor = p;
    return nullptr;
  }
  const char* begin = p;
  const char* end;
  // Quotes are dropped from the token, and separators between them are kept. Without a closing
  // quote the token runs to the end of the text.
  if (*p == '"') {
    const char* close = std::strchr(p + 1, '"');
    begin = p + 1;
    end = close ? close : p + std::strlen(p);
    p = close ? close + 1 : end;
  } else if (IsMark(*p)) {
    // A mark is a token by itself even without blanks around it: "[a" gives "[" and then "a".
    end = ++p;
  } else if (*p == '{') {
    // Braces do not nest: the first "}" closes the expression.
    const char* close = std::strchr(p, '}');
    // The braces stay in the token, so an expression can still be told from a plain name or
    // number.
    end = p = close ? close + 1 : p + std::strlen(p);
  } else {
    while (!EndsToken(*p)) ++p;
    end = p;
  }
  while (IsSkipped(*p)) ++p;
  // Trailing separators have been passed over too, so the cursor stands at '\0' exactly when this
  // was the last token. The A card parser depends on this to tell the model name from the
  // connections.
  cursor = p;
  return CopyPascalString(std::string(begin, end));
}

std::string ReadCodeModelToken(const char*& cursor, int& kind) {
  char* raw = ReadCardToken(cursor);
  if (!raw) {
    kind = tkEnd;
    return {};
  }
  std::string token = raw;
  EngineFree(raw);
  static const char kMarks[] = "[]<>%~";
  const char* mark = token.size() == 1 ? std::strchr(kMarks, token[0]) : nullptr;
  // The kind of a mark is its index in kMarks, so the string and the tk constants have to keep the
  // same order.
  kind = mark ? static_cast<int>(mark - kMarks) : CiEqual(token, "null") ? tkNull : tkName;
  return token;
}

// When no digits are found the result is 0 and end equals text, which is how a caller tells "no
// number" from a real zero. A value out of range gives the nearest 32-bit limit and sets
// rangeError.
int32_t StrToLong(const char* text, const char*& end, int base, bool& rangeError) {
  rangeError = false;
  end = text;
  if (base < 0 || base == 1 || base > 36) return 0;
  const char* p = text;
  while (*p == '\t' || *p == '\r' || *p == ' ') ++p;
  bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  // The prefix counts only when a hex digit follows. "0x" alone is read as octal 0 with end at the
  // x.
  if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    // The leading 0 is not passed over, since it is itself an octal digit; this is what makes a
    // plain "0" a valid number.
    base = *p == '0' ? 8 : 10;
  }
  const char* digits = p;
  int64_t value = 0;
  for (; DigitValue(*p) < base; ++p) {
    value = value * base + DigitValue(*p);
    // Holding the value at 2^31 + 1 keeps long digit strings from overflowing 64 bits, yet it
    // stays out of range with either sign. Exactly 2^31 is let through, because -2147483648 is
    // valid.
    if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 2;  // saturated
  }
  if (p == digits) return 0;
  end = p;
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) {
    rangeError = true;
    return negative ? INT32_MIN : INT32_MAX;
  }
  return static_cast<int32_t>(value);
}

std::unique_ptr<TAbstractValue> MIFgetValue(TAbstractCircuit* circuit, const char*& cursor, uint32_t typeFlags,
                                            int lineNumber, std::string& errorText, TSymbolTable* table) {
  // The low byte is the base type, and ptVector is a separate flag on top of it.
  const uint32_t base = typeFlags & 0xFF;
  const bool isVector = (typeFlags & ptVector) != 0;
  int kind = 0;
  std::unique_ptr<TAbstractValue> result;
  if (isVector) {
    codeModelCardsState.LastToken = ReadCodeModelToken(cursor, kind);
    if (kind != tkLeftBracket) return errorText = "Array parameter expected - No array delimiter found", nullptr;
    result = EmptyVector(base);
  }
  // A scalar leaves the loop after one element. A vector such as "[1 2 3]" goes round once for
  // each element and once more for the "]"; if the text ends before that, it is an error.
  for (;;) {
    codeModelCardsState.LastToken = ReadCodeModelToken(cursor, kind);
    if (kind == tkEnd) return errorText = "Unexpected end of model card", nullptr;
    if (isVector && kind == tkRightBracket) {
      if (result->Count() == 0) return errorText = "Array parameter must have at least one value", nullptr;
      return result;
    }
    std::unique_ptr<TAbstractValue> scalar;
    // For a scalar, result is still null, and that null tells ReadElement to fill scalar instead.
    if (!ReadElement(circuit, cursor, codeModelCardsState.LastToken, kind, base, result.get(), scalar, lineNumber, errorText, table))
      return nullptr;
    if (!isVector) return scalar;
  }
}

// Drops the token kept by MIFgetValue, which is the state this code holds between cards.
void FreeInputBuffers() { codeModelCardsState.LastToken = std::string(); }

// Answers an empty string and sets definition on success; on failure definition stays null and the
// string is the message.
std::string GetCodeModelModel(TAbstractCircuit* circuit, const char* name, TModelDefinition*& definition,
                              TSymbolTable* table) {
  definition = nullptr;
  TModelDefinition* found = FindModelDefinition(name);
  if (!found) return std::string(" ERROR - unable to find definition of model ") + (name ? name : "") + "\r";
  if (found->DeviceType < 0) return std::string("Unknown device type for model ") + name + "\r";
  // Another A card has already had this model built, so its parameters are not read again.
  if (found->Created) {
    definition = found;
    return {};
  }
  TAbstractDeviceInfo* info = InfoOf(found->DeviceType);
  if (info && !info->IsAvailable()) return UnavailableDeviceTypeText(std::string(info->NameText())) + "\r";
  // Created is set only at the very end, so after a bad parameter the next A card naming this
  // model comes here again. A model that already exists must therefore not count as a failure.
  if (int code = circuit->NewModel(found->DeviceType, found->Model, found->Card->LineNumber, found->Name))
    if (code != rcAlreadyExists) return FormatErrorTextString(code);
  // The name may belong to a model of an ordinary device, which has no code model parameters; the
  // cast sorts those out.
  auto* model = dynamic_cast<TAbstractCodeModelModel*>(found->Model);
  if (!model)
    return std::string("Pellar device model type expected for ") + name + ", but model of type \"" +
           (info ? std::string(info->NameText()) : std::string()) + "\" found\r";
  // One fresh slot for each code model parameter, in place before the first value is set. This
  // also clears whatever an earlier attempt left behind.
  model->GetParams().assign(static_cast<std::size_t>(info->GetCmParamCount()), TCodeModelParam());

  const char* cursor = found->Card->Text;
  // Passes over ".model", the model's name and its type. For ".model amp gain(gain=2)" the
  // parameter loop starts at the second "gain".
  for (int i = 0; i < 3; ++i)
    if (char* skipped = ReadCardToken(cursor)) EngineFree(skipped);
  const std::string typeName(info->NameText());
  std::string warnings;
  TParameterDescriptor row;
  for (;;) {
    char* raw = ReadCardToken(cursor);
    if (!raw) break;
    std::string token = raw;
    EngineFree(raw);
    // The device's own parameters come first. Keywords from the auxiliary list and unknown ones
    // only add a warning and reading goes on, whereas a bad value ends it.
    if (FindRow(found->DeviceType, token, row, false)) {
      std::string error;
      std::unique_ptr<TAbstractValue> value =
          MIFgetValue(circuit, cursor, row.TypeFlags, found->Card->LineNumber, error, table);
      if (!value) return std::string("ERROR - model: ") + name + " - " + error + "\r";
      if (int code = circuit->SetModelParam(found->Model, row.Id, value.get())) return FormatErrorTextString(code);
    } else if (FindRow(found->DeviceType, token, row, true)) {
      warnings += "Usupported pspice parameter [" + token + "] in model [" + typeName + "] - ignored\r";
    } else {
      warnings += "Unrecognized parameter [" + token + "] in model [" + typeName + "] - ignored\r";
    }
  }
  found->Created = -1;
  // Warnings go to the model's card, not to the A card that caused the model to be read.
  if (!warnings.empty()) AppendCardError(found->Card, warnings);
  definition = found;
  return {};
}

namespace {
// The reading of one A card, token by token.
class TCodeModelCardParser {
public:
  TCodeModelCardParser(TAbstractCircuit* circuit, TSymbolTable* table, TCard* card)
      : Circuit(circuit), Table(table), Card(card), Cursor(card->Text ? card->Text : "") {}

  // Empty, or the first message.
  std::string Parse();

private:
  // After this call Token and Kind hold the current token and Cursor is already at the following
  // one. An empty rest at Cursor therefore means that Token is the card's last.
  void Next() { Token = ReadCodeModelToken(Cursor, Kind); }
  std::string PortTypeSpecifier(const TCmConnectionInfo& row, int32_t& type, std::string& typeName);
  std::string ParsePort(const TCmConnectionInfo& row, TCodeModelConnection& connection, int32_t index, int32_t type,
                        std::string typeName);
  std::string RegisterEventPort(TCodeModelPort& port, const TCmConnectionInfo& row, const char* connectionName,
                                int32_t index);
  std::string Intern(std::string name, int32_t& equation);

  TAbstractCircuit* Circuit;
  TSymbolTable* Table;
  TCard* Card;
  const char* Cursor;
  std::string Token;
  int Kind = tkEnd;
  TAbstractDeviceInstance* Instance = nullptr;
  TAbstractCodeModelInstance* CmInstance = nullptr;
  TAbstractCodeModelModel* CmModel = nullptr;
  TAbstractDeviceInfo* Info = nullptr;
  std::string TypeName;
  // Place of this instance in the event data's instance list, -1 until its first event port is
  // registered.
  int32_t EventIndex = -1;
};

// Enters the name as a circuit node and answers its number. A node that exists already is the
// normal case of two devices sharing it, not an error.
std::string TCodeModelCardParser::Intern(std::string name, int32_t& equation) {
  char* text = CopyPascalString(name);
  TNode* node = nullptr;
  int code = InsertTerminal(Circuit, text, Table, node);
  if (code != rcOk && code != rcAlreadyExists) return FormatErrorTextString(code);
  equation = node ? node->Number : 0;
  return {};
}

// Called while the current token is "%". For "%vd(a b)" it reads vd, looks it up among the types
// this connection allows and moves on to a. On failure type and typeName are unchanged.
std::string TCodeModelCardParser::PortTypeSpecifier(const TCmConnectionInfo& row, int32_t& type,
                                                    std::string& typeName) {
  Next();
  if (Kind == tkEnd) return "Missing connections on A device";
  if (Kind != tkName) return "Invalid port type specifier";
  for (int32_t i = 0; i < row.AllowedTypeCount; ++i)
    if (CiEqual(Token, row.AllowedTypeNames[i])) {
      type = row.AllowedTypes[i];
      typeName = Token;
      Next();
      return {};
    }
  return "Port type is invalid";
}

// Type and typeName are copies, so a "%" specifier inside an array holds for that one port. A
// specifier before the "[" is read by Parse and applies to each port that has none of its own.
std::string TCodeModelCardParser::ParsePort(const TCmConnectionInfo& row, TCodeModelConnection& connection,
                                            int32_t index, int32_t type, std::string typeName) {
  if (Kind == tkPercent)
    if (std::string error = PortTypeSpecifier(row, type, typeName); !error.empty()) return error;
  if (static_cast<int32_t>(connection.port.size()) <= index)
    connection.port.resize(static_cast<std::size_t>(index) + 1);
  TCodeModelPort& port = connection.port[static_cast<std::size_t>(index)];
  port.type = type;
  port.typeStr = typeName;
  if (Kind == tkTilde) {
    // Inversion is kept for event ports, so the type has to be settled before the tilde is looked
    // at.
    if (!IsEventPortType(type)) return "ERROR - Tilde not allowed on analog nodes";
    port.invert = 1;
    Next();
    if (Kind == tkEnd) return "ERROR - Not enough ports";
  }
  if (Kind == tkNull) {
    if (!row.NullAllowed) return "Nil connection found where not allowed";
    port.isNull = 1;
    Next();
    return {};
  }
  if (Kind != tkName) return "ERROR - Expected node/instance identifier";
  switch (type) {
    // This token names a voltage source rather than a node, so it is interned as a name and no
    // node is created.
    case cmPortVnam: {
      char* name = CopyPascalString(Token);
      InsertName(name, Table);
      port.vsourceStr = name;
      Next();
      return {};
    }
    case cmPortD:
    case cmPortUser: {
      std::string error = RegisterEventPort(port, row, connection.name, index);
      // RegisterEventPort takes the node name from Token, so the parser may move on only
      // afterwards.
      if (error.empty()) Next();
      return error;
    }
    default: break;
  }
  if (type < cmPortV || type > cmPortHd) return "INTERNAL ERROR - Impossible connection type";
  port.posNodeStr = Token;
  if (std::string error = Intern(Token, port.smp.posNode); !error.empty()) return error;
  Next();
  if (!IsDifferentialPortType(type)) {
    // A single-ended port is measured against ground, node 0.
    port.negNodeStr.assign(1, '0');  // not = "0": g++ 12 warns falsely (-Wrestrict)
    port.smp.negNode = 0;
    return {};
  }
  // A differential port needs a second node name. It cannot be the last token of the card, because
  // the model name still has to follow.
  if (Kind != tkName || !*Cursor) return "ERROR - Expected node identifier";
  port.negNodeStr = Token;
  if (std::string error = Intern(Token, port.smp.negNode); !error.empty()) return error;
  Next();
  return {};
}

std::string TCodeModelCardParser::RegisterEventPort(TCodeModelPort& port, const TCmConnectionInfo& row,
                                                    const char* connectionName, int32_t index) {
  TEvtCircuitData* events = Circuit->GetEventData();
  if (!events) return FormatErrorTextString(rcOutOfMemory);
  // The instance is entered with its first event port, and later ports reuse the index.
  if (EventIndex < 0) {
    for (std::size_t i = 0; i < events->Instances.size() && EventIndex < 0; ++i)
      if (events->Instances[i] == Instance) EventIndex = static_cast<int32_t>(i);
    if (EventIndex < 0) {
      EventIndex = static_cast<int32_t>(events->Instances.size());
      events->Instances.push_back(Instance);
      events->InstanceCount = static_cast<int32_t>(events->Instances.size());
    }
    CmInstance->SetEventIndex(EventIndex);
  }
  int32_t udn = FindEventNodeType(port.typeStr);
  if (udn < 0) return "Unrecognized connection type";
  int32_t nodeIndex = -1;
  for (std::size_t i = 0; i < events->Nodes.size() && nodeIndex < 0; ++i)
    if (CiEqual(events->Nodes[i].Name, Token)) nodeIndex = static_cast<int32_t>(i);
  // An event node has one type, fixed by the first port that names it. A later port of another
  // type is refused with both type names in the message.
  if (nodeIndex >= 0 && events->Nodes[static_cast<std::size_t>(nodeIndex)].UdnIndex != udn) {
    std::string text = "Node ";
    text.append(Token).append(" cannot be [");
    text.append(kEventNodeTypeNames[events->Nodes[static_cast<std::size_t>(nodeIndex)].UdnIndex]);
    return text.append("] and [").append(kEventNodeTypeNames[udn]).append("]");
  }
  if (nodeIndex < 0) {
    nodeIndex = static_cast<int32_t>(events->Nodes.size());
    TEvtNodeEntry entry;
    entry.Name = Token;
    entry.UdnIndex = udn;
    events->Nodes.push_back(std::move(entry));
    events->NodeCount = static_cast<int32_t>(events->Nodes.size());
  }
  // The reference is taken after the push_back above, which may move the entries.
  TEvtNodeEntry& node = events->Nodes[static_cast<std::size_t>(nodeIndex)];
  // A direction that is neither cmIn nor cmOut counts as both, so such a port is handled as input
  // and as output.
  const bool input = row.Direction != cmOut, output = row.Direction != cmIn;
  if (input && !node.Invert) node.Invert = port.invert;
  ++node.PortCount;
  if (output) ++node.OutputCount;
  if (input) {
    bool listed = false;
    // An instance with several inputs on one node is listed there once.
    for (int32_t i : node.Instances) listed = listed || i == EventIndex;
    if (!listed) node.Instances.push_back(EventIndex);
  }
  port.posNodeStr = Token;
  port.evt.nodeIndex = nodeIndex;
  // OutputCount has just been raised, so the first output on a node gets 0 and the second gets 1.
  port.evt.outputSubindex = output ? node.OutputCount - 1 : 0;
  // Taken before the push_back, the size is the index the new entry will have. The output entry
  // below is numbered in the same way.
  port.evt.portIndex = static_cast<int32_t>(events->Ports.size());
  events->Ports.push_back(
      {EventIndex, nodeIndex, Token, std::string(Instance->NameText()), connectionName ? connectionName : "", index});
  events->PortCount = static_cast<int32_t>(events->Ports.size());
  if (output) {
    port.evt.outputIndex = static_cast<int32_t>(events->Outputs.size());
    events->Outputs.push_back({nodeIndex, port.evt.outputSubindex, EventIndex, port.evt.portIndex});
    events->OutputCount = static_cast<int32_t>(events->Outputs.size());
  }
  return {};
}

std::string TCodeModelCardParser::Parse() {
  char* name = ReadCardToken(Cursor);
  if (!name) return "Missing model on A type device";
  InsertName(name, Table);
  // A separate cursor runs to the end of the card to find the model name, while Cursor stays at
  // the first connection. The model has to be known first, since its device type supplies the
  // connection table. For "a1 [in1 in2] out and2" the loop ends with and2.
  const char* modelCursor = Cursor;
  char* modelName = nullptr;
  while (char* token = ReadCardToken(modelCursor)) {
    EngineFree(modelName);
    modelName = token;
  }
  if (!modelName) return "Missing model on A type device";
  TModelDefinition* definition = nullptr;
  std::string message = GetCodeModelModel(Circuit, modelName, definition, Table);
  EngineFree(modelName);
  if (!message.empty()) return message;
  CmModel = dynamic_cast<TAbstractCodeModelModel*>(definition->Model);
  if (!CmModel) return "Invalid model type for A type device";
  Info = InfoOf(definition->DeviceType);
  TypeName = std::string(Info->NameText());
  int code = Circuit->NewInstance(definition->Model, Instance, Card->LineNumber, name);
  if (code != rcOk) return FormatErrorTextString(code);
  CmInstance = dynamic_cast<TAbstractCodeModelInstance*>(Instance);
  if (!CmInstance) return "Invalid model type for A type device";
  std::vector<TCodeModelConnection>& connections = CmInstance->GetConnections();

  Next();
  TCmConnectionInfo row;
  for (int32_t c = 0; c < Info->GetConnectionCount(); ++c) {
    Info->GetConnection(c, row);
    TCodeModelConnection& connection = connections[static_cast<std::size_t>(c)];
    // With nothing after the current token, that token is the model name and no connection is left
    // to read.
    if (!*Cursor) return "Missing connections on A device";
    // The flags only ever get switched on, so a device with both kinds of connection ends up
    // marked as event driven and as analog.
    const bool event = IsEventPortType(row.DefaultPortType);
    (event ? CmInstance->SetEventDriven(1) : CmInstance->SetAnalog(1));
    (event ? CmModel->SetEventDriven(1) : CmModel->SetAnalog(1));
    // Each connection starts again from its own default type; a specifier does not carry over to
    // the next one.
    int32_t type = row.DefaultPortType;
    std::string typeName = row.DefaultTypeName ? row.DefaultTypeName : "";
    if (Kind == tkNull) {
      if (!row.NullAllowed) return "Nil connection found where not allowed";
      connection.isNull = 1;
      connection.size = 0;
      Next();
      continue;
    }
    connection.isNull = 0;
    if (row.IsArray) {
      if (Kind == tkPercent)
        if (std::string error = PortTypeSpecifier(row, type, typeName); !error.empty()) return error;
      if (Kind != tkLeftBracket) return "Missing [, an array connection was expected";
      Next();
      int32_t ports = 0;
      while (Kind != tkRightBracket) {
        if (Kind == tkEnd) return "Missing ] in array connection";
        if (Kind == tkLeftBracket) return "ERROR - Unexpected [ - Arrays of arrays not allowed";
        if (std::string error = ParsePort(row, connection, ports++, type, typeName); !error.empty()) return error;
      }
      Next();
      if (ports == 0) return "Array connection must have at least one port";
      connection.size = ports;
    } else {
      if (Kind == tkLeftBracket) return "ERROR - Scalar connection expected, [ found";
      if (Kind == tkRightBracket) return "ERROR - Unexpected ]";
      if (std::string error = ParsePort(row, connection, 0, type, typeName); !error.empty()) return error;
      connection.size = 1;
    }
  }
  // The current token should now be the model name. Anything after it means the card has more
  // connections than the device.
  if (*Cursor) return "Too many connections";
  for (int32_t c = 0; c < Info->GetConnectionCount(); ++c) {
    Info->GetConnection(c, row);
    const TCodeModelConnection& connection = connections[static_cast<std::size_t>(c)];
    if (connection.isNull && !row.NullAllowed) return "Null found for connection where not allowed";
    // The size is the number of ports for an array, 1 for a scalar and 0 for a null connection.
    if (row.HasLowerBound && connection.size < row.LowerBound) return "Too few ports in connection";
    if (row.HasUpperBound && connection.size > row.UpperBound) return "Too many ports in connection";
  }
  const std::vector<TCodeModelParam>& params = CmInstance->GetParams();
  TCmParameterInfo param;
  for (int32_t p = 0; p < Info->GetCmParamCount(); ++p) {
    Info->GetCmParam(p, param);
    const TCodeModelParam& value = params[static_cast<std::size_t>(p)];
    // A parameter without a value needs a default or permission to be null. A defaulted array
    // takes its length from a connection, so it must refer to one. An array given on the model
    // must match that connection's size: three ports need three values.
    if (value.isNull) {
      if (!param.HasDefault) {
        if (!param.NullAllowed)
          return std::string("ERROR: [") + param.Name + "] parameter for [" + TypeName + "] model has no default.";
      } else if (param.IsArray && !param.HasConnectionReference) {
        return "Defaulted array parameter must have associated array connection";
      }
    } else if (param.IsArray && param.HasConnectionReference &&
               value.size != connections[static_cast<std::size_t>(param.ConnectionReference)].size) {
      return "Array parameter size on model does not match connection size";
    }
  }
  return {};
}
}  // namespace

// True means that a message was added to the card, false that the card was read without error.
bool ParseCodeModelCard(TAbstractCircuit* circuit, TSymbolTable* table, TCard* card) {
  std::string message = TCodeModelCardParser(circuit, table, card).Parse();
  if (message.empty()) return false;
  // Some messages, such as those from GetCodeModelModel, may already end in a carriage return, so
  // one is added only where it is absent.
  if (message.back() != '\r') message += '\r';
  AppendCardError(card, message);
  return true;
}
