/*
 * Turns expression text into a tree of nodes, derives one more tree per variable for the slopes,
 * and evaluates them in real or complex numbers. Text passes through NextToken, the loop of
 * RunParser and Reduce, and then Check, which settles names and argument counts before derivatives
 * are built. A variable's position in VariableList is shared by the nodes, the gathered values and
 * the derivative trees, so entries must keep their places. Parse errors collect in the tree's
 * ErrorText, while evaluation errors go to the message list at once.
 */
#include "ParseTree.h"

#include <cmath>
#include <cstring>

#include "EngineHooks.h"
#include "NumberReader.h"
#include "ParseFunctions.h"
#include "ResultCodes.h"
#include "SymbolTable.h"
#include "TAbstractNodeFactory.h"
#include "UserFunctions.h"
#include "runtime/EngineUtils.h"
#include "runtime/NumberFormat.h"

namespace {
// Holds the resolver that finds the expression context of a circuit, and the functions MakeCall
// searches when a tree has no circuit.
ParseTreeState parseTreeState;

// Looked up directly by the node type, so the order must be that of the enum; the same holds for
// the two tables that follow.
const char* const nodeTypeNames[] = {
    "eParseNodeType_PlaceHolder", "eParseNodeType_Plus",      "eParseNodeType_Minus",    "eParseNodeType_Times",
    "eParseNodeType_Divide",      "eParseNodeType_Power",     "eParseNodeType_And",      "eParseNodeType_Or",
    "eParseNodeType_Xor",         "eParseNodeType_Function",  "eParseNodeType_Constant", "eParseNodeType_Var",
    "eParseNodeType_Comma",       "eParseNodeType_Greater",   "eParseNodeType_Lesser",   "eParseNodeType_Greater_Eq",
    "eParseNodeType_Lesser_Eq",   "eParseNodeType_Logic_And", "eParseNodeType_Logic_Or"};

const char* const tokenKindNames[] = {
    "eTokenKind_End",       "eTokenKind_Plus",     "eTokenKind_Minus",      "eTokenKind_Times",
    "eTokenKind_Divide",    "eTokenKind_Power",    "eTokenKind_And",        "eTokenKind_Or",
    "eTokenKind_Xor",       "eTokenKind_UMinus",   "eTokenKind_UPlus",      "eTokenKind_Not",
    "eTokenKind_LParen",    "eTokenKind_RParen",   "eTokenKind_Value",      "eTokenKind_Comma",
    "eTokenKind_Greater",   "eTokenKind_Lesser",   "eTokenKind_Greater_Eq", "eTokenKind_Lesser_Eq",
    "eTokenKind_Logic_And", "eTokenKind_Logic_Or", "eTokenKind_Question",   "eTokenKind_Colon"};

const char* const functionTypeNames[] = {
    "eParseNodeFunctionType_UserDefined", "eParseNodeFunctionType_Abs",      "eParseNodeFunctionType_ACos",
    "eParseNodeFunctionType_ACosh",       "eParseNodeFunctionType_ATan",     "eParseNodeFunctionType_ASin",
    "eParseNodeFunctionType_ASinh",       "eParseNodeFunctionType_ATan2",    "eParseNodeFunctionType_ATanh",
    "eParseNodeFunctionType_Cos",         "eParseNodeFunctionType_Cosh",     "eParseNodeFunctionType_DDT",
    "eParseNodeFunctionType_If",          "eParseNodeFunctionType_Limit",    "eParseNodeFunctionType_Max",
    "eParseNodeFunctionType_Min",         "eParseNodeFunctionType_Pwr",      "eParseNodeFunctionType_Pwrs",
    "eParseNodeFunctionType_Exp",         "eParseNodeFunctionType_Ln",       "eParseNodeFunctionType_Log",
    "eParseNodeFunctionType_Sgn",         "eParseNodeFunctionType_Sin",      "eParseNodeFunctionType_Sinh",
    "eParseNodeFunctionType_Sqrt",        "eParseNodeFunctionType_Tan",      "eParseNodeFunctionType_Tanh",
    "eParseNodeFunctionType_UStep",       "eParseNodeFunctionType_URamp",    "eParseNodeFunctionType_UMinus",
    "eParseNodeFunctionType_Not",         "eParseNodeFunctionType_Schedule", "eParseNodeFunctionType_Table"};

// Relation of the topmost operator (row) to the input token (column).
const char* const relations[24] = {
    "ESSSSSSSSSSSSESESSSSSSSS", "RRRSSSRRRSSSSRSRRRRRRRRR", "RRRSSSRRRSSSSRSRRRRRRRRR", "RRRRRSRRRSSSSRSRRRRRRRRR",
    "RRRRRSRRRSSSSRSRRRRRRRRR", "RRRRRSRRRSSSSRSRRRRRRRRR", "RSSSSSRRRSSSSRSRSSSSRRRR", "RSSSSSSRSSSSSRSRSSSSRRRR",
    "RSSSSSSRRSSSSRSRSSSSRRRR", "RRRRRRRRRRRRSRSRRRRRRRRR", "RRRRRRRRRRRRSRSRRRRRRRRR", "RRRRRRRRRRRRSRSRRRRRRRRR",
    "ESSSSSSSSSSSSMSSSSSSSSSS", "RRRRRRRRRRRRERERRRRRRRRR", "RRRRRRRRRRRRRRERRRRRRRRR", "RSSSSSSSSSSSSRSRRRRRRRRR",
    "RSSSSSRRRSSSSRSRRRRRRRRR", "RSSSSSRRRSSSSRSRRRRRRRRR", "RSSSSSRRRSSSSRSRRRRRRRRR", "RSSSSSRRRSSSSRSRRRRRRRRR",
    "RSSSSSSSSSSSSRSRSSSSRRRR", "RSSSSSSSSSSSSRSRSSSSSRRR", "RSSSSSSSSSSSSRSRSSSSSSSS", "RSSSSSSSSSSSSRSRSSSSSSSR"};

// Counts the bottom entry too, so at most 199 tokens can wait on the stack, for example in deeply
// nested parentheses.
constexpr std::size_t StackLimit = 200;
// Taken as variables without asking the circuit, so a tree without one knows them too.
const char* const specialSignals[] = {"time", "temp", "vt", "gmin"};

// NextToken skips '=' before a token, but it does not end a name: "a=b" is read as one name.
bool EndsName(char c) { return c == '\0' || std::strchr("\t !&()*+,-/:<>?^{|}~", c) != nullptr; }

std::string Lowered(const std::string& name) {
  std::string s = name;
  for (char& c : s) c = static_cast<char>(ToLowerAscii(static_cast<unsigned char>(c)));
  return s;
}

bool IsValue(const TParserStackElement& e) { return e.Kind == eTokenKind_Value; }

// The name stored in a list entry, without the v() or i() around it; Print adds those by kind. A
// uid entry without text gives an empty name.
std::string VariableName(const TAbstractValue* value) {
  std::string name;
  if (auto* node = dynamic_cast<const TExpressionNodeValue*>(value)) return node->NodeName;
  if (value->GetKind() == vkUid) return value->AsUid() ? value->AsUid() : "";
  value->AsString(name);
  return name;
}

std::string ComplexText(const TComplex& z) { return FormatFloat15(z.Real) + " + j" + FormatFloat15(z.Imag); }

bool ComplexFailed(const TComplex& z) {
  // Beyond the largest double (1.8e308) means infinite.
  return !std::isfinite(z.Real) || !std::isfinite(z.Imag);
}

}  // namespace

