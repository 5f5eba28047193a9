#pragma once
// The deck reader: a netlist file becomes a numbered list of cards, with
// .include files expanded in place, continuation lines joined and per-card
// error texts attached. Bad input never raises: it becomes a message on its
// card or a line in the error file.
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/EngineUtils.h"
#include "runtime/Stdio.h"

// One netlist card, on the engine heap; freed with FreeCardList.
struct TCard {
  int LineNumber;
  // Owned; the joined text for a card with continuations. A card the reader
  // made holds its text in its own block, right after the card (a large
  // deck's tens of thousands of lines then take one block each): replace it
  // with ReplaceCardText, free it with FreeCardText.
  char* Text;
  char* ErrorText;  // owned or none; messages joined with carriage returns
  TCard* Next;
  TCard* Children;  // the first line as read, then its continuation lines
  int Source;       // 0: the netlist; else the number of the included file it came from
  int FileLine;     // the line of its own file it was read from (0: made later)
};

// Reads the whole file; first is none for an empty file.
// lineCount, when asked, is the lines read, those passed over included.
void ReadNetlistLines(TTextFile& file, TCard*& first, int* lineCount = nullptr);
// Opens an include file: resolved against the netlist's folder, else found on
// the "sourcepath" list. Mode "r..." reads, any other mode writes.
bool OpenIncludeFile(const std::string& name, TTextFile& file, const std::string& mode);
// The same search for the control language's script files, as a stream.
TEngineFile* OpenOnSourcePath(const std::string& name, const std::string& mode);

// The card's text replaced by a copy of text / freed (none after), whether
// it shares the card's block or not.
void ReplaceCardText(TCard* card, const std::string& text);
void FreeCardText(TCard* card);

void NormalizeCardText(char* text, bool& replaced);
void NormalizeCardTextQuiet(char* text);
TCard* CopyCardList(const TCard* first);

// Deepest include nesting read; deeper includes are refused with a message.
constexpr int MaxIncludeDepth = 64;
// Largest included file read: far above any real model library, and far
// below what its cards would take of the machine's memory.
constexpr std::uintmax_t MaxIncludeFileBytes = std::uintmax_t(256) << 20;

// The name of an included file, as its .include card gave it, by the number
// its cards carry as their source; none for the netlist's own cards (0).
const std::string* IncludedFileName(int source);

// Module state: the files being read, outermost first, to refuse cycles;
// the included files in the order their reading ended.
struct DeckReaderState {
  std::vector<std::string> OpenFiles;
  std::vector<std::string> IncludedFiles;
  int IncludeReads = 0;  // included files being read (nested ones too)
};
void ResetDeckReader();
