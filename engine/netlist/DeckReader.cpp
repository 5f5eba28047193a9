#include "DeckReader.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "EngineHooks.h"
#include "SymbolTable.h"
#include "TShellVariable.h"
#include "runtime/EngineHeap.h"
#include "runtime/EnginePump.h"
#include "runtime/NumberFormat.h"
#include "runtime/Quote.h"

namespace {
DeckReaderState deckState;

// A card whose text, a copy of text, is in the card's own block.
TCard* NewCardCopy(const char* text, int lineNumber) {
  const std::size_t length = std::strlen(text);
  auto* card = static_cast<TCard*>(EngineAllocUninitialized(sizeof(TCard) + length + 1));
  *card = TCard{};
  card->Text = reinterpret_cast<char*>(card + 1);
  std::memcpy(card->Text, text, length + 1);
  card->LineNumber = lineNumber;
  return card;
}

bool TextSharesCard(const TCard* card) { return card->Text == reinterpret_cast<const char*>(card + 1); }

std::string CanonicalPath(const std::string& path) {
  std::error_code ec;
  auto canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
  return ec ? path : canonical.string();
}

// Pushes a file onto the open-file stack for the life of one read.
class TOpenFileGuard {
public:
  explicit TOpenFileGuard(std::string path) : Pushed(!path.empty()) {
    if (Pushed) deckState.OpenFiles.push_back(std::move(path));
  }
  ~TOpenFileGuard() {
    if (Pushed && !deckState.OpenFiles.empty()) deckState.OpenFiles.pop_back();
  }
  TOpenFileGuard(const TOpenFileGuard&) = delete;
  TOpenFileGuard& operator=(const TOpenFileGuard&) = delete;

private:
  bool Pushed;
};

// Marks an included file's read, for the life of one read.
class TIncludeReadGuard {
public:
  TIncludeReadGuard() { ++deckState.IncludeReads; }
  ~TIncludeReadGuard() { --deckState.IncludeReads; }
  TIncludeReadGuard(const TIncludeReadGuard&) = delete;
  TIncludeReadGuard& operator=(const TIncludeReadGuard&) = delete;
};

// Blank, or a comment that nothing reads: an included file's lines that
// need not be kept ("*PLOT" chooses waveforms wherever it stands).
bool IsLineNotKept(const std::string& line) {
  const std::size_t start = line.find_first_not_of(" \t\r\f\v");
  if (start == std::string::npos) return true;
  return line[start] == '*' && !CiPrefix("*plot", line.c_str() + start);
}

// The size of an open file, or none when it cannot be told.
bool OpenFileSize(const TTextFile& file, std::uintmax_t& size) {
  struct stat st {};
  if (::fstat(::fileno(file.Handle), &st) != 0) return false;
  size = static_cast<std::uintmax_t>(st.st_size);
  return true;
}

bool IsOpenFile(const std::string& canonical) {
  for (const std::string& f : deckState.OpenFiles)
    if (f == canonical) return true;
  return false;
}

// The text of a "sourcepath" element, as the search uses it.
std::string ElementText(const TShellVariable* element) {
  std::string text;
  switch (element->Kind) {
    case VT_NUM: text = std::to_string(element->Value.Integer); break;
    case VT_REAL: text = FormatFloat15(element->Value.Real); break;
    case VT_STRING:
      if (element->Value.String) {
        char* plain = Unquote(element->Value.String);
        StripWord(plain);
        text = plain;
        EngineFree(plain);
      }
      break;
    default: break;
  }
  if (text.size() > 255) text.resize(255);
  return text;
}

// Candidates element + "/" + name in list order; stops at the first that
// the opener accepts.
template <typename Open>
bool SearchSourcePath(const std::string& name, Open open) {
  TShellVariable* list = nullptr;
  if (!HookGetVar("sourcepath", VT_LIST, &list, 0)) return false;
  for (const TShellVariable* e = list; e; e = e->Next) {
    std::string candidate = ElementText(e);
    StripTrailingBackslash(candidate);
    candidate += "/" + name;
    if (candidate.size() > 511) continue;  // refused, as a 512-byte buffer would
    if (open(candidate)) return true;
  }
  return false;
}

bool HasFolder(const std::string& name) { return name.find_first_of("/\\") != std::string::npos; }

// Only a regular file is read: a device or a pipe (/dev/zero, a FIFO) would
// be read without end, or block the run.
bool IsIrregularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// irregular (when given) tells a refused device or pipe from a missing file.
bool OpenResolved(const std::string& name, TTextFile& file, const std::string& mode, std::string& opened,
                  bool* irregular = nullptr) {
  std::string resolved = ResolveRelativePath(EngineContext().NetlistName, name);
  bool reading = !mode.empty() && mode[0] == 'r';
  auto open = [&](const std::string& path) {
    if (reading && IsIrregularFile(path)) {
      if (irregular) *irregular = true;
      return false;
    }
    bool ok = reading ? OpenTextForRead(file, path) : OpenTextForWrite(file, path);
    if (ok) opened = path;
    return ok;
  };
  TShellVariable* list = nullptr;
  if (HasFolder(resolved) || !HookGetVar("sourcepath", VT_LIST, &list, 0)) return open(resolved);
  return SearchSourcePath(name, [&](const std::string& path) { return FileExists(path) && open(path); });
}

// A line with a NUL in it would be cut there unseen: it stays in the deck as
// a comment that carries the error, so the lines after it keep their numbers.
TCard* RefusedCard(const char* line, int lineNumber) {
  TCard* card = NewCardCopy((std::string("*") + line).c_str(), lineNumber);
  card->ErrorText = CopyString("Error: NUL character in the line: line refused");
  return card;
}

void AppendCard(TCard*& first, TCard*& last, TCard* card) {
  if (last) last->Next = card;
  else first = card;
  last = card;
}

// The ";" that starts a comment in a line of a control block: the first one
// that is not a word of its own ("tran 20u 5m ;plot" is cut, "op ; tran"
// is two commands).
char* ControlLineComment(char* line) {
  for (char* p = std::strchr(line, ';'); p; p = std::strchr(p + 1, ';')) {
    const bool alone = (p == line || IsBlank(static_cast<unsigned char>(p[-1]))) &&
                       (!p[1] || IsBlank(static_cast<unsigned char>(p[1])));
    if (!alone) return p;
  }
  return nullptr;
}

// Decks written for other simulators indent their cards freely (a vendor's
// subcircuit by two blanks): an indented card is read as the same card
// unindented. A line of blanks alone stays an empty line.
void Unindent(char* text) {
  const std::size_t blanks = std::strspn(text, " \t");
  if (blanks && text[blanks]) std::memmove(text, text + blanks, std::strlen(text + blanks) + 1);
}

// Joins "+" lines to the card before them, from the second card on, and
// unindents the other cards. The joined text grows in one buffer and each
// card's last child is kept, so the join is linear in the deck's size.
void JoinContinuations(TCard* first) {
  if (!first) return;
  TCard* previous = nullptr;
  TCard* lastChild = nullptr;  // of previous, once it has continuations
  std::string joined;          // previous's text with its continuations so far
  auto finishPrevious = [&] {
    if (!lastChild) return;
    ReplaceCardText(previous, joined);
    lastChild = nullptr;
  };
  TCard* before = first;  // the card whose Next is being looked at
  while (TCard* card = before->Next) {
    const char* p = card->Text;
    while (*p >= 1 && *p <= 32) ++p;
    if (*p == '\0' || *p == '#' || *p == '$' || *p == '*') {
      Unindent(card->Text);
      before = card;
      continue;
    }
    if (*p != '+') {
      Unindent(card->Text);
      finishPrevious();
      previous = card;
      before = card;
      continue;
    }
    if (!previous) {
      if (!card->ErrorText) card->ErrorText = CopyString("Illegal continuation line: ignored.");
      before = card;
      continue;
    }
    if (!lastChild) {
      if (!previous->Children) previous->Children = NewCardCopy(previous->Text, previous->LineNumber);
      joined = previous->Text;
      for (lastChild = previous->Children; lastChild->Next;) lastChild = lastChild->Next;
    }
    joined += ' ';
    joined += p + 1;
    before->Next = card->Next;
    card->Next = nullptr;
    lastChild->Next = card;
    lastChild = card;
  }
  finishPrevious();
}

// Reads one include line's file; false when it gave no cards to insert
// because the include was refused (the line then gives no card either).
bool ReadIncludeLine(char* line, TCard*& first, TCard*& last, int& n) {
  char* p = line;
  while (*p && !IsBlank(static_cast<unsigned char>(*p))) ++p;
  while (IsBlank(static_cast<unsigned char>(*p))) ++p;
  if (!*p) {
    EngineMessages().WriteErrorLine("Error: .include filename missing");
    return false;
  }
  char* nameStart = p;
  if (*p == '"' || *p == '\'') {
    char quote = *p;
    *p = ' ';
    nameStart = ++p;
    while (*p && *p != quote) ++p;
  } else {
    while (*p && !IsBlank(static_cast<unsigned char>(*p))) ++p;
  }
  *p = '\0';
  std::string name = nameStart;
  if (!name.empty() && name[0] == '~') {
    char* expanded = HookExpandTildeWord(name.c_str());
    if (expanded) name = expanded;
    EngineFree(expanded);
  }
  if (static_cast<int>(deckState.OpenFiles.size()) >= MaxIncludeDepth) {
    EngineMessages().WriteErrorLine("Error: .include file \"" + name + "\" nested too deeply - ignored");
    return false;
  }
  TTextFile file;
  std::string opened;
  bool irregular = false;
  if (!OpenResolved(name, file, "r", opened, &irregular)) {
    EngineMessages().WriteErrorLine("Error: .include file \"" + name +
                                    (irregular ? "\" is not a regular file - ignored" : "\" could not be opened."));
    return false;
  }
  std::string canonical = CanonicalPath(opened);
  if (IsOpenFile(canonical)) {
    EngineMessages().WriteErrorLine("Error: .include file \"" + name + "\" includes itself - ignored");
    return false;
  }
  std::uintmax_t size = 0;
  if (OpenFileSize(file, size) && size > MaxIncludeFileBytes) {
    EngineMessages().WriteErrorLine("Error: .include file \"" + name + "\" is " + std::to_string(size) +
                                    " bytes, more than the " + std::to_string(MaxIncludeFileBytes) +
                                    " an include may have - ignored");
    return false;
  }
  TCard* included = nullptr;
  int lines = 0;
  {
    TOpenFileGuard guard(canonical);
    TIncludeReadGuard reading;
    ReadNetlistLines(file, included, &lines);
  }
  // A file that opens and then fails to read (/proc/self/mem) would give an
  // empty include and a run that looks whole.
  const bool failed = std::ferror(file.Handle) != 0;
  file.Close();
  if (failed) {
    HookFreeCardList(included);
    EngineMessages().WriteErrorLine("Error: .include file \"" + name + "\" could not be read - ignored");
    return false;
  }
  deckState.IncludedFiles.push_back(name);
  const int source = static_cast<int>(deckState.IncludedFiles.size());
  line[0] = '*';
  AppendCard(first, last, NewCardCopy(line, n++));
  // The included file's lines are numbered on from here, those passed over too.
  const int base = n - 1;
  n = base + lines + 1;
  for (TCard* c = included; c;) {
    TCard* next = c->Next;
    c->Next = nullptr;
    c->LineNumber = base + c->LineNumber;
    if (!c->Source) c->Source = source;  // a nested include's cards keep their own file
    AppendCard(first, last, c);
    c = next;
  }
  std::memcpy(line + 1, "end of:", 7);
  return true;
}
}  // namespace