const char* ParseNodeTypeName(int type) {
  return type >= 0 && type <= eParseNodeType_Logic_Or ? nodeTypeNames[type] : "ParseNodeType_Unknown";
}
const char* TokenKindName(int kind) {
  return kind >= 0 && kind <= eTokenKind_Colon ? tokenKindNames[kind] : "TokenKind_Unknown";
}
const char* FunctionTypeName(int type) {
  return type >= 0 && type <= eParseNodeFunctionType_Table ? functionTypeNames[type] : "FunctionType_Unknown";
}

// CurrentTime is left as it is; EvalNode sets it right after clearing.
void TArgHistory::Clear() {
  LatestTime = PreviousTime = 0.0;
  Latest.clear();
  Previous.clear();
}

// Keeps the last two time points. A call at a new time moves Latest to Previous, while a repeated
// call at the same time just overwrites Latest, so iterating on one time point does not push out
// the point before it.
void TArgHistory::Store(double time, const double* args, int count) {
  if (!Latest.empty() && time != LatestTime) {
    Previous = std::move(Latest);
    PreviousTime = LatestTime;
  }
  Latest.assign(args, args + count);
  LatestTime = time;
}

// Takes the tree apart with a list instead of recursion, so a very deep tree cannot exhaust the
// call stack while being freed. Each node's children are moved to the list before the node dies,
// which leaves its own destructor nothing to walk.
TParseNode::~TParseNode() {
  std::vector<std::unique_ptr<TParseNode>> pending = std::move(Children);
  while (!pending.empty()) {
    std::unique_ptr<TParseNode> node = std::move(pending.back());
    pending.pop_back();
    if (!node) continue;  // moved out while the parser took the tree apart
    for (auto& child : node->Children) pending.push_back(std::move(child));
    node->Children.clear();
  }
}

// Copies the node and everything below it. History is not copied: the new node starts with an
// empty one, so the copies do not see each other's time points. Owner still names the old tree
// until SetOwner is called, and UserFunction points to the same function in both.
std::unique_ptr<TParseNode> TParseNode::DeepCopy() const {
  auto copy = std::make_unique<TParseNode>(NodeType);
  copy->Constant = Constant;
  copy->VarIndex = VarIndex;
  copy->Name = Name;
  copy->FunctionType = FunctionType;
  copy->MinArgs = MinArgs;
  copy->MaxArgs = MaxArgs;
  copy->Parity = Parity;
  copy->NeedsHistory = NeedsHistory;
  if (NeedsHistory) copy->History = std::make_unique<TArgHistory>();
  copy->Owner = Owner;
  copy->RealFunction = RealFunction;
  copy->ComplexFunction = ComplexFunction;
  copy->OperatorReal = OperatorReal;
  copy->OperatorComplex = OperatorComplex;
  copy->UserFunction = UserFunction;
  for (const auto& child : Children) copy->Children.push_back(child->DeepCopy());
  return copy;
}

// The text is kept as the name, but evaluation and Print go by the value.
TNumberNode::TNumberNode(double value, const std::string& text) : TParseNode(eParseNodeType_Constant) {
  Constant = value;
  Name = text;
}

// Decides what a bare name means, in this order: a special signal or circuit variable, then a
// constant, then a place holder. Variables and constants are stored in lower case, while a place
// holder keeps its spelling, since it may turn out to be the argument of v() or i().
TStringNode::TStringNode(TParseTree& tree, const std::string& name) {
  std::string lowered = Lowered(name);
  bool variable = false;
  for (const char* signal : specialSignals) variable = variable || lowered == signal;
  if (!variable && tree.Circuit) {
    bool found = false;
    TAbstractVariable* v = nullptr;
    // The value returned is not used; this just asks whether the circuit knows the name.
    tree.Circuit->GetVariable(lowered.c_str(), found, v);
    variable = found;
  }
  if (variable) {
    NodeType = eParseNodeType_Var;
    VarIndex = tree.FindOrAddStringVariable(lowered);
    Name = lowered;
  } else if (const TConstant* c = FindConstant(lowered.c_str())) {
    NodeType = eParseNodeType_Constant;
    Constant = c->Value;
    Name = c->Name;
  } else {
    // Left open because the parser may still consume the name as a node or branch. If it survives,
    // Check makes a variable of it.
    NodeType = eParseNodeType_PlaceHolder;
    Name = name;
  }
}

// Gives none for a token kind without an operator row, which Reduce turns into an error. Owner is
// not set here; the callers or SetOwner do that.
std::unique_ptr<TParseNode> TBinOperatorNode::Make(int tokenKind, std::unique_ptr<TParseNode> left,
                                                   std::unique_ptr<TParseNode> right) {
  const TOperatorRow* row = FindOperatorByToken(tokenKind);
  if (!row) return nullptr;
  auto node = std::make_unique<TParseNode>(static_cast<TParseNodeType>(row->NodeType));
  node->Name = row->Text;
  node->OperatorReal = row->Real;
  node->OperatorComplex = row->Complex;
  node->MinArgs = node->MaxArgs = 2;
  node->Children.push_back(std::move(left));
  node->Children.push_back(std::move(right));
  return node;
}

// The clone refers to the same circuit node; just the name and the offset are copied.
std::unique_ptr<TAbstractValue> TExpressionNodeValue::Clone() const {
  auto clone = std::make_unique<TExpressionNodeValue>(AsNode(), NodeName);
  CopyOffsetTo(*clone);
  return clone;
}

TParseTree::TParseTree(TAbstractExpressionContext* circuit, bool clamp, int lineNumber, TSymbolTable* table)
    : Clamp(clamp), LineNumber(lineNumber), Circuit(circuit), SymbolTable(table) {}

// Messages are joined with '\r'. RunParser notices an error by the growth of this text, so an
// empty message would go unseen when it is the first one.
void TParseTree::AddError(const std::string& message) {
  if (!ErrorText.empty()) ErrorText += '\r';
  ErrorText += message;
}

void TParseTree::Report(const std::string& message) const {
  EngineMessages().AddHostMessage(mkError, message, LineNumber);
}

