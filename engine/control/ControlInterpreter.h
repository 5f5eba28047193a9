#pragma once
// The control-language interpreter: the lines of a .control block become
// control structures (while, dowhile, repeat, if/else, foreach, label, goto,
// break, continue) on a stack of levels. A structure runs once its outermost
// "end" is read, a statement at the outermost level at once; single commands
// go through the command table.
#include <string>

struct wordlist;

enum TBlockKind : int {
  bkUnfilled = 0,
  bkStatement = 1,
  bkWhile = 2,
  bkDoWhile = 3,
  bkIf = 4,
  bkForeach = 5,
  bkBreak = 6,
  bkContinue = 7,
  bkLabel = 8,
  bkGoto = 9,
  bkRepeat = 10,
};

// One line that takes part in a structure. Entries of one body are linked
// through Next and Previous; each points at its enclosing block.
struct TControlBlock {
  int Kind = bkUnfilled;
  wordlist* Condition = nullptr;  // while, dowhile, if
  bool HasLoopVariable = false;
  std::string LoopVariable;  // foreach
  int Count = 0;             // repeat (-1 forever), break/continue levels
  wordlist* Text = nullptr;  // statement words, foreach values, label name
  TControlBlock* Parent = nullptr;
  TControlBlock* Children = nullptr;
  TControlBlock* ElseBlock = nullptr;
  TControlBlock* Next = nullptr;
  TControlBlock* Previous = nullptr;
  int LineNumber = -1;  // the deck line that filled it; -1 when not known
};

// Results of running a block: one of these marks, or the name of the label a
// goto looks for.
inline const std::string BlockNormal = "\x01";
inline const std::string BlockBroken = "\x02";
inline const std::string BlockContinued = "\x03";

constexpr int ControlStackDepth = 256;

// One line of the control language, from the deck line given (-1 when not
// known); 0 when it gave no words at all (a "#" comment), 1 otherwise.
int cp_evloop(const char* line, int lineNumber = -1);
// At the end of a block: every structure of the current level still open (an
// "end" missing) is an error naming its line; none of them ran.
void ReportOpenStructures();
void PushControlLevel();
void cp_popcontrol();
int ControlLevel();
// A new simulation: every level freed, back at level 0.
void ResetControlStack();
// The deck line of the control statement that runs now (or ran last); -1
// when not known.
int ControlStatementLine();

wordlist* getcommand(const char* line);
// Runs one command line (commands separated by ";" words); takes the words.
void docommand(wordlist* words);
std::string doblock(TControlBlock* block, int& levels);
TControlBlock* FindLabel(const char* name, TControlBlock* first);
// True when any element of the condition's value is non-zero; a condition
// that fails to parse or evaluate is false after its message.
bool IsConditionTrue(const wordlist* words);
// Lists the structures of the current level to the listing.
void CdumpCommand();