void ResetDeckReader() { deckState = DeckReaderState{}; }

const std::string* IncludedFileName(int source) {
  if (source < 1 || source > static_cast<int>(deckState.IncludedFiles.size())) return nullptr;
  return &deckState.IncludedFiles[static_cast<std::size_t>(source - 1)];
}

namespace {
// The next line kept into line, without its line end; false at the end of
// the file. holdsNul tells whether the line had a NUL character (the text
// stops at the first). While an included file is read, its comment and
// blank lines are passed over: only its cards are kept (and the "*PLOT"
// comments the analyses read), and passedOver counts them, so that the
// lines after keep their numbers.
bool ReadKeptLine(TTextFile& file, std::string& line, bool* holdsNul, int* passedOver) {
  for (;;) {
    if (!file.ReadLine(line)) return false;
    if (deckState.IncludeReads == 0 || !IsLineNotKept(line)) break;
    if (passedOver) ++*passedOver;
  }
  if (holdsNul) *holdsNul = line.find('\0') != std::string::npos;
  return true;
}
}  // namespace

void ReadNetlistLines(TTextFile& file, TCard*& first, int* lineCount) {
  first = nullptr;
  // The netlist itself counts as open, so that an include of it is refused.
  std::string top;
  if (deckState.OpenFiles.empty() && !EngineContext().NetlistName.empty())
    top = CanonicalPath(EngineContext().NetlistName);
  TOpenFileGuard guard(top);
  TCard* last = nullptr;
  int n = 1, fileLine = 0;
  bool holdsNul = false, inControl = false;
  int passedOver = 0;
  // One buffer for every line, edited in place: a card takes a copy of
  // what it keeps.
  std::string buffer;
  while (ReadKeptLine(file, buffer, &holdsNul, &passedOver)) {
    char* line = buffer.data();
    // The lines passed over keep their numbers: the listing counts them.
    fileLine += 1 + passedOver;
    n += passedOver;
    passedOver = 0;
    // A stop ends the deck here; the run then builds nothing.
    if (EnginePump()) break;
    if (holdsNul) {
      AppendCard(first, last, RefusedCard(buffer.c_str(), n++));
      last->FileLine = fileLine;
      continue;
    }
    if (line[0] == '@') break;
    // ";" starts a comment; inside a .control block a ";" word of its own
    // separates commands.
    const char* word = line + std::strspn(line, " \t");
    if (CiPrefix(".control", word)) inControl = true;
    else if (CiPrefix(".endc", word)) inControl = false;
    else if (char* comment = inControl ? ControlLineComment(line) : std::strchr(line, ';')) *comment = '\0';
    // An indented include line is an include line too.
    if (CiPrefix(".include", word)) Unindent(line);
    // ".include" plus seven characters: the line is at least as long as the
    // "*end of:" it is rewritten to.
    if (CiPrefix(".include", line) && !ReadIncludeLine(line, first, last, n)) continue;
    AppendCard(first, last, NewCardCopy(line, n++));
    last->FileLine = fileLine;
  }
  if (lineCount) *lineCount = n - 1 + passedOver;
  JoinContinuations(first);
}