// Compares ignoring case and looks at string entries alone, so a variable "out" and a voltage
// v(out) get separate positions. The index returned becomes a node's VarIndex.
int TParseTree::FindOrAddStringVariable(const std::string& name) {
  for (int i = 0; i < VariableList.Count(); ++i) {
    TAbstractValue* v = VariableList.Get(i);
    if (v->GetKind() != vkString) continue;
    std::string s;
    v->AsString(s);
    if (CiEqual(s.c_str(), name.c_str())) return i;
  }
  return VariableList.Add(std::make_unique<TStringValue>(name));
}

// One token from the scan cursor.
int TParseTree::NextToken(TParserStackElement& token) {
  // The token before decides how a character is read, so PreviousKind and PreviousWasName must be
  // reset before a new text is scanned. Text that cannot continue the expression gives an End
  // token of length 0, which leaves the cursor in front of it for the caller.
  const char* text = Text.c_str();
  while (Text[Cursor] == '\t' || Text[Cursor] == ' ' || Text[Cursor] == '=') ++Cursor;
  const char* p = text + Cursor;
  // After a value or a closing parenthesis '+' and '-' join two operands; anywhere else they are
  // signs.
  bool afterValue = PreviousKind == eTokenKind_Value || PreviousKind == eTokenKind_RParen;
  // Tells a call from a stray parenthesis: after a name "(" opens an argument list, but after a
  // number or ")" the expression is over. So "2(3)" ends after the 2.
  bool afterNumber = (PreviousKind == eTokenKind_Value && !PreviousWasName) || PreviousKind == eTokenKind_RParen;
  int kind = eTokenKind_End;
  std::size_t length = 1;
  token = TParserStackElement{};
  switch (*p) {
    case '\0': length = 0; break;
    case '!': kind = eTokenKind_Xor; break;
    case '&':
      kind = p[1] == '&' ? eTokenKind_Logic_And : eTokenKind_And;
      length = p[1] == '&' ? 2 : 1;
      break;
    case '(':
    case '{':
      if (afterNumber) length = 0;
      else kind = eTokenKind_LParen;
      break;
    case ')':
    case '}': kind = eTokenKind_RParen; break;
    case '*':
      kind = p[1] == '*' ? eTokenKind_Power : eTokenKind_Times;
      length = p[1] == '*' ? 2 : 1;
      break;
    case '+': kind = afterValue ? eTokenKind_Plus : eTokenKind_UPlus; break;
    case ',': kind = eTokenKind_Comma; break;
    case '-': kind = afterValue ? eTokenKind_Minus : eTokenKind_UMinus; break;
    case '/': kind = eTokenKind_Divide; break;
    case ':': kind = eTokenKind_Colon; break;
    case '<':
      kind = p[1] == '=' ? eTokenKind_Lesser_Eq : eTokenKind_Lesser;
      length = p[1] == '=' ? 2 : 1;
      break;
    case '>':
      kind = p[1] == '=' ? eTokenKind_Greater_Eq : eTokenKind_Greater;
      length = p[1] == '=' ? 2 : 1;
      break;
    case '?': kind = eTokenKind_Question; break;
    case '^': kind = eTokenKind_Power; break;
    case '|':
      kind = p[1] == '|' ? eTokenKind_Logic_Or : eTokenKind_Or;
      length = p[1] == '|' ? 2 : 1;
      break;
    case '~': kind = eTokenKind_Not; break;
    default: {
      length = 0;
      // Two values in a row cannot be joined, so the expression ends before the second one: in
      // "2*x foo" the cursor stops at "foo".
      if (afterValue) break;
      const char* cursor = p;
      int error = 0;
      std::string errorText;
      // A number is tried first; if nothing could be read as one, the text up to the next
      // separator becomes a name.
      double number = ReadNumber(cursor, error, errorText, false, false);
      kind = eTokenKind_Value;
      if (error == rcBadValue) {
        // An overflowing number ends the parse rather than becoming a name.
        AddError(errorText);
        kind = eTokenKind_End;
      } else if (error == 0 && cursor != p) {
        // Form tells what an element holds: 0 a number, 1 a name, 2 a finished node.
        token.Form = 0;
        token.Number = number;
        token.Name.assign(p, cursor);
        length = static_cast<std::size_t>(cursor - p);
      } else {
        const char* end = p;
        while (!EndsName(*end)) ++end;
        token.Form = 1;
        token.Name.assign(p, end);
        length = static_cast<std::size_t>(end - p);
      }
    }
  }
  Cursor += length;
  token.Kind = kind;
  PreviousKind = kind;
  PreviousWasName = kind == eTokenKind_Value && token.Form == 1;
  return kind;
}

// Makes a node from a stack element at the moment it is needed. A finished node is moved out, so
// an element must not be asked twice; making a node from a name may also add a variable to the
// list.
std::unique_ptr<TParseNode> TParseTree::NodeOf(TParserStackElement& element) {
  if (element.Form == 2) return std::move(element.Node);
  if (element.Form == 0) return std::make_unique<TNumberNode>(element.Number, element.Name);
  return std::make_unique<TStringNode>(*this, element.Name);
}

bool TParseTree::RunParser() {
  // Operator-precedence parsing: tokens are pushed until the input binds less tightly than the
  // topmost operator, then Reduce replaces the finished part by one value. In 1+2*3 the "*" is
  // pushed over the "+", the end of the text reduces 2*3 first and then 1+6. The entry at the
  // bottom stands for the start of the text; it is no value, so the downward searches stop there.
  std::vector<TParserStackElement> stack(1);
  stack.reserve(StackLimit);
  TParserStackElement input;
  // The text may already hold messages, so errors are detected by comparing its length, not by
  // testing for empty.
  const std::size_t errorLength = ErrorText.size();
  NextToken(input);
  for (;;) {
    if (ErrorText.size() != errorLength) return false;
    // Done when a single value lies above the bottom entry. Empty text, or a lone operator such as
    // "-", arrives here too and is a syntax error.
    if (input.Kind == eTokenKind_End && stack.size() <= 2) {
      if (stack.size() != 2 || !IsValue(stack[1])) {
        AddError("Syntax error.");
        return false;
      }
      RootNode = NodeOf(stack[1]);
      return true;
    }
    // Operands carry no precedence, so the topmost operator is what the input is compared with.
    std::size_t top = stack.size() - 1;
    while (IsValue(stack[top])) --top;
    // S and M push the input, M being the closing parenthesis that meets its opening one; R
    // reduces and E is an error. '+' against '*' is S, so the sum waits for the product. '^'
    // against '^' is S, so 2^3^2 is 2^9 = 512. A unary minus against '^' is R, so -2^2 is (-2)^2 =
    // 4.
    char relation = relations[stack[top].Kind][input.Kind];
    if (relation == 'S' || relation == 'M') {
      if (stack.size() >= StackLimit) {
        AddError("Error: stack overflow");
        return false;
      }
      stack.push_back(std::move(input));
      NextToken(input);
    } else if (relation == 'E') {
      AddError("Syntax error.");
      return false;
    } else if (!Reduce(stack, input.Kind)) {
      return false;
    }
  }
}

