/*
 * Turns control-language lines into a tree of blocks and runs it. cp_evloop attaches each line to
 * the current level; an outermost entry runs at once, a structure when its "end" brings the level
 * back to it. RunList and doblock walk the blocks and pass results upward as strings: normal,
 * broken, continued or the name of a label still to be found, with a separate count of loop levels
 * for the middle two. docommand expands a statement's words and runs its commands. The static
 * stack holds one tree per control level, and its blocks stay until the level is popped or reset.
 */
#include "ControlInterpreter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CommandTable.h"
#include "CommandWords.h"
#include "ControlText.h"
#include "DeckReader.h"
#include "EngineHooks.h"
#include "Plots.h"
#include "RunReports.h"
#include "Variables.h"
#include "VectorEvaluation.h"
#include "VectorParser.h"
#include "runtime/EngineRunState.h"
#include "runtime/EngineUtils.h"
#include "runtime/Quote.h"
#include "runtime/Stdio.h"
#include "runtime/Wordlist.h"

namespace {

// First owns the whole tree of the level. Current is the last entry of whichever list is being
// filled, at any nesting depth, and climbing its Parent links gives the open structures.
struct TControlLevel {
  TControlBlock* First = nullptr;
  TControlBlock* Current = nullptr;  // where the next line attaches
};

struct TControlStackState {
  TControlLevel Levels[ControlStackDepth];
  int Level = 0;
  int DumpIndent = 0;
  int StatementLine = -1;  // the deck line of the statement running
};
TControlStackState stack;

using control_text::ErrorLine;
using control_text::ListLine;
bool Debugging() { return Variables().DebugClasses[dcCshPar]; }

using control_text::Joined;

void DebugStage(const char* stage, const wordlist* words) {
  if (!Debugging()) return;
  std::string line = std::string(stage) + " : [ ";
  for (const wordlist* w = words; w; w = w->Next) line += std::string(w->Word ? w->Word : "") + " ";
  ErrorLine(line + "]");
}

void FreeBlocks(TControlBlock* first) {
  // Siblings are followed by the loop and nested lists by recursion. Links from outside to the
  // first entry are not cleared, so an entry still in a list has to be detached beforehand.
  while (first) {
    TControlBlock* next = first->Next;
    FreeBlocks(first->Children);
    FreeBlocks(first->ElseBlock);
    FreeWordList(first->Condition);
    FreeWordList(first->Text);
    delete first;
    first = next;
  }
}

TControlLevel& CurrentLevel() { return stack.Levels[stack.Level]; }

// Brace expansion, backquotes and variables, as foreach values and goto
// labels take them each time they run.
wordlist* ExpandRunWords(const wordlist* words) {
  // Works on a copy because the block may run again. Braces are expanded before variables here, so
  // braces inside a variable's value stay as they are; docommand takes the opposite order.
  wordlist* copy = ExpandWordList(CopyWordList(words));
  if (!copy || !copy->Word) {
    FreeWordList(copy);
    return nullptr;
  }
  return SubstituteVariables(ExpandBackquotes(copy));
}

bool StopRequested() { return EngineStopRequested(); }

// A signed decimal integer from the leading characters, held to the int
// range; 0 for none.
int LeadingInteger(const char* text) {
  const long value = std::strtol(text ? text : "", nullptr, 10);
  return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

// Gives the body one placeholder entry, so the next line has a place to go and its Parent already
// names the enclosing block.
TControlBlock* OpenBody(TControlBlock* block) {
  auto* child = new TControlBlock;
  child->Parent = block;
  block->Children = child;
  return child;
}

void FillRepeat(TControlBlock* block, const wordlist* words) {
  // A count of 0 keeps the body from running and is what a bad or negative argument leaves; -1
  // stands for no argument and repeats without limit.
  block->Count = 0;
  if (!words->Next) {
    block->Count = -1;
    return;
  }
  // The words are expanded once, when the line is read. The keyword is expanded along with them,
  // which is why the argument is the second word.
  wordlist* expanded = ExpandWordList(CopyWordList(words));
  if (expanded && expanded->Word) expanded = SubstituteVariables(ExpandBackquotes(expanded));
  const char* word = expanded && expanded->Word && expanded->Next ? expanded->Next->Word : nullptr;
  if (word) {
    const char* cursor = word;
    if (std::optional<double> n = ParseNumber(cursor, false)) {
      // A fraction is cut off, so 2.7 repeats twice, and a number beyond the int range is held at
      // INT_MAX.
      if (*n < 0) ErrorLine("Error: can't repeat a negative number of times");
      else block->Count = *n < INT_MAX ? static_cast<int>(std::trunc(*n)) : INT_MAX;
    } else {
      ErrorLine(std::string("Error: bad repeat argument ") + word);
    }
  }
  FreeWordList(expanded);
}

void FillLabel(TControlBlock* block, const wordlist* words, const char* what) {
  block->Text = CopyWordList(words->Next);
  if (!block->Text) ErrorLine("Error: missing label.");
  else if (block->Text->Next) ErrorLine(std::string("Warning: ignored extra junk after ") + what + ".");
}

void FillLevels(TControlBlock* block, const wordlist* words, const char* what) {
  // No argument means one level. Text without leading digits, as in "break x", gives 0, which
  // LevelsResult later reports as a no-op; "break 2x" gives 2.
  block->Count = words->Next ? LeadingInteger(words->Next->Word) : 1;
  if (words->Next && words->Next->Next)
    ErrorLine(std::string("Warning: ignored extra junk after ") + what + " " + std::to_string(block->Count) + ".");
}

// Unlinks the current entry from the body or else part it heads or ends.
void Detach(TControlBlock* entry) {
  // The entry must be the last of its list, since nothing behind it is relinked. With no Previous
  // it heads a list, so it must have a Parent.
  TControlBlock* parent = entry->Parent;
  if (entry->Previous) entry->Previous->Next = nullptr;
  else if (parent->Children == entry) parent->Children = nullptr;
  else if (parent->ElseBlock == entry) parent->ElseBlock = nullptr;
}

// Fills the current entry from the words; answers whether the words were
// kept by the entry.
bool FillEntry(TControlLevel& level, wordlist* words) {
  // cp_evloop guarantees a first word. The kind decides where the level goes next: a structure
  // moves Current into its new body, "end" moves it out to the parent, and the rest leave it on
  // this entry.
  TControlBlock* entry = level.Current;
  const char* first = words->Word;
  static const char* const conditionals[] = {"while", "dowhile", "if"};
  static const int conditionalKinds[] = {bkWhile, bkDoWhile, bkIf};
  for (int i = 0; i < 3; ++i) {
    if (!CiEqual(first, conditionals[i])) continue;
    entry->Kind = conditionalKinds[i];
    // The condition is kept unexpanded; IsConditionTrue substitutes variables at each test, so a
    // loop sees values its body changed.
    entry->Condition = CopyWordList(words->Next);
    if (!entry->Condition) ErrorLine(std::string("Error: missing ") + conditionals[i] + " condition.");
    level.Current = OpenBody(entry);
    return false;
  }
  if (CiEqual(first, "repeat")) {
    entry->Kind = bkRepeat;
    FillRepeat(entry, words);
    level.Current = OpenBody(entry);
  } else if (CiEqual(first, "foreach")) {
    entry->Kind = bkForeach;
    if (words->Next) {
      entry->HasLoopVariable = true;
      entry->LoopVariable = words->Next->Word ? words->Next->Word : "";
      // Braces are expanded now, while variables and backquotes wait for RunForeach.
      entry->Text = ExpandWordList(CopyWordList(words->Next->Next));
    } else {
      // The body is opened even without a variable, so that its lines and its "end" still match
      // up; RunForeach then skips it.
      ErrorLine("Error: missing foreach variable.");
    }
    level.Current = OpenBody(entry);
  } else if (CiEqual(first, "label")) {
    entry->Kind = bkLabel;
    FillLabel(entry, words, "label");
  } else if (CiEqual(first, "goto")) {
    entry->Kind = bkGoto;
    FillLabel(entry, words, "goto");
  } else if (CiEqual(first, "continue")) {
    entry->Kind = bkContinue;
    FillLevels(entry, words, "continue");
  } else if (CiEqual(first, "break")) {
    entry->Kind = bkBreak;
    FillLevels(entry, words, "break");
  } else if (CiEqual(first, "end")) {
    if (!entry->Parent) {
      ErrorLine("Error: no block to end.");
      // An unfilled entry is reused by the next line, so a rejected one leaves no trace in the
      // list. At the outermost level it is still run once and gives doblock's warning.
      entry->Kind = bkUnfilled;
      return false;
    }
    TControlBlock* parent = entry->Parent;
    // The entry made for the "end" line is discarded, and it must be unlinked first or the body
    // would keep a pointer to freed memory. Making the parent current lets cp_evloop run it if it
    // is outermost, or attach the next line after it.
    Detach(entry);
    FreeBlocks(entry);
    level.Current = parent;
  } else if (CiEqual(first, "else")) {
    // A second else of the same if is misplaced too: taking it would drop
    // the first else part.
    if (!entry->Parent || entry->Parent->Kind != bkIf || entry->Parent->ElseBlock) {
      ErrorLine("Error: misplaced else.");
      entry->Kind = bkUnfilled;
      return false;
    }
    // The entry made for the "else" line moves from the end of the body to the head of the else
    // part and stays current, so the next line fills it. Previous is cleared after Detach has used
    // it; a later Detach then recognises the entry as the head.
    Detach(entry);
    entry->Parent->ElseBlock = entry;
    entry->Previous = nullptr;
  } else {
    entry->Kind = bkStatement;
    // The entry takes the words over, so the caller must not free them.
    entry->Text = words;
    return true;
  }
  return false;
}

// Runs the entries of a list from the given one. Broken and continued
// results and labels missing from the list are handed back.
std::string RunList(TControlBlock* first, TControlBlock* from, int& levels) {
  for (TControlBlock* b = from; b && !StopRequested();) {
    std::string result = doblock(b, levels);
    if (result == BlockNormal) {
      b = b->Next;
      continue;
    }
    if (result == BlockBroken || result == BlockContinued) return result;
    // The search covers the whole list from its head, so a goto may jump backwards as well as
    // forwards. A label not found here goes up as the result, and the enclosing list searches for
    // it in turn.
    TControlBlock* label = FindLabel(result.c_str(), first);
    if (!label) return result;
    b = label;
  }
  return BlockNormal;
}

enum TPass { passGoOn, passLeave, passReturn };

// One pass of a loop body: go on with the loop, leave it (normal), or
// return the result to the enclosing block.
TPass RunLoopPass(TControlBlock* body, std::string& result, int& levels) {
  // An empty body is a null list and gives a normal result.
  result = RunList(body, body, levels);
  if (result == BlockNormal) return passGoOn;
  if (result == BlockBroken || result == BlockContinued) {
    // A "break 2" inside two nested loops arrives with levels at 2: the inner loop lowers it to 1
    // and hands the mark on, and the outer loop then takes it as its own and ends. "continue 2"
    // ends the inner loop the same way but goes on with the outer.
    if (levels > 1) {
      --levels;
      return passReturn;
    }
    const bool broken = result == BlockBroken;
    // The mark is used up here; otherwise RunForeach would pass it on to the enclosing block.
    result = BlockNormal;
    return broken ? passLeave : passGoOn;
  }
  return passReturn;  // a label no entry of the body holds
}

// A missing condition counts as false: such a while does not run, and such a dowhile runs its body
// once.
bool Holds(const wordlist* condition) { return condition && IsConditionTrue(condition); }

std::string RunLoop(TControlBlock* block, int& levels) {
  std::string result;
  const bool testFirst = block->Kind != bkDoWhile;
  if (testFirst && !Holds(block->Condition)) return BlockNormal;
  while (!StopRequested()) {
    const TPass pass = RunLoopPass(block->Children, result, levels);
    if (pass == passReturn) return result;
    // Both kinds test between passes; a dowhile differs only in skipping the test before the first
    // one.
    if (pass == passLeave || !Holds(block->Condition)) break;
  }
  return BlockNormal;
}

std::string RunRepeat(TControlBlock* block, int& levels) {
  std::string result;
  // A count of -1 lasts until a break, a jump out of the body or a stop request.
  while ((block->Count > 0 || block->Count == -1) && !StopRequested()) {
    if (block->Count != -1) --block->Count;
    const TPass pass = RunLoopPass(block->Children, result, levels);
    if (pass == passReturn) return result;
    if (pass == passLeave) break;
  }
  return BlockNormal;
}

std::string RunForeach(TControlBlock* block, int& levels) {
  if (!block->HasLoopVariable) return BlockNormal;
  // The values are expanded once, before the first pass, so a body that changes a variable named
  // in the list does not alter the remaining values.
  wordlist* values = ExpandRunWords(block->Text);
  std::string result = BlockNormal;
  for (const wordlist* w = values; w && !StopRequested(); w = w->Next) {
    cp_vset(block->LoopVariable.c_str(), VT_STRING, w->Word ? w->Word : "");
    const TPass pass = RunLoopPass(block->Children, result, levels);
    // Leaves by break rather than return so that the values are freed; result still holds the
    // label or mark for the enclosing block.
    if (pass == passReturn) break;
    if (pass == passLeave) break;
  }
  FreeWordList(values);
  return result;
}

std::string RunIf(TControlBlock* block, int& levels) {
  // A missing else part is a null list and gives a normal result. Break and continue marks pass
  // through an if without using up a level.
  TControlBlock* list = Holds(block->Condition) ? block->Children : block->ElseBlock;
  return RunList(list, list, levels);
}

std::string LevelsResult(TControlBlock* block, int& levels, const char* what, const std::string& mark) {
  if (block->Count < 1) {
    ErrorLine(std::string("Warning: ") + what + " " + std::to_string(block->Count) + " a no-op");
    return BlockNormal;
  }
  levels = block->Count;
  return mark;
}

std::string GotoLabel(TControlBlock* block) {
  // The label is expanded at each run, so it may come from a variable. If nothing is left of it,
  // the goto does nothing and the next entry follows.
  wordlist* words = ExpandRunWords(block->Text);
  std::string label = words && words->Word ? words->Word : "";
  FreeWordList(words);
  return label.empty() ? BlockNormal : label;
}

void DumpBlocks(const TControlBlock* first);

// The line of a block as cdump lists it.
std::string BlockLine(const TControlBlock* b) {
  std::string line;
  switch (b->Kind) {
    case bkUnfilled: line = "(unfilled)"; break;
    case bkStatement: line = Joined(b->Text); break;
    case bkWhile: line = "while " + Joined(b->Condition); break;
    case bkDoWhile: line = "dowhile " + Joined(b->Condition); break;
    case bkIf: line = "if " + Joined(b->Condition); break;
    case bkForeach: line = "foreach " + b->LoopVariable + " " + Joined(b->Text); break;
    case bkRepeat: line = "repeat " + (b->Count == -1 ? std::string() : std::to_string(b->Count)); break;
    case bkBreak: line = b->Count == 1 ? "break" : "break " + std::to_string(b->Count); break;
    case bkContinue: line = b->Count == 1 ? "continue" : "continue " + std::to_string(b->Count); break;
    case bkLabel: line = "label " + std::string(b->Text && b->Text->Word ? b->Text->Word : ""); break;
    case bkGoto: line = "goto " + std::string(b->Text && b->Text->Word ? b->Text->Word : ""); break;
    default: line = "bad type " + std::to_string(b->Kind); break;
  }
  return line;
}

void DumpBlock(const TControlBlock* b) {
  const std::string indent(stack.DumpIndent, ' ');
  ListLine(indent + BlockLine(b));
  const int k = b->Kind;
  if (k == bkWhile || k == bkDoWhile || k == bkIf || k == bkForeach || k == bkRepeat) {
    // DumpBlocks calls back into DumpBlock, so the shared indent grows by 8 per nesting depth and
    // is put back before the closing "end".
    stack.DumpIndent += 8;
    DumpBlocks(b->Children);
    stack.DumpIndent -= 8;
    ListLine(indent + "end");
  }
}

void DumpBlocks(const TControlBlock* first) {
  for (const TControlBlock* b = first; b; b = b->Next) DumpBlock(b);
}

// Runs an outermost entry. A goto whose label the outermost list holds goes
// on from the label, as it does inside a body.
void RunOutermost(TControlLevel& level, TControlBlock* entry) {
  int levels = 0;
  // The search for a label starts at the level's first entry, so a goto can return to an earlier
  // line and rerun what follows it. Outermost lines run as they arrive, so a label on a later line
  // is not known yet and is reported as not found.
  const std::string result = RunList(level.First, entry, levels);
  if (result == BlockNormal) return;
  if (result == BlockBroken) ErrorLine("Error: break not in loop or too many break levels given");
  else if (result == BlockContinued) ErrorLine("Error: continue not in loop or too many continue levels given");
  else ErrorLine("Error: label " + result + " not found");
}

// A script named by the command word: "argc" and "argv" set around the
// source command.
bool RunScript(const char* name, const wordlist* arguments) {
  // The file is opened only to learn whether it exists on the source path; without it the caller
  // tries other readings of the word.
  TEngineFile* file = OpenOnSourcePath(name, "r");
  if (!file) return false;
  FileClose(file);
  // For the arguments a b the two word lists read "argc = 2" and "argv = ( a b )". SetCommand does
  // not keep them, so they are freed here.
  wordlist* argc = NewWordFrom("argc");
  AppendWordList(argc, NewWordFrom("="));
  AppendWordList(argc, NewWordFrom(std::to_string(WordListLength(arguments)).c_str()));
  SetCommand(argc);
  FreeWordList(argc);
  wordlist* argv = NewWordFrom("argv");
  AppendWordList(argv, NewWordFrom("="));
  AppendWordList(argv, NewWordFrom("("));
  AppendWordList(argv, CopyWordList(arguments));
  AppendWordList(argv, NewWordFrom(")"));
  SetCommand(argv);
  FreeWordList(argv);
  ReportUnimplementedCommand("source");
  cp_remvar("argc");
  cp_remvar("argv");
  return true;
}

// One command of a line; the words end with it.
void RunOneCommand(wordlist* command) {
  StripWordList(command);
  const char* name = command->Word ? command->Word : "";
  wordlist* arguments = command->Next;
  const int count = WordListLength(arguments);
  const TCommandEntry* row = FindCommand(name);
  // Reads the table row, so it may be called only after row was found not to be null.
  auto withinLimits = [&] {
    if (count < row->MinArgs) ErrorLine(std::string("Error: too few args for: ") + name + ".");
    else if (count > row->MaxArgs) ErrorLine(std::string("Error: too many args for: ") + name + ".");
    else return true;
    return false;
  };
  if (row && (row->Handler || row->Class)) {
    if (!withinLimits()) return;
    if (row->Class) row->Class(arguments)->Execute();
    else row->Handler(name, arguments);
    return;
  }
  // Scripts come after commands from the table, so a file cannot replace a command with a handler
  // or class, but ahead of the "name = value" form.
  if (*name && RunScript(name, arguments)) return;
  if (arguments && arguments->Word && std::strcmp(arguments->Word, "=") == 0) {
    ReportUnimplementedCommand("let");
    return;
  }
  // A control keyword after ";" only has its limits tested: it starts no
  // structure there.
  if (row) withinLimits();
  else ErrorLine("Error: invalid " + Variables().ProgramName + " command: " + name);
}

}  // namespace

int ControlLevel() { return stack.Level; }

void ResetControlStack() {
  // Clears all levels, not just those up to the current one.
  for (TControlLevel& level : stack.Levels) {
    FreeBlocks(level.First);
    level = TControlLevel{};
  }
  stack.Level = 0;
  stack.DumpIndent = 0;
  stack.StatementLine = -1;
}

int ControlStatementLine() { return stack.StatementLine; }

void PushControlLevel() {
  const int old = stack.Level;
  if (stack.Level < ControlStackDepth - 1) {
    ++stack.Level;
    // Overwriting without freeing loses nothing, because popping and resetting leave a level
    // empty.
    CurrentLevel() = TControlLevel{};
  } else {
    ErrorLine("Error: stack overflow -- max depth = " + std::to_string(ControlStackDepth));
    // Back at level 0: the levels above it are abandoned, so free them now.
    for (int i = 1; i < ControlStackDepth; ++i) {
      FreeBlocks(stack.Levels[i].First);
      stack.Levels[i] = TControlLevel{};
    }
    // The blocks of level 0 survive the overflow; only the levels above it are dropped.
    stack.Level = 0;
  }
  if (Debugging()) ListLine("push: stackp: " + std::to_string(old) + " -> " + std::to_string(stack.Level));
}

void cp_popcontrol() {
  // Level 0 cannot be popped; its blocks are freed by ResetControlStack.
  if (stack.Level == 0) {
    ErrorLine("cp_popcontrol: Internal Error: stack empty");
    return;
  }
  FreeBlocks(CurrentLevel().First);
  CurrentLevel() = TControlLevel{};
  const int old = stack.Level--;
  if (Debugging()) ListLine("pop: stackp: " + std::to_string(old) + " -> " + std::to_string(stack.Level));
}

wordlist* getcommand(const char* line) {
  if (Debugging()) ListLine(std::string("calling getcommand ") + (line ? line : ""));
  wordlist* words = ParseCommandLine(line);
  if (Debugging()) ListLine("getcommand " + Joined(words));
  return words;
}

int cp_evloop(const char* line, int lineNumber) {
  wordlist* words = getcommand(line);
  // Answers 0 when the line yields no word list, as for a comment, and 1 otherwise, even for a
  // dropped or faulty line.
  if (!words) return 0;
  if (!words->Word || !*words->Word) {
    FreeWordList(words);
    return 1;
  }
  TControlLevel& level = CurrentLevel();
  // A filled entry gets a new sibling with the same parent. An unfilled one, left by a newly
  // opened body, an "else" or an error, takes the line itself.
  if (level.Current && level.Current->Kind != bkUnfilled) {
    auto* entry = new TControlBlock;
    entry->Parent = level.Current->Parent;
    entry->Previous = level.Current;
    level.Current->Next = entry;
    level.Current = entry;
  } else if (!level.Current) {
    level.First = level.Current = new TControlBlock;
  }
  level.Current->LineNumber = lineNumber;
  if (!FillEntry(level, words)) FreeWordList(words);
  // FillEntry may have moved Current. For while, a statement and "end", the first two lines leave
  // it inside the body, where it has a parent and nothing runs; "end" moves it back to the while,
  // which has none and now runs.
  if (!level.Current->Parent) RunOutermost(level, level.Current);
  return 1;
}

void ReportOpenStructures() {
  // The current entry's enclosing blocks are the structures still open,
  // innermost first.
  std::vector<const TControlBlock*> open;
  for (const TControlBlock* b = CurrentLevel().Current; b && b->Parent; b = b->Parent) open.push_back(b->Parent);
  // The open blocks were collected from the inside out, so walking backwards reports the outermost
  // first.
  for (auto b = open.rbegin(); b != open.rend(); ++b) {
    const std::string where = (*b)->LineNumber >= 0 ? " on line " + std::to_string((*b)->LineNumber) : "";
    ErrorLine("Error" + where + ": \"" + BlockLine(*b) + "\" has no end; the block was not run");
  }
}

TControlBlock* FindLabel(const char* name, TControlBlock* first) {
  // Looks through this one list and not into nested bodies, so a goto cannot enter a structure.
  // Case is ignored, and the first of several equal labels wins.
  for (TControlBlock* b = first; b; b = b->Next)
    if (b->Kind == bkLabel && b->Text && b->Text->Word && CiEqual(b->Text->Word, name)) return b;
  return nullptr;
}

std::string doblock(TControlBlock* block, int& levels) {
  switch (block->Kind) {
    case bkUnfilled: ErrorLine("Warning: ignoring previous error"); return BlockNormal;
    case bkStatement:
      stack.StatementLine = block->LineNumber;
      // docommand frees the words it is given, and the block may run again in a loop, so it gets a
      // copy.
      docommand(CopyWordList(block->Text));
      return BlockNormal;
    case bkWhile:
    case bkDoWhile: return RunLoop(block, levels);
    case bkRepeat: return RunRepeat(block, levels);
    case bkIf: return RunIf(block, levels);
    case bkForeach: return RunForeach(block, levels);
    case bkBreak: return LevelsResult(block, levels, "break", BlockBroken);
    case bkContinue: return LevelsResult(block, levels, "continue", BlockContinued);
    case bkLabel: return BlockNormal;
    case bkGoto: return GotoLabel(block);
    default: ErrorLine("doblock: Internal Error: bad block type " + std::to_string(block->Kind)); return BlockNormal;
  }
}

bool IsConditionTrue(const wordlist* words) {
  // The caller's words stay untouched, since a loop tests them again.
  wordlist* copy = SubstituteVariables(CopyWordList(words));
  copy = ExpandBackquotes(copy);
  StripWordList(copy);
  if (!copy) return false;
  vexpr::TVectorParseNode* trees = vexpr::ParseExpressionList(copy, true);
  FreeWordList(copy);
  if (!trees) return false;
  const TDataVector* value = vexpr::ft_evaluate(trees);
  // The value is read after the tree is gone, so it must not belong to the tree.
  vexpr::FreeParseTree(trees);
  // One nonzero element in any of the result vectors is enough: 0 0 3 is true and 0 0 0 is false.
  // No value at all is false. The index is also held to the stored data, in case Length is larger.
  for (const TDataVector* v = value; v; v = v->ListNext)
    for (int i = 0; i < v->Length; ++i) {
      if (v->IsReal() && i < static_cast<int>(v->RealData.size()) && v->RealData[i] != 0) return true;
      if (v->IsComplex() && i < static_cast<int>(v->ComplexData.size()) &&
          (v->ComplexData[i].Real != 0 || v->ComplexData[i].Imag != 0))
        return true;
    }
  return false;
}

void docommand(wordlist* words) {
  if (Debugging()) ErrorLine("docommand " + Joined(words));
  // Takes the words over and frees them. Variables are replaced first, so backquotes and braces in
  // their values are treated like typed ones.
  words = SubstituteVariables(words);
  DebugStage("After variable substitution", words);
  words = ExpandBackquotes(words);
  DebugStage("After backquote substitution", words);
  words = ExpandWordList(words);
  DebugStage("After globbing", words);
  // A brace that is never closed leaves the first word missing, which drops the whole line and not
  // just one command.
  if (!words || !words->Word) {
    FreeWordList(words);
    return;
  }
  for (wordlist* start = words; start;) {
    wordlist* separator = start;
    while (separator && !(separator->Word && std::strcmp(separator->Word, ";") == 0)) separator = separator->Next;
    // Two separators in a row, or one at the start of the line, enclose no command and are passed
    // over.
    if (separator != start) {
      // The command is cut off its line while it runs.
      wordlist* last = separator ? separator->Prev : nullptr;
      // For "a x ; b" the list is cut after x, so the first command sees one argument. It is
      // joined again afterwards, or the final FreeWordList would miss the rest.
      if (last) last->Next = nullptr;
      RunOneCommand(start);
      if (last) last->Next = separator;
    }
    start = separator ? separator->Next : nullptr;
  }
  FreeWordList(words);
  // Clearing the flags and collecting vectors wait until the whole line is done, so commands
  // joined by ";" run before either happens.
  if (TAbstractRunControl* control = RunControl()) control->ClearRunFlags();
  vec_gc();
}

void CdumpCommand() {
  stack.DumpIndent = 0;
  // Lists the blocks of the current control level only, including those that have already run.
  DumpBlocks(CurrentLevel().First);
}
