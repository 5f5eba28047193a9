/*
 * Turns the words of a vector expression into a list of parse trees. ParseExpressionList joins the
 * words into one text and points the shared lexer state at it; ParseExpression then pulls tokens
 * through NextExprToken, shifts them on a stack and reduces them to nodes as the precedence table
 * says. A token that can't continue an expression is reported as the end without being consumed,
 * so one text can hold several expressions side by side. The Make functions build the nodes and
 * take over the trees given to them, while leaf vectors are registered through vec_new. CheckValid
 * reports names that led to no data.
 */
#include "VectorParser.h"

#include <strings.h>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "CommandWords.h"
#include "EngineHooks.h"
#include "Plots.h"
#include "Variables.h"
#include "VectorEvaluation.h"
#include "VectorFunctions.h"
#include "runtime/Wordlist.h"
#include "ControlText.h"

namespace vexpr {
namespace {

using control_text::ErrorLine;

// Tells which field of a token counts. The lexer produces the first three; vtyNode appears only on
// the parser's stack, once a handle has been reduced.
enum TValueType { vtyNone, vtyNumber, vtyString, vtyNode };

// A default token is the end token. Both the lexer's early returns and the bottom of the parse
// stack rely on that.
struct TExprToken {
  int Kind = tkEnd;
  int Type = vtyNone;
  double Number = 0;
  std::string Text;
  TVectorParseNode* Node = nullptr;
};

// Precedence rows by the topmost terminal, columns by the incoming token.
constexpr const char* kPrecedence[tkKindCount] = {
    "XSSSSSSSSXSSSSSSSSSSSSS", "RRRSSSSSSRRSRRRRRRRRRSS", "RRRSSSSSSRRSRRRRRRRRRSS", "RRRRRRSSSRRSRRRRRRRRRSS",
    "RRRRRRSSSRRSRRRRRRRRRSS", "RRRRRRSSSRRSRRRRRRRRRSS", "RRRRRRSSSRRSRRRRRRRRRSS", "RRRRRRRRSRRSRRRRRRRRRSS",
    "XSSSSSSSSESSSSSSSSSSSSS", "RRRRRRRRXRRXRRRRRRRRRRR", "RSSSSSSSSRSSRRRRRRRRRSS", "RRRRRRRRRRRXRRRRRRRRRRR",
    "RSSSSSSSSRSSRRRRRRRRSSS", "RSSSSSSSSRSSRRRRRRRRSSS", "RSSSSSSSSRSSRRRRRRRRSSS", "RSSSSSSSSRSSRRRRRRRRSSS",
    "RSSSSSSSSRSSRRRRRRRRSSS", "RSSSSSSSSRSSRRRRRRRRSSS", "RSSSSSSSSRSSSSSSSSRRSSS", "RSSSSSSSSRSSSSSSSSSRSSS",
    "RSSSSSSSSRSSRRRRRRRRRSS", "RRRRRRRRSRRSRRRRRRRRRRS", "RRRRRRRRSRRSRRRRRRRRRRR"};

// Includes the end token at the bottom, so 199 places are left for the expression.
constexpr int kStackSize = 200;
constexpr std::size_t kMaxSource = 511;
// Characters that end a name and must follow a word operator. The opening bracket is not among
// them, because Lex treats it according to what came before.
constexpr const char* kSeparators = " \t%()-^+*,/|&<>~=";

// Shared by the lexer functions and ParseExpressionList. The previous kind and type decide how the
// next character is read, so they must be reset along with Cursor when a new text starts.
struct TLexerState {
  const char* Cursor = nullptr;
  int PrevKind = tkEnd;
  int PrevType = vtyNone;
  bool OpenDue = false;
} lexer;

bool IsSeparator(char c) { return c != '\0' && std::strchr(kSeparators, c) != nullptr; }
// True where an operand has just ended; another operand here means that a new expression begins.
bool AfterValue() { return lexer.PrevKind == tkValue || lexer.PrevKind == tkClose; }

TExprToken Lex() {
  TExprToken t;
  // One opening bracket stands for two tokens, the index operator and a parenthesis. The second is
  // delivered here, before the text is looked at again.
  if (lexer.OpenDue) {
    lexer.OpenDue = false;
    t.Kind = tkOpen;
    return t;
  }
  const char*& p = lexer.Cursor;
  while (*p == ' ' || *p == '\t') p++;
  // Besides ending the text, this keeps strchr below from matching the terminator of its own
  // string.
  if (*p == '\0') return t;
  // The characters and the kinds in the next array match by position, so both must be changed
  // together.
  static const char kSingles[] = "+*%/^,=&|~)";
  static const int kSingleKinds[] = {tkPlus,  tkTimes, tkMod, tkDivide, tkPower, tkComma,
                                     tkEqual, tkAnd,   tkOr,  tkNot,    tkClose};
  if (const char* s = std::strchr(kSingles, *p)) {
    t.Kind = kSingleKinds[s - kSingles];
    p++;
    return t;
  }
  switch (*p) {
    case '-':
      // After a value or a closing parenthesis the sign is a subtraction, otherwise a negation: in
      // "a - 1" it is binary, in "a * -1" unary.
      t.Kind = AfterValue() ? tkMinus : tkUnaryMinus;
      p++;
      return t;
    case '(':
      // A parenthesis after a number or a closing one starts a new expression, so the end is
      // returned and Cursor stays in front of it. After a name it opens a function call, even with
      // a blank between.
      if ((lexer.PrevKind == tkValue && lexer.PrevType == vtyNumber) || lexer.PrevKind == tkClose) return t;
      t.Kind = tkOpen;
      p++;
      return t;
    case '[':
      t.Kind = p[1] == '[' ? tkRange : tkIndex;
      p += t.Kind == tkRange ? 2 : 1;
      lexer.OpenDue = true;
      return t;
    case ']':
      t.Kind = tkClose;
      p += p[1] == ']' ? 2 : 1;
      return t;
    case '>':
    case '<': {
      // Blanks are allowed inside the unequal sign, so "< >" works like "<>", and "><" means the
      // same. For ">=" and "<=" the equals sign must follow directly.
      const char* q = p + 1;
      while (*q == ' ' || *q == '\t') q++;
      if (*q == (*p == '>' ? '<' : '>')) {
        t.Kind = tkNotEqual;
        p = q + 1;
      } else if (p[1] == '=') {
        t.Kind = *p == '>' ? tkGreaterEqual : tkLessEqual;
        p += 2;
      } else {
        t.Kind = *p == '>' ? tkGreater : tkLess;
        p++;
      }
      return t;
    }
    case '"': {
      if (AfterValue()) return t;
      const char* q = std::strchr(p + 1, '"');
      t.Kind = tkValue;
      t.Type = vtyString;
      // Without a closing quote the string runs to the end of the text.
      t.Text = q ? std::string(p + 1, q) : std::string(p + 1);
      p = q ? q + 1 : p + std::strlen(p);
      return t;
    }
    default: break;
  }
  const char* q = p;
  // A number directly followed by a colon is not taken as a number but read as part of a name
  // further down.
  if (std::optional<double> number = ParseNumber(q, false); number && *q != ':') {
    // Returns the end token with Cursor unmoved: "1 2" ends its first expression here, and the
    // next one starts at the 2.
    if (AfterValue()) return t;
    t.Kind = tkValue;
    t.Type = vtyNumber;
    t.Number = *number;
    p = q;
    return t;
  }
  static const struct {
    const char* Word;
    int Kind;
  } kWords[] = {{"gt", tkGreater}, {"lt", tkLess}, {"ge", tkGreaterEqual}, {"le", tkLessEqual}, {"ne", tkNotEqual},
                {"eq", tkEqual},   {"or", tkOr},   {"and", tkAnd},         {"not", tkNot}};
  for (const auto& w : kWords) {
    std::size_t n = std::strlen(w.Word);
    // The separator keeps names such as "order" from being cut after "or". The end of the text is
    // no separator, so a final "or" is read as a name. The comparison respects case.
    if (std::strncmp(p, w.Word, n) == 0 && IsSeparator(p[n])) {
      t.Kind = w.Kind;
      p += n;
      return t;
    }
  }
  // Comes after the word operators, since those may follow a value while a name may not.
  if (AfterValue()) return t;
  const char* e = p;
  // Once an @ has been seen, a bracket belongs to the name: "@m1[vth]" is one token, while in
  // "a[1]" the name ends after the a.
  bool at = false;
  while (*e && !IsSeparator(*e) && !(*e == '[' && !at)) at |= *e++ == '@';
  t.Kind = tkValue;
  t.Type = vtyString;
  t.Text.assign(p, e);
  p = e;
  return t;
}

TExprToken NextExprToken() {
  TExprToken t = Lex();
  // Recorded for the end token too. That clears the value state, so the token that stopped one
  // expression is read normally as the first of the next.
  lexer.PrevKind = t.Kind;
  lexer.PrevType = t.Type;
  if (Variables().DebugClasses[dcParser]) {
    char line[600];
    if (t.Type == vtyNumber) {
      std::snprintf(line, sizeof line, "Error: lexer() double %g", t.Number);
      ErrorLine(line);
    } else if (t.Type == vtyString) {
      ErrorLine("Error: lexer() string " + t.Text);
    }
    ErrorLine("Error: lexer() token " + std::to_string(t.Kind));
  }
  return t;
}

// Numbers and names become leaves only when a reduction needs them, which leaves a name available
// as text in case it turns out to be a function. An operator token gives none.
TVectorParseNode* MakeNode(TExprToken& t) {
  switch (t.Type) {
    case vtyNumber: return MakeNumberNode(t.Number);
    case vtyString: return MakeNameNode(t.Text.c_str());
    case vtyNode: return t.Node;
    default: return nullptr;
  }
}

bool IsValue(const TExprToken& t) { return t.Kind == tkValue; }
char Entry(int row, int column) { return kPrecedence[row][column]; }

// Frees the trees still held by the stack after a failed parse.
void FreeStack(TExprToken* stack, int top) {
  // Number and string tokens own no tree, so only node tokens are freed.
  for (int i = 0; i <= top; i++)
    if (stack[i].Type == vtyNode) FreeParseTree(stack[i].Node);
}

// Frees what the stack still holds and returns none, so a caller can fail in one statement. Slots
// emptied by take are skipped, which prevents a double free.
TVectorParseNode* Fail(const char* message, TExprToken* stack, int top) {
  ErrorLine(message);
  FreeStack(stack, top);
  return nullptr;
}

TVectorParseNode* ParseExpression() {
  // Operator precedence parsing: the entry for the topmost operator and the incoming token decides
  // whether to shift or to reduce. stack[0] remains the end token as a floor that the searches
  // can't pass.
  auto stack = std::make_unique<TExprToken[]>(kStackSize);
  int top = 0;
  TExprToken token = NextExprToken();
  // Done when the end comes in over the end token and one value.
  while (!(token.Kind == tkEnd && top == 1 && IsValue(stack[1]))) {
    // Values carry no precedence, so the search steps over them to the topmost operator or
    // bracket.
    int terminal = top;
    while (IsValue(stack[terminal])) terminal--;
    char action = Entry(stack[terminal].Kind, token.Kind);
    if (action == 'S' || action == 'E') {
      // The incoming token comes straight from the lexer and holds no tree, so freeing the stack
      // is enough.
      if (top == kStackSize - 1) return Fail("Error: parse stack overflow", stack.get(), top);
      stack[++top] = std::move(token);
      token = NextExprToken();
      continue;
    }
    if (action == 'X') return Fail("Error: Syntax error parsing expression.", stack.get(), top);
    // hi and st bound the handle, the part to be reduced. The loop moves st down from terminal to
    // terminal until the entry between two neighbours is S, which marks where the handle was
    // begun.
    int hi = top, st = IsValue(stack[top]) ? top - 1 : top;
    while (st > 0) {
      int k = IsValue(stack[st - 1]) ? 2 : 1;
      if (st - k < 0 || Entry(stack[st - k].Kind, stack[st].Kind) == 'S') break;
      st -= k;
    }
    // Takes in the left operand, or the name before a parenthesis. With 1, +, 2 on the stack, st
    // goes from the + at 2 to the 1 at 1, and the handle is 1 to 3.
    if (st > 0 && IsValue(stack[st - 1])) st--;
    TVectorParseNode* node = nullptr;
    bool missing = false;
    auto take = [&](int i) {
      TVectorParseNode* n = MakeNode(stack[i]);
      if (!n) missing = true;
      // Must happen before any failure path, or FreeStack would free the same tree again.
      stack[i].Type = vtyNone;  // the new node owns it from now on
      return n;
    };
    if (st == hi) {
      node = take(hi);
    } else if ((stack[st].Kind == tkUnaryMinus || stack[st].Kind == tkNot) && st + 1 == hi) {
      TVectorParseNode* operand = take(hi);
      if (operand) node = MakeUnaryNode(stack[st].Kind, operand);
    } else if (stack[st].Kind == tkOpen && stack[hi].Kind == tkClose) {
      // The parentheses vanish and the inner tree is used as it is; an empty pair fails.
      if (st + 2 == hi) node = take(st + 1);
      else missing = true;
    } else if (st + 1 < hi && stack[st + 1].Kind == tkOpen && stack[hi].Kind == tkClose) {
      // Only a name can be called, and exactly one value may stand between the parentheses.
      // Several arguments arrive as one comma tree.
      if (stack[st].Type != vtyString || st + 3 != hi) {
        missing = true;
      } else {
        TVectorParseNode* argument = take(st + 2);
        if (!argument) missing = true;
        else if (!(node = MakeFunctionNode(stack[st].Text.c_str(), argument))) {
          // MakeFunctionNode has already reported the reason and consumed the argument, so the
          // general message is left out here.
          FreeStack(stack.get(), top);
          return nullptr;
        }
      }
    } else if (st + 2 == hi && IsValue(stack[st]) && IsValue(stack[hi]) && !IsValue(stack[st + 1])) {
      TVectorParseNode* left = take(st);
      TVectorParseNode* right = take(hi);
      if (left && right) node = MakeBinaryNode(stack[st + 1].Kind, left, right);
      else {
        // At most one of the two exists here; FreeParseTree accepts none.
        FreeParseTree(left);
        FreeParseTree(right);
      }
    } else {
      missing = true;
    }
    if (!node) return Fail("Error: Expression not understood.", stack.get(), top);
    for (int i = st + 1; i <= top; i++) stack[i] = TExprToken();
    if (stack[st].Type == vtyNode && stack[st].Node != node) FreeParseTree(stack[st].Node);
    // The handle shrinks to a single value token holding the new node, which the next reduction
    // can use as an operand.
    stack[st] = TExprToken();
    stack[st].Kind = tkValue;
    stack[st].Type = vtyNode;
    stack[st].Node = node;
    top = st;
    (void)missing;
  }
  // An expression of one number or name was never reduced, so its leaf is made only here.
  TVectorParseNode* result = MakeNode(stack[1]);
  if (!result) ErrorLine("Error: Expression not understood.");
  return result;
}

// An unknown name stays a length-0 temporary, reported by the check or the
// evaluation.
TDataVector* NewLengthZero(const char* name) {
  auto v = std::make_unique<TDataVector>();
  v->Name = name;
  v->Flags = VF_REAL;
  return vec_new(std::move(v));
}

bool CheckNode(const TVectorParseNode* n) {
  if (!n) return true;
  if (n->Value) {
    // A length of 0 marks a name that was not found, as set by NewLengthZero. The name "list" is
    // let through without data.
    if (n->Value->Length == 0 && strcasecmp(n->Value->Name.c_str(), "list") != 0) {
      bool all = strcasecmp(n->Value->Name.c_str(), "all") == 0;
      ErrorLine("Error: " + n->Value->Name + (all ? ": no matching vectors." : ": no such vector."));
      return false;
    }
    return true;
  }
  if (n->Function || (n->Operator && n->Operator->Arity == 1)) return CheckNode(n->Left);
  // The right side is checked only if the left one passed, so one tree gives one message.
  if (n->Operator) return CheckNode(n->Left) && CheckNode(n->Right);
  ErrorLine("Error: checkvalid bad node");
  return true;
}

}  // namespace

void ResetVectorParser() { lexer = TLexerState(); }

TVectorParseNode* MakeNumberNode(double number) {
  auto v = std::make_unique<TDataVector>();
  char name[64];
  // The name is cut to the integer part while the element keeps its full value: 2.7 is named "2",
  // and 3e9 is named "3E+09".
  if (number < 2147483646.0) std::snprintf(name, sizeof name, "%d", static_cast<int>(number));
  else std::snprintf(name, sizeof name, "%.6G", number);
  v->Name = name;
  v->Flags = VF_REAL;
  v->AppendReal(number);
  TDataVector* held = vec_new(std::move(v));
  if (!held) return nullptr;
  auto* node = new TVectorParseNode();
  node->Value = held;
  return node;
}

TVectorParseNode* MakeNameNode(const char* name) {
  auto* node = new TVectorParseNode();
  TDataVector* first = nullptr;
  TDataVector* last = nullptr;
  // A name can match a chain of vectors. Each is copied and the copies are linked in the same
  // order, so the originals stay untouched and the node refers to the first copy.
  for (TDataVector* v = GetVector(name); v; v = v->ListNext) {
    TDataVector* copy = vec_new(CopyVector(v));
    if (!copy) break;
    (last ? last->ListNext : first) = copy;
    last = copy;
  }
  node->Value = first ? first : NewLengthZero(name);
  if (!node->Value) {
    delete node;
    return nullptr;
  }
  return node;
}

TVectorParseNode* MakeUnaryNode(int kind, TVectorParseNode* operand) {
  auto* node = new TVectorParseNode();
  node->Operator = FindUnaryOperator(kind);
  // The lookup returns the table's empty end entry for an unknown kind, not a null pointer, so the
  // missing Name is what tells.
  if (!node->Operator->Name) ErrorLine("Error: mkunode no such op num " + std::to_string(kind));
  node->Left = operand;
  return node;
}

TVectorParseNode* MakeBinaryNode(int kind, TVectorParseNode* left, TVectorParseNode* right) {
  auto* node = new TVectorParseNode();
  node->Operator = FindBinaryOperator(kind);
  if (!node->Operator->Name) ErrorLine("Error: mkbnode no such op num " + std::to_string(kind));
  node->Left = left;
  node->Right = right;
  return node;
}

// Takes over the argument on success and on failure alike; the caller must not use or free it
// afterwards.
TVectorParseNode* MakeFunctionNode(const char* name, TVectorParseNode* argument) {
  if (const TFunctionEntry* f = FindFunction(name)) {
    // A null Routine marks "v". A comma tree as its argument becomes a difference: v(1,2) is built
    // as v(1) - v(2).
    if (!f->Routine && argument->Operator && argument->Operator->Kind == tkComma) {
      TVectorParseNode* left = MakeFunctionNode(name, argument->Left);
      TVectorParseNode* right = left ? MakeFunctionNode(name, argument->Right) : nullptr;
      // The operands now belong to the nodes built above, so the links are cut before the comma
      // node is freed.
      argument->Left = argument->Right = nullptr;
      FreeParseTree(argument);
      if (!right) {
        FreeParseTree(left);
        return nullptr;
      }
      return MakeBinaryNode(tkMinus, left, right);
    }
    auto* node = new TVectorParseNode();
    node->Function = f;
    node->Left = argument;
    return node;
  }
  if (argument->Value) {
    // An unknown function may be part of a vector's name: foo(bar) is looked up as the vector
    // "foo(bar)". The text is put together first, because the argument is freed in the next line.
    std::string text = std::string(name) + "(" + argument->Value->Name + ")";
    FreeParseTree(argument);
    if (GetVector(text.c_str())) return MakeNameNode(text.c_str());
    ErrorLine(std::string("Error: No such function as ") + name + ".");
    return nullptr;
  }
  FreeParseTree(argument);
  ErrorLine(std::string("Error: No function as ") + name + " with that arity.");
  return nullptr;
}

bool CheckValid(const TVectorParseNode* list) {
  for (; list; list = list->Next)
    if (!CheckNode(list)) return false;
  return true;
}

void FreeParseTree(TVectorParseNode* node) {
  while (node) {
    // Read before the node is deleted. The list is followed by the loop and only the operands by
    // recursion, so a long list doesn't deepen the call stack.
    TVectorParseNode* next = node->Next;
    FreeParseTree(node->Left);
    FreeParseTree(node->Right);
    delete node;
    node = next;
  }
}

TVectorParseNode* ParseExpressionList(const wordlist* words, bool check) {
  if (!words) {
    ErrorLine("Warning: Nil arithmetic expression");
    return nullptr;
  }
  // Cursor points into this string, so it must not change while the expressions are parsed.
  std::string text;
  for (const wordlist* w = words; w; w = w->Next)
    text += std::string(text.empty() && w == words ? "" : " ") + (w->Word ? w->Word : "");
  lexer = TLexerState();
  lexer.Cursor = text.c_str();
  TVectorParseNode* first = nullptr;
  TVectorParseNode* last = nullptr;
  for (;;) {
    while (*lexer.Cursor == ' ' || *lexer.Cursor == '\t') lexer.Cursor++;
    // Text of nothing but blanks gives an empty list without a message.
    if (!*lexer.Cursor) break;
    const char* start = lexer.Cursor;
    TVectorParseNode* tree = ParseExpression();
    if (!tree) {
      // One bad expression discards the trees already built; the caller gets the whole list or
      // none.
      FreeParseTree(first);
      return nullptr;
    }
    // Cursor stands in front of the token that ended the expression, perhaps after some blanks,
    // which are trimmed. For "1 2" the first tree gets "1" and the second "2".
    std::string source(start, lexer.Cursor);
    while (!source.empty() && (source.back() == ' ' || source.back() == '\t')) source.pop_back();
    tree->SourceText = source.substr(0, kMaxSource);
    (last ? last->Next : first) = tree;
    last = tree;
  }
  if (check && !CheckValid(first)) {
    FreeParseTree(first);
    return nullptr;
  }
  return first;
}

}  // namespace vexpr