bool TParseTree::Reduce(std::vector<TParserStackElement>& stack, int inputKind) {
  // Find the handle: from the topmost operator down while the one below does
  // not take precedence over it.
  std::size_t current = stack.size() - 1;
  while (IsValue(stack[current])) --current;
  for (;;) {
    std::size_t lower = current - 1;
    if (lower > 0 && IsValue(stack[lower])) --lower;
    if (IsValue(stack[lower])) break;
    int a = stack[lower].Kind, b = stack[current].Kind;
    // The table lets ':' be pushed over '?', which would end the search at the colon; the
    // exception keeps the two together, so that the part has all five elements.
    bool questionColon = a == eTokenKind_Question && b == eTokenKind_Colon;
    if (!questionColon && relations[a][b] == 'S') break;
    if (lower == 0) break;
    current = lower;
  }
  std::size_t start = current;
  // The search stops at an operator; a value just below it is its left operand, or the function
  // name in front of a parenthesis.
  if (start > 1 && IsValue(stack[start - 1])) --start;
  std::size_t count = stack.size() - start;
  auto at = [&](std::size_t k) -> TParserStackElement& { return stack[start + k]; };
  auto isKind = [&](std::size_t k, int kind) { return at(k).Kind == kind; };
  std::unique_ptr<TParseNode> node;
  bool ok = true;
  if (count == 1 && IsValue(at(0))) {
    node = NodeOf(at(0));
  } else if (count == 2 && IsValue(at(1)) &&
             (isKind(0, eTokenKind_UPlus) || isKind(0, eTokenKind_UMinus) || isKind(0, eTokenKind_Not))) {
    node = NodeOf(at(1));
    // A unary plus leaves the operand as it is; minus and not become one-argument function nodes.
    if (!isKind(0, eTokenKind_UPlus)) {
      const TFunctionRow* row = FindFunctionByName(isKind(0, eTokenKind_UMinus) ? "-" : "~");
      auto call = std::make_unique<TParseNode>(eParseNodeType_Function);
      call->Name = row->Name;
      call->FunctionType = row->Type;
      call->MinArgs = row->MinArgs;
      call->MaxArgs = row->MaxArgs;
      call->RealFunction = row->Real;
      call->ComplexFunction = row->Complex;
      call->Children.push_back(std::move(node));
      node = std::move(call);
    }
  } else if (count == 3 && isKind(0, eTokenKind_LParen) && IsValue(at(1)) && isKind(2, eTokenKind_RParen)) {
    node = NodeOf(at(1));
    // A bare argument list in parentheses is no value.
    if (node->NodeType == eParseNodeType_Comma) ok = false;
  } else if (count == 4 && IsValue(at(0)) && at(0).Form == 1 && isKind(1, eTokenKind_LParen) && IsValue(at(2)) &&
             isKind(3, eTokenKind_RParen)) {
    // MakeCall has already added its own message, so returning here avoids a second "Syntax
    // error."
    node = MakeCall(at(0).Name, NodeOf(at(2)));
    if (!node) return false;
  } else if (count == 5 && IsValue(at(0)) && isKind(1, eTokenKind_Question) && IsValue(at(2)) &&
             isKind(3, eTokenKind_Colon) && IsValue(at(4))) {
    auto condition = NodeOf(at(0));
    auto whenTrue = NodeOf(at(2));
    auto whenFalse = NodeOf(at(4));
    // A colon as the next input means the outer '?' still gets its own else part, as in c1 ? c2 ?
    // a : b : c, so the conditions must not be merged then.
    if (inputKind != eTokenKind_Colon) {
      // c1 ? c2 ? a : b means (c1 & c2) ? a : b.
      while (start >= 3 && stack[start - 1].Kind == eTokenKind_Question && IsValue(stack[start - 2])) {
        condition = TBinOperatorNode::Make(eTokenKind_And, NodeOf(stack[start - 2]), std::move(condition));
        start -= 2;
      }
    }
    // A conditional has no node type of its own: "c ? a : b" becomes the function if(c, a, b), and
    // Print writes it that way.
    const TFunctionRow* row = FindFunctionByName("if");
    node = std::make_unique<TParseNode>(eParseNodeType_Function);
    node->Name = row->Name;
    node->FunctionType = row->Type;
    node->MinArgs = row->MinArgs;
    node->MaxArgs = row->MaxArgs;
    node->RealFunction = row->Real;
    node->ComplexFunction = row->Complex;
    node->Children.push_back(std::move(condition));
    node->Children.push_back(whenTrue->DeepCopy());
    node->Children.push_back(whenFalse->DeepCopy());
  } else if (count == 3 && IsValue(at(0)) && !IsValue(at(1)) && IsValue(at(2))) {
    int kind = at(1).Kind;
    // The comma comes through here as well and makes a Comma node, which MakeCall later takes
    // apart. An operator without a binary row ends in the error below, as "~" does in "a ~ b".
    node = TBinOperatorNode::Make(kind, NodeOf(at(0)), NodeOf(at(2)));
    if (!node) {
      AddError(std::string("Internal Error: no such op num ") + TokenKindName(kind));
      return false;
    }
  } else {
    ok = false;
  }
  if (!ok) {
    AddError("Syntax error.");
    return false;
  }
  // Cut the stack after the node is built, since the rules above still move operands out of these
  // elements.
  stack.resize(start);
  TParserStackElement value;
  value.Kind = eTokenKind_Value;
  value.Form = 2;
  value.Node = std::move(node);
  stack.push_back(std::move(value));
  return true;
}

// The name inside v() or i(): a bare name, or a number read as a node number.
static bool ArgumentName(const TParseNode& argument, std::string& name) {
  if (argument.NodeType != eParseNodeType_PlaceHolder && argument.NodeType != eParseNodeType_Constant &&
      argument.NodeType != eParseNodeType_Var)
    return false;
  // A node number is an integer; one past the integers (1e30, inf) names no node.
  if (argument.NodeType == eParseNodeType_Constant && !(std::fabs(argument.Constant) < 9.2e18)) return false;
  // The fraction is dropped, so v(3) and v(3.0) name the same node "3". The range test above must
  // come first, because converting a larger double to long long is undefined.
  name = argument.NodeType == eParseNodeType_Constant
             ? std::to_string(static_cast<long long>(std::trunc(argument.Constant)))
             : argument.Name;
  return true;
}