bool OpenIncludeFile(const std::string& name, TTextFile& file, const std::string& mode) {
  std::string opened;
  return OpenResolved(name, file, mode, opened);
}

TEngineFile* OpenOnSourcePath(const std::string& name, const std::string& mode) {
  TShellVariable* list = nullptr;
  if (HasFolder(name) || !HookGetVar("sourcepath", VT_LIST, &list, 0)) return FileOpen(name.c_str(), mode.c_str());
  TEngineFile* stream = nullptr;
  SearchSourcePath(name, [&](const std::string& path) {
    stream = FileOpen(path.c_str(), mode.c_str());
    return stream != nullptr;
  });
  return stream;
}

void ReplaceCardText(TCard* card, const std::string& text) {
  char* copy = CopyPascalString(text);
  FreeCardText(card);
  card->Text = copy;
}

void FreeCardText(TCard* card) {
  if (!TextSharesCard(card)) EngineFree(card->Text);
  card->Text = nullptr;
}

void NormalizeCardText(char* text, bool& replaced) {
  replaced = false;
  if (!text) return;
  for (char* p = text; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (!(c == 9 || c == 13 || c == 20 || (c >= 32 && c <= 126))) {
      *p = '_';
      replaced = true;
    }
    *p = static_cast<char>(ToLowerAscii(static_cast<unsigned char>(*p)));
  }
}

void NormalizeCardTextQuiet(char* text) {
  bool replaced = false;
  NormalizeCardText(text, replaced);
}

TCard* CopyCardList(const TCard* first) {
  TCard* copy = nullptr;
  TCard* last = nullptr;
  for (const TCard* c = first; c; c = c->Next) {
    EnginePump();  // the caller's loop tells a stop
    TCard* card = NewCardCopy(c->Text, c->LineNumber);
    card->ErrorText = c->ErrorText ? CopyString(c->ErrorText) : nullptr;
    card->Children = CopyCardList(c->Children);
    card->Source = c->Source;
    card->FileLine = c->FileLine;
    AppendCard(copy, last, card);
  }
  return copy;
}
