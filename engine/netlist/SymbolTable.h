#pragma once
// Symbol tables: every name of a run is interned once, so later code compares
// names by pointer. Also the front end's unique names and the texts of the
// engine's integer error codes.
#include <string>

class TNode;
class TPellarObject;
class TAbstractNodeFactory;

// An interned name: its text follows the entry, in the table's own store.
struct TNameEntry {
  char* Name;
  TNameEntry* Next;
};

struct TTerminalEntry {
  char* Name;
  TNode* Node;
  TTerminalEntry* Next;
};

// Default models, one slot per device letter, in the system's order.
enum TDefaultModelSlot {
  dmB,
  dmC,
  dmD,
  dmE,
  dmE_PSpice,
  dmF,
  dmG,
  dmG_PSpice,
  dmH,
  dmI,
  dmJ,
  dmK,
  dmL,
  dmM,
  dmO,
  dmQ,
  dmR,
  dmR_PSpice,
  dmS,
  dmT,
  dmU,
  dmV,
  dmW,
  dmZ,
  DefaultModelSlotCount
};
// The model name a slot's default model is made under ("E_PSpice", "R").
const char* DefaultModelName(TDefaultModelSlot slot);

struct TSymbolIndex;

struct TSymbolTable {
  TNameEntry** NameBuckets;
  TTerminalEntry** TerminalBuckets;
  int NameBucketCount;
  int TerminalBucketCount;
  TPellarObject* DefaultModels[DefaultModelSlotCount];  // not owned
  // The entries of the buckets by bucket and case-folded name: the same
  // matches as walking a bucket, without the walk (the byte-sum hash puts
  // the names of a large deck into few buckets).
  TSymbolIndex* Index;
};

// Codes: 0 added, 2 already present, 8 out of memory, or the circuit's code.
TSymbolTable* NewSymbolTable(int cardCount);
// Frees the table with every interned name (the end of a run).
void FreeSymbolTable(TSymbolTable* table);
int InsertName(char*& name, TSymbolTable* table);
int InsertTerminal(TAbstractNodeFactory* circuit, char*& name, TSymbolTable* table, TNode*& node);
int InsertTerminalNode(TAbstractNodeFactory* circuit, char*& name, TSymbolTable* table, TNode** node);
int InsertGroundTerminal(TAbstractNodeFactory* circuit, char*& name, TSymbolTable* table, TNode*& node);
int RemoveName(const char* name, TSymbolTable* table);
int RemoveTerminal(const char* name, TSymbolTable* table);
void ClearSymbolTable(TSymbolTable* table);

// Unique names in the current simulation's symbol table. Kinds 1, 2, 4, 8,
// 32 intern a name (0 also when present), 16 a node name bound to *node (2
// and the existing node in *node when present); any other kind gives 7.
int NewUniqueName(TAbstractNodeFactory* circuit, char*& name, const char* prefix, TNode** node, int kind,
                  const char* baseName);
int DeleteUniqueName(TAbstractNodeFactory* circuit, const char* name, int kind);

// Error texts, with the run state's pending error. All answers are engine strings the caller frees.
char* FormatErrorText(int code);
// The same text as a string.
std::string FormatErrorTextString(int code);
void ReportErrorCode(int code, const std::string& where);
char* ConcatErrorTexts(char* first, char* second);
char* ConcatErrorString(char* first, const std::string& text);
char* DuplicateText(const char* text);

// Module state: the current run's table.
struct SymbolTableState {
  TSymbolTable* Current = nullptr;
};
SymbolTableState& SymbolTables();
void SetCurrentSymbolTable(TSymbolTable* table);
void ResetSymbolTables();