// Returns a variable node for v(name). With a symbol table the circuit node comes from
// InsertTerminal, where an existing terminal is as good as a new one; with a circuit alone it
// comes from the node factory; without a circuit the name has to do. Repeated use of one node
// yields the same list entry and so a single derivative.
std::unique_ptr<TParseNode> TParseTree::MakeNodeVoltage(const TParseNode& argument) {
  std::string name;
  if (!ArgumentName(argument, name)) {
    AddError("Error: badly formed node voltage");
    return nullptr;
  }
  TNode* node = nullptr;
  if (Circuit && SymbolTable) {
    char* interned = CopyPascalString(name);
    int code = InsertTerminal(Circuit->GetNodeFactory(), interned, SymbolTable, node);
    if (code != rcOk && code != rcAlreadyExists) {
      AddError("Error: badly formed node voltage");
      return nullptr;
    }
  } else if (Circuit && Circuit->GetNodeFactory()) {
    // Looks for a node this tree has made before under the name, so that v(a)*v(a) does not ask
    // the factory for two.
    for (int i = 0; i < VariableList.Count() && !node; ++i)
      if (auto* v = dynamic_cast<TExpressionNodeValue*>(VariableList.Get(i)); v && v->NodeName == name)
        node = v->AsNode();
    if (!node && Circuit->GetNodeFactory()->NewNode(node, name.c_str()) != 0) {
      AddError("Error: badly formed node voltage");
      return nullptr;
    }
  }
  int index = -1;
  for (int i = 0; i < VariableList.Count() && index < 0; ++i) {
    auto* v = dynamic_cast<TExpressionNodeValue*>(VariableList.Get(i));
    // Free-standing nodes (no circuit) are told apart by name.
    if (v && (node ? v->AsNode() == node : v->NodeName == name)) index = i;
  }
  if (index < 0) index = VariableList.Add(std::make_unique<TExpressionNodeValue>(node, name));
  auto result = std::make_unique<TParseNode>(eParseNodeType_Var);
  result->VarIndex = index;
  result->Name = name;
  return result;
}

std::unique_ptr<TParseNode> TParseTree::MakeBranchCurrent(const TParseNode& argument) {
  std::string name;
  if (!ArgumentName(argument, name)) {
    AddError("Error: badly formed branch current");
    return nullptr;
  }
  // A uid value refers to an interned name; without a table the tree keeps
  // the name in a string vector of its own.
  const char* uid = nullptr;
  // Returns a variable node for i(name), reusing the entry of an earlier i() of that name. With a
  // table the uids are compared by address, so one name must have one interned address; without a
  // table the text is compared.
  if (SymbolTable) {
    char* interned = CopyPascalString(name);
    InsertName(interned, SymbolTable);
    uid = interned;
  }
  int index = -1;
  for (int i = 0; i < VariableList.Count() && index < 0; ++i) {
    TAbstractValue* v = VariableList.Get(i);
    if (v->GetKind() == vkUid && v->AsUid() && (uid ? v->AsUid() == uid : name == v->AsUid())) index = i;
  }
  if (index < 0) {
    if (!uid) {
      // Each string has its own allocation, so the address taken from it stays valid while the
      // vector grows; the list entry holds no text of its own to fall back on.
      OwnNames.push_back(std::make_unique<std::string>(name));
      uid = OwnNames.back()->c_str();
    }
    index = VariableList.Add(std::make_unique<TUidValue>(uid));
  }
  auto result = std::make_unique<TParseNode>(eParseNodeType_Var);
  result->VarIndex = index;
  result->Name = name;
  return result;
}

std::unique_ptr<TParseNode> TParseTree::MakeCall(const std::string& name, std::unique_ptr<TParseNode> argument) {
  std::vector<std::unique_ptr<TParseNode>> args;
  // Flatten the left-associated comma chain, keeping the order.
  std::vector<std::unique_ptr<TParseNode>> pending;
  // Turns a name and its parenthesized argument into a node. "v" and "i" are tried first, then the
  // built-in functions, then the user's functions, so a user function cannot replace a built-in
  // one.
  pending.push_back(std::move(argument));
  while (!pending.empty()) {
    auto n = std::move(pending.back());
    pending.pop_back();
    if (n->NodeType == eParseNodeType_Comma) {
      // The right part is pushed first because the list is taken from its end. For f(a, b, c) the
      // chain ((a, b), c) thus comes out as a, b, c.
      pending.push_back(std::move(n->Children[1]));
      pending.push_back(std::move(n->Children[0]));
    } else {
      args.push_back(std::move(n));
    }
  }
  if (CiEqual(name.c_str(), "v")) {
    if (args.size() == 1) return MakeNodeVoltage(*args[0]);
    if (args.size() == 2) {
      auto a = MakeNodeVoltage(*args[0]);
      if (!a) return nullptr;
      auto b = MakeNodeVoltage(*args[1]);
      if (!b) return nullptr;
      // v(a, b) is the difference v(a) - v(b), an ordinary minus node over two variables.
      return TBinOperatorNode::Make(eTokenKind_Minus, std::move(a), std::move(b));
    }
    AddError("Error: badly formed node voltage");
    return nullptr;
  }
  if (CiEqual(name.c_str(), "i")) {
    if (args.size() == 1) return MakeBranchCurrent(*args[0]);
    AddError("Error: badly formed branch current");
    return nullptr;
  }
  auto node = std::make_unique<TParseNode>(eParseNodeType_Function);
  if (const TFunctionRow* row = FindFunctionByName(name.c_str())) {
    node->Name = row->Name;
    node->FunctionType = row->Type;
    node->MinArgs = row->MinArgs;
    node->MaxArgs = row->MaxArgs;
    node->Parity = row->Parity;
    node->NeedsHistory = row->NeedsHistory;
    if (row->NeedsHistory) node->History = std::make_unique<TArgHistory>();
    node->RealFunction = row->Real;
    node->ComplexFunction = row->Complex;
  } else {
    TAbstractFunction* function = nullptr;
    if (Circuit) function = Circuit->FindFunction(name.c_str());
    else if (ParseTrees().Functions) function = ParseTrees().Functions->Find(name);
    node->FunctionType = eParseNodeFunctionType_UserDefined;
    if (function) {
      function->GetName(node->Name);
      node->UserFunction = function;
      node->MinArgs = node->MaxArgs = function->GetArgCount();
    } else if (!Circuit) {
      node->Name = name;
      // Without a circuit an unknown function is accepted, since its definition may be found
      // later. The counts are taken from the call itself, so Check has nothing to object to.
      node->MinArgs = node->MaxArgs = static_cast<int>(args.size());
      if (LocalFunctionNames) {
        for (const auto& local : *LocalFunctionNames)
          if (CiEqual(local.c_str(), name.c_str())) {
            // A function local to the scope gets the scope appended, so f in scope X1 becomes
            // f\X1. The flag makes ParseScoped print the expression again even if no variable was
            // renamed.
            node->Name = name + "\\" + Scope;
            FunctionScoped = true;
          }
      }
    } else {
      AddError("Error: no such function " + name);
      return nullptr;
    }
  }
  for (auto& a : args) node->Children.push_back(a->DeepCopy());
  return node;
}

// Walks the tree once after parsing, tests the argument counts and gives each remaining name its
// place in the variable list. It also limits the depth, which the recursive steps after it, such
// as Derivative and EvalNode, depend on.
bool TParseTree::Check(TParseNode& node, int depth) {
  if (depth > MaxDepth) {
    AddError("Error: expression nested too deeply");
    return false;
  }
  switch (node.NodeType) {
    case eParseNodeType_PlaceHolder:
      // A name that was not used up by v() or i() is a variable after all; whether it exists shows
      // when values are gathered.
      node.VarIndex = FindOrAddStringVariable(node.Name);
      node.NodeType = eParseNodeType_Var;
      return true;
    case eParseNodeType_Constant:
    case eParseNodeType_Var: return true;
    case eParseNodeType_Comma: break;
    default:
      if (node.NodeType < eParseNodeType_PlaceHolder || node.NodeType > eParseNodeType_Logic_Or) break;
      {
        int count = static_cast<int>(node.Children.size());
        // Limits of zero or below are not tested, which is how -1 allows any number of arguments
        // to table and schedule.
        if (node.MinArgs > 0 && count < node.MinArgs) {
          AddError("Error: Too few arguments for " + node.Name);
          return false;
        }
        if (node.MaxArgs > 0 && count > node.MaxArgs) {
          AddError("Error: Too many arguments for " + node.Name);
          return false;
        }
        // Pairs must be complete: schedule takes pairs alone and needs an even count, table has x
        // in front of its pairs and needs an odd one.
        if (node.Parity == 1 && count % 2 != 0) {
          AddError("Error: Even number of arguments expected for " + node.Name);
          return false;
        }
        if (node.Parity == 2 && count % 2 == 0) {
          AddError("Error: Odd number of arguments expected for " + node.Name);
          return false;
        }
        for (auto& child : node.Children)
          if (!Check(*child, depth + 1)) return false;
        return true;
      }
  }
  AddError("Internal error: bad node type " + std::to_string(static_cast<int>(node.NodeType)));
  return false;
}

// Nodes made by the parser have no owner yet, and copied ones still name the tree they came from,
// so this runs over each finished tree.
void TParseTree::SetOwner(TParseNode& node) {
  node.Owner = this;
  for (auto& child : node.Children) SetOwner(*child);
}

bool TParseTree::Parse(const char*& cursor) {
  // Reads one expression from the cursor and builds its derivative trees. The order matters: Check
  // may still add variables, and the loop below needs the final count, with tree i being the slope
  // by variable i.
  Text = cursor;
  Cursor = 0;
  PreviousKind = eTokenKind_End;
  PreviousWasName = false;
  if (!RunParser() || !Check(*RootNode, 1)) {
    RootNode.reset();
    return false;
  }
  SetOwner(*RootNode);
  DerivativeTrees.clear();
  for (int i = 0; i < VariableList.Count(); ++i) {
    auto d = Derivative(*RootNode, i);
    if (!d) return false;
    SetOwner(*d);
    DerivativeTrees.push_back(std::move(d));
  }
  // Moved on success alone, so after a failure the caller still stands at the start of the
  // expression.
  cursor += Cursor;
  return true;
}

bool TParseTree::ParseScoped(std::string& text, const std::vector<std::string>& localNames, const std::string& scope,
                             const std::vector<std::string>& localFunctionNames) {
  // Parses text from inside a subcircuit scope and marks the names that are local to it. A local R
  // in scope X1 becomes R\X1. No derivative trees are built, and text is rewritten just when
  // something was renamed, so other expressions keep their spelling.
  Text = text;
  Cursor = 0;
  PreviousKind = eTokenKind_End;
  PreviousWasName = false;
  LocalFunctionNames = &localFunctionNames;
  Scope = scope;
  FunctionScoped = false;
  bool ok = RunParser() && Check(*RootNode, 1);
  // The pointer refers to the caller's vector, so it is cleared before either return.
  LocalFunctionNames = nullptr;
  if (!ok) {
    RootNode.reset();
    return false;
  }
  SetOwner(*RootNode);
  bool renamed = FunctionScoped;
  std::vector<std::string> renamedVars(static_cast<std::size_t>(VariableList.Count()));
  for (int i = 0; i < VariableList.Count(); ++i) {
    TAbstractValue* v = VariableList.Get(i);
    if (v->GetKind() != vkString) continue;
    std::string name;
    v->AsString(name);
    for (const auto& local : localNames)
      if (CiEqual(local.c_str(), name.c_str())) {
        // Renaming the list entry is enough: Print takes names from the list, so each use of the
        // variable changes with it.
        v->SetString(name + "\\" + scope);
        renamed = true;
        break;
      }
  }
  if (renamed) text = Print(*RootNode);
  return true;
}

// Writes the tree as text that can be parsed again. Operands are put in parentheses, so precedence
// need not be considered: a**b comes out as (a) ^ (b).
std::string TParseTree::Print(const TParseNode& node) const {
  switch (node.NodeType) {
    case eParseNodeType_Constant: return FormatFloat15(node.Constant);
    case eParseNodeType_Var: {
      // An index outside the list falls back on the name kept in the node.
      if (node.VarIndex < 0 || node.VarIndex >= VariableList.Count()) return node.Name;
      TAbstractValue* v = VariableList.Get(node.VarIndex);
      std::string name = VariableName(v);
      if (v->GetKind() == vkNode) return "v(" + name + ")";
      if (v->GetKind() == vkUid) return "i(" + name + ")";
      return name;
    }
    case eParseNodeType_Function: {
      std::string s = node.Name + " (";
      for (std::size_t k = 0; k < node.Children.size(); ++k) {
        if (k) s += ", ";
        s += Print(*node.Children[k]);
      }
      return s + ")";
    }
    case eParseNodeType_PlaceHolder: return "{oops}";
    default:
      if (node.Children.size() == 2 && FindOperatorByNodeType(node.NodeType))
        return "(" + Print(*node.Children[0]) + ") " + node.Name + " (" + Print(*node.Children[1]) + ")";
      return "{oops}";
  }
}

int TParseTree::EvalNode(const TParseNode& node, const double* values, double divideGuard, double& result) {
  // Computes a node from its operands upward and stops at the first error code. values must have
  // an entry for each variable of the list, as VarIndex is used unchecked. Evaluation is not free
  // of side effects: functions with history record their arguments in the node.
  switch (node.NodeType) {
    case eParseNodeType_Constant: result = node.Constant; return rcOk;
    case eParseNodeType_Var: result = values[node.VarIndex]; return rcOk;
    case eParseNodeType_Function: {
      std::size_t count = node.Children.size();
      // Calls with up to four arguments avoid an allocation; longer ones, such as a table, use the
      // vector.
      double local[4];
      std::vector<double> heap;
      double* args = local;
      if (count > 4) {
        heap.resize(count);
        args = heap.data();
      }
      for (std::size_t k = 0; k < count; ++k)
        if (int code = EvalNode(*node.Children[k], values, divideGuard, args[k])) return code;
      bool history = node.History && KeepsArgumentHistory(Circuit);
      if (history) {
        double t = Circuit->GetTime();
        // Time has gone back, for instance for a new run or a repeated step, so the stored points
        // lie in the future and are of no use for a slope.
        if (t < node.History->CurrentTime) node.History->Clear();
        node.History->CurrentTime = t;
      }
      bool error = false;
      if (node.FunctionType == eParseNodeFunctionType_UserDefined) {
        if (node.UserFunction) result = node.UserFunction->EvaluateReal(Circuit, error, args);
        else error = true;
      } else {
        result = node.RealFunction(Circuit, static_cast<int>(count), args, node.History.get(), error);
      }
      // Clamping is tested before the error flag, so a result that is not finite becomes 100000
      // without a message. A finite result with the flag set is still reported.
      if (Clamp && !std::isfinite(result)) {
        result = 100000.0;
      } else if (error) {
        std::string list;
        for (std::size_t k = 0; k < count; ++k) list += (k ? ", " : "") + FormatFloat15(args[k]);
        Report("Error: " + list + " out of range for " + node.Name + " in " + Print(node));
        return rcBadValue;
      }
      // Must come after the call, because the function has to see the earlier points, not the one
      // just computed.
      if (history) node.History->Store(Circuit->GetTime(), args, static_cast<int>(count));
      return rcOk;
    }
    default:
      if (node.OperatorReal && node.Children.size() == 2) {
        double a = 0.0, b = 0.0;
        if (int code = EvalNode(*node.Children[0], values, divideGuard, a)) return code;
        if (int code = EvalNode(*node.Children[1], values, divideGuard, b)) return code;
        bool error = false;
        // Only operators get the guard; division uses it to stay away from a zero divisor. Clamp
        // does not apply to them.
        result = node.OperatorReal(a, b, divideGuard, error);
        if (error) {
          Report("Error: " + FormatFloat15(a) + ", " + FormatFloat15(b) + " out of range for " + node.Name + " in " +
                 Print(node));
          return rcBadValue;
        }
        return rcOk;
      }
      Report(std::string("Internal Error: bad node type ") + ParseNodeTypeName(node.NodeType));
      return rcInternalFailure;
  }
}

int TParseTree::EvalNodeComplex(const TParseNode& node, const TComplex* values, double divideGuard, TComplex& result) {
  // The complex twin of EvalNode. The operators take no guard and there is no clamping or history;
  // the guard is just passed down.
  switch (node.NodeType) {
    case eParseNodeType_Constant: result = TComplex{node.Constant, 0.0}; return rcOk;
    case eParseNodeType_Var: result = values[node.VarIndex]; return rcOk;
    case eParseNodeType_Function: {
      std::vector<TComplex> args(node.Children.size());
      for (std::size_t k = 0; k < args.size(); ++k)
        if (int code = EvalNodeComplex(*node.Children[k], values, divideGuard, args[k])) return code;
      // A call without a function gets an infinite result, which the test below turns into the
      // usual error.
      if (node.FunctionType == eParseNodeFunctionType_UserDefined) {
        if (node.UserFunction) node.UserFunction->EvaluateComplex(Circuit, result, args.data());
        else result = TComplex{HUGE_VAL, 0.0};
      } else {
        node.ComplexFunction(Circuit, static_cast<int>(args.size()), args.data(), result);
      }
      if (ComplexFailed(result)) {
        std::string list;
        for (std::size_t k = 0; k < args.size(); ++k) list += (k ? ", " : "") + ComplexText(args[k]);
        Report("Error: " + list + " out of range for " + node.Name);
        return rcBadValue;
      }
      return rcOk;
    }
    default:
      if (node.OperatorComplex && node.Children.size() == 2) {
        TComplex a, b;
        if (int code = EvalNodeComplex(*node.Children[0], values, divideGuard, a)) return code;
        if (int code = EvalNodeComplex(*node.Children[1], values, divideGuard, b)) return code;
        node.OperatorComplex(a, b, result);
        if (ComplexFailed(result)) {
          Report("Error: " + ComplexText(a) + ", " + ComplexText(b) + " out of range for " + node.Name);
          return rcBadValue;
        }
        return rcOk;
      }
      Report(std::string("Internal Error: bad node type ") + ParseNodeTypeName(node.NodeType));
      return rcInternalFailure;
  }
}

int TParseTree::EvalWithDerivatives(double& value, const double* values, double* derivatives, double divideGuard) {
  // derivatives needs room for one number per derivative tree. On an error the value may already
  // be set while the slopes are incomplete, so the code returned must be tested first.
  value = 0.0;
  if (!RootNode) return rcInternalFailure;
  if (int code = EvalNode(*RootNode, values, divideGuard, value)) return code;
  for (std::size_t i = 0; i < DerivativeTrees.size(); ++i)
    if (int code = EvalNode(*DerivativeTrees[i], values, divideGuard, derivatives[i])) return code;
  return rcOk;
}

int TParseTree::EvalWithDerivativesComplex(TComplex& value, const TComplex* values, TComplex* derivatives,
                                           double divideGuard) {
  value = TComplex{};
  if (!RootNode) return rcInternalFailure;
  if (int code = EvalNodeComplex(*RootNode, values, divideGuard, value)) return code;
  for (std::size_t i = 0; i < DerivativeTrees.size(); ++i)
    if (int code = EvalNodeComplex(*DerivativeTrees[i], values, divideGuard, derivatives[i])) return code;
  return rcOk;
}

// Position of a user function's formal argument among the names, -1 if none.
static int ArgumentIndex(const std::vector<std::string>* argNames, const std::string& name) {
  if (argNames)
    for (std::size_t k = 0; k < argNames->size(); ++k)
      if (CiEqual((*argNames)[k].c_str(), name.c_str())) return static_cast<int>(k);
  return -1;
}

bool TParseTree::GatherValues(const std::vector<std::string>* argNames, const double* args,
                              std::vector<double>& values) {
  // Fills values in the order of the variable list: branch currents and node voltages from the
  // last solution, other names from the variable's cache, the formal arguments or the circuit, in
  // that order. It uses Circuit without a test, so the caller must have one. argNames may be null
  // when there are no arguments.
  values.assign(static_cast<std::size_t>(VariableList.Count()), 0.0);
  for (int i = 0; i < VariableList.Count(); ++i) {
    TAbstractValue* v = VariableList.Get(i);
    double& out = values[static_cast<std::size_t>(i)];
    if (v->GetKind() == vkUid) {
      int branch = Circuit->FindBranch(v->AsUid());
      // Nothing of that name has a branch: no silent read of ground.
      if (branch <= 0) {
        Report(std::string("Error: Unknown branch current i(") + v->AsUid() + ")");
        return false;
      }
      out = Circuit->GetRhsOld(branch);
    } else if (v->GetKind() == vkNode) {
      out = Circuit->GetRhsOld(Circuit->GetNodeEquation(v->AsNode()));
    } else {
      std::string name;
      v->AsString(name);
      // The tag remembers the variable object from an earlier call and saves the search by name.
      if (auto* cached = static_cast<TAbstractVariable*>(v->GetTag())) {
        out = cached->GetReal();
        continue;
      }
      if (int k = ArgumentIndex(argNames, name); k >= 0) {
        out = args[k];
        continue;
      }
      bool found = false;
      TAbstractVariable* variable = nullptr;
      out = Circuit->GetVariable(name.c_str(), found, variable);
      if (!found) {
        Report("Error: Unknown variable " + name);
        return false;
      }
      // Reached when the name is no formal argument, so an argument is not cached and is read anew
      // from args in each call.
      if (variable) v->SetTag(variable);
    }
  }
  return true;
}

bool TParseTree::GatherComplexValues(const std::vector<std::string>* argNames, const TComplex* args,
                                     std::vector<TComplex>& values) {
  // Like GatherValues, but solution values come in as real parts with an imaginary part of 0, and
  // no tag is set here.
  values.assign(static_cast<std::size_t>(VariableList.Count()), TComplex{});
  for (int i = 0; i < VariableList.Count(); ++i) {
    TAbstractValue* v = VariableList.Get(i);
    TComplex& out = values[static_cast<std::size_t>(i)];
    if (v->GetKind() == vkUid) {
      int branch = Circuit->FindBranch(v->AsUid());
      if (branch <= 0) {
        Report(std::string("Error: Unknown branch current i(") + v->AsUid() + ")");
        return false;
      }
      out = TComplex{Circuit->GetRhsOld(branch), 0.0};
    } else if (v->GetKind() == vkNode) {
      out = TComplex{Circuit->GetRhsOld(Circuit->GetNodeEquation(v->AsNode())), 0.0};
    } else {
      std::string name;
      v->AsString(name);
      // The cached variable is used when evaluating with formal arguments; otherwise the circuit
      // is asked for its complex value each time.
      if (argNames) {
        if (auto* cached = static_cast<TAbstractVariable*>(v->GetTag())) {
          out = cached->GetComplex();
          continue;
        }
      }
      if (int k = ArgumentIndex(argNames, name); k >= 0) {
        out = args[k];
        continue;
      }
      bool found = false;
      Circuit->GetComplexVariableValue(name.c_str(), found, out);
      if (!found) {
        Report("Error: Unknown variable " + name);
        return false;
      }
    }
  }
  return true;
}

int TParseTree::Evaluate(double& value) {
  // Without a circuit there is nothing to read from, so the result is 0 and counts as success. The
  // slopes are computed and dropped, so one that is out of range also makes this call fail.
  value = 0.0;
  if (!Circuit) return rcOk;
  std::vector<double> values;
  if (!GatherValues(nullptr, nullptr, values)) return rcBadValue;
  std::vector<double> derivatives(values.size());
  // gmin is the division guard: with 1e-12 the expression 1/x gives 1e12 at x = 0 instead of an
  // error.
  return EvalWithDerivatives(value, values.data(), derivatives.data(), Circuit->GetGmin());
}

int TParseTree::EvaluateComplex(TComplex& value) {
  value = TComplex{};
  if (!Circuit) return rcOk;
  std::vector<TComplex> values;
  if (!GatherComplexValues(nullptr, nullptr, values)) return rcBadValue;
  std::vector<TComplex> derivatives(values.size());
  return EvalWithDerivativesComplex(value, values.data(), derivatives.data(), Circuit->GetGmin());
}

std::unique_ptr<TAbstractParseTree> TParseTree::Clone() const {
  auto clone = std::make_unique<TParseTree>(Circuit, false, LineNumber, SymbolTable);
  clone->Text = Text;
  clone->Cursor = Cursor;
  clone->PreviousKind = PreviousKind;
  clone->PreviousWasName = PreviousWasName;
  clone->ErrorText = ErrorText;
  // Copied before the variables, because the uid entries made below point into these new strings.
  for (const auto& name : OwnNames) clone->OwnNames.push_back(std::make_unique<std::string>(*name));
  for (int i = 0; i < VariableList.Count(); ++i) {
    TAbstractValue* v = VariableList.Get(i);
    // Uids the tree keeps itself follow it into the copy.
    if (v->GetKind() == vkUid && !SymbolTable) {
      // Finds the string by address and points the new entry to its counterpart. Pointing to the
      // original's string would leave the clone with a dead name once the original is gone.
      for (std::size_t k = 0; k < OwnNames.size(); ++k)
        if (OwnNames[k]->c_str() == v->AsUid())
          clone->VariableList.Add(std::make_unique<TUidValue>(clone->OwnNames[k]->c_str()));
      continue;
    }
    // Entries are added in the old order, so the VarIndex of the copied nodes still fits.
    clone->VariableList.Add(v->Clone());
  }
  if (RootNode) {
    clone->RootNode = RootNode->DeepCopy();
    clone->SetOwner(*clone->RootNode);
  }
  for (const auto& d : DerivativeTrees) {
    clone->DerivativeTrees.push_back(d->DeepCopy());
    clone->SetOwner(*clone->DerivativeTrees.back());
  }
  return clone;
}

ParseTreeState& ParseTrees() { return parseTreeState; }
// This also drops the resolver, so InstallExpressionEngine has to run again before trees from the
// number reader get a circuit.
void ResetParseTrees() { parseTreeState = ParseTreeState{}; }

std::unique_ptr<TParseTree> ParseExpression(const std::string& text, TAbstractExpressionContext* circuit,
                                            int lineNumber, TSymbolTable* table, bool markNodeExpressions,
                                            std::string& errorText) {
  auto tree = std::make_unique<TParseTree>(circuit, false, lineNumber, table);
  const char* cursor = text.c_str();
  // Returns the finished tree, or none with the messages in errorText.
  if (!tree->Parse(cursor)) {
    tree->GetErrorText(errorText);
    return nullptr;
  }
  // Tells the circuit that an expression reads its solution; one notice is enough, hence the
  // break.
  if (markNodeExpressions && circuit) {
    for (int i = 0; i < tree->VariableCount(); ++i) {
      int kind = tree->Variables()->Get(i)->GetKind();
      if (kind == vkNode || kind == vkUid) {
        circuit->NoteNodeExpression();
        break;
      }
    }
  }
  return tree;
}

namespace {
std::unique_ptr<TAbstractParseTree> NumberReaderHook(const std::string& text, TAbstractCircuit* circuit, int lineNumber,
                                                     TSymbolTable* table, bool markNodeExpressions,
                                                     std::string& errorText) {
  // Without a circuit or a resolver the context is null, and the expression is parsed
  // free-standing: unknown functions are accepted and evaluation gives 0.
  TAbstractExpressionContext* context = circuit && parseTreeState.Resolver ? parseTreeState.Resolver(circuit) : nullptr;
  return ParseExpression(text, context, lineNumber, table, markNodeExpressions, errorText);
}
}  // namespace

void InstallExpressionEngine(TExpressionContextResolver resolver) {
  // Set before the hook is registered, so that the first expression handed over can already be
  // tied to its circuit.
  parseTreeState.Resolver = resolver;
  SetExpressionParser(NumberReaderHook);
}
