/*
 * Interns the device and node names of a deck in a symbol table, and turns result codes into
 * message text. An entry is held twice: on its bucket's chain, which removal and freeing walk, and
 * in a hash index, which answers lookups, so inserts and removals must update both. A successful
 * insert takes over the caller's heap block and leaves the stored pointer in its place; removal
 * later recognises the entry by that pointer, not by its text. A table is created first, made
 * current before names are built by prefix, and freed last together with its entries.
 */
#include "SymbolTable.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "EngineHooks.h"
#include "ResultCodes.h"
#include "TAbstractNodeFactory.h"
#include "TextCompare.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineRunState.h"
#include "runtime/EngineUtils.h"
#include "runtime/ProbeTable.h"

namespace {
// The functions that build or delete prefixed names work on the current table held here; the other
// inserts and removals are handed their table.
SymbolTableState symbolTableState;

// Indexed directly by TDefaultModelSlot, so the order here must follow that enumeration.
constexpr const char* kDefaultModelNames[DefaultModelSlotCount] = {
    "B", "C", "D", "E", "E_PSpice", "F",        "G", "G_PSpice", "H", "I", "J", "K",
    "L", "M", "O", "Q", "R",        "R_PSpice", "S", "T",        "U", "V", "W", "Z"};

// Sums the bytes as unsigned, so the result lies in 0..buckets-1; buckets must be at least 1. Case
// counts here although names compare without it: "R1" sums to 131 and "r1" to 163, so they share a
// bucket of 32 (both 3) but not of 10 (1 and 3), and in the latter case are two separate names.
int Hash(const char* name, int buckets) {
  unsigned sum = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) sum += *p;
  return static_cast<int>(sum % static_cast<unsigned>(buckets));
}

}  // namespace

// A name matches an entry of its own bucket ignoring ASCII case; the index
// finds exactly what the bucket walk would. Its slots are the entries
// themselves: a name costs a word or two of the index, not a node with a
// copy of the name.
// The entries are cut from chunks of the table's own, since a large deck
// makes tens of thousands of them and a block each would cost a header
// each; they go with the table (one removed stays in its chunk till then).
class TEntryArena {
public:
  TEntryArena() = default;
  // Not copyable, since a copy would free the same chunks a second time.
  TEntryArena(const TEntryArena&) = delete;
  TEntryArena& operator=(const TEntryArena&) = delete;
  ~TEntryArena() {
    while (Chunk) {
      TChunk* next = Chunk->Next;
      EngineFree(Chunk);
      Chunk = next;
    }
  }
  // Size bytes aligned for pointers; raises as EngineAlloc does.
  void* Take(std::size_t size) {
    // Rounds up to the next multiple of the pointer alignment, a power of two: with 8, a request
    // of 13 becomes 16. Used therefore stays a multiple too, and the next piece starts aligned.
    size = (size + alignof(void*) - 1) & ~(alignof(void*) - 1);
    // Used never exceeds Size, so the subtraction can't wrap. When the rest is too small it is
    // left unused and a new chunk goes to the front.
    if (!Chunk || Chunk->Size - Chunk->Used < size) NewChunk(size);
    void* taken = reinterpret_cast<char*>(Chunk + 1) + Chunk->Used;
    Chunk->Used += size;
    return taken;
  }

private:
  // Header in front of each chunk's bytes; Used and Size count only the bytes after it.
  struct TChunk {
    TChunk* Next;
    std::size_t Used;
    std::size_t Size;
  };
  // A small deck's table takes a small chunk; a large one's grow to 256 KiB.
  void NewChunk(std::size_t atLeast) {
    // Sizes run 4096, 8192, 16384 and so on up to 262144; a request larger than the grown size
    // gets a chunk of exactly its own size.
    const std::size_t grown = Chunk ? std::min<std::size_t>(Chunk->Size * 2, std::size_t(256) << 10) : 4096;
    const std::size_t size = std::max(grown, atLeast);
    // The memory comes uninitialized, so whoever takes a piece must set the fields it relies on.
    auto* chunk = static_cast<TChunk*>(EngineAllocUninitialized(sizeof(TChunk) + size));
    chunk->Next = Chunk;
    chunk->Used = 0;
    chunk->Size = size;
    Chunk = chunk;
  }
  TChunk* Chunk = nullptr;
};

// Both tables hold plain pointers into Entries, so an entry is valid only as long as this index
// lives.
struct TSymbolIndex {
  TProbeTable<TNameEntry*> Names;
  TProbeTable<TTerminalEntry*> Terminals;
  TEntryArena Entries;
};

namespace {

// Finds, adds and removes the entries of one kind by name, each filed
// under its name folded and its bucket.
template <class Entry>
struct TIndexed {
  TProbeTable<Entry*>& Table;
  // Must be the count the entries were filed with: buckets are recomputed from it, and another
  // value would make existing entries unfindable.
  int BucketCount;

  // The bucket is mixed into the folded hash, so equal names of different case but different
  // buckets get keys of their own.
  std::size_t HashOf(const char* name, int bucket) const {
    return FoldedNameHash(name, static_cast<std::uint64_t>(bucket));
  }
  // Lets the table recompute an entry's hash from its name, so the name of each filed entry must
  // stay readable and unchanged. The lambda captures this, hence must not outlive the TIndexed it
  // came from.
  auto Rehash() const {
    return [this](Entry* e) { return HashOf(e->Name, Hash(e->Name, BucketCount)); };
  }
  auto Matches(const char* name, int bucket) const {
    return [this, name, bucket](Entry* e) {
      return CiEqual(e->Name, name) && Hash(e->Name, BucketCount) == bucket;
    };
  }
  Entry* Find(const char* name, int bucket) const {
    Entry** found = Table.Find(HashOf(name, bucket), Matches(name, bucket));
    return found ? *found : nullptr;
  }
  // The entry's Name must be set before this call, as the hash is taken from it.
  void Add(Entry* entry, int bucket) const { Table.Insert(HashOf(entry->Name, bucket), entry, Rehash()); }
  void Remove(Entry* entry, int bucket) const {
    Table.Erase(HashOf(entry->Name, bucket), [entry](Entry* e) { return e == entry; }, Rehash());
  }
};

TIndexed<TNameEntry> Names(TSymbolTable* table) { return {table->Index->Names, table->NameBucketCount}; }
TIndexed<TTerminalEntry> Terminals(TSymbolTable* table) {
  return {table->Index->Terminals, table->TerminalBucketCount};
}

// Sets bucket on a miss as well, so the insert that follows can file the new entry without hashing
// again.
TNameEntry* FindNameEntry(const char* name, TSymbolTable* table, int& bucket) {
  bucket = Hash(name, table->NameBucketCount);
  return Names(table).Find(name, bucket);
}

TTerminalEntry* FindTerminal(const char* name, TSymbolTable* table, int& bucket) {
  bucket = Hash(name, table->TerminalBucketCount);
  return Terminals(table).Find(name, bucket);
}

// Stores the name pointer itself, not a copy: from here on the table owns the block and frees it.
// The caller must have checked that the name is absent.
TTerminalEntry* AddTerminal(char* name, TNode* node, TSymbolTable* table, int bucket) {
  auto* entry = static_cast<TTerminalEntry*>(table->Index->Entries.Take(sizeof(TTerminalEntry)));
  entry->Name = name;
  entry->Node = node;
  entry->Next = table->TerminalBuckets[bucket];
  table->TerminalBuckets[bucket] = entry;
  Terminals(table).Add(entry, bucket);
  return entry;
}

// A present name: the caller's copy goes, the interned one takes its place.
void TakeInterned(char*& name, char* interned) {
  // A caller may pass the interned pointer back in; freeing it then would destroy the name the
  // table still uses.
  if (name != interned) EngineFree(name);
  name = interned;
}

enum class TNewNodeKind { Ordinary, Ground };

int InsertMadeTerminal(TAbstractNodeFactory* circuit, char*& name, TSymbolTable* table, TNode*& node,
                       TNewNodeKind kind) {
  int bucket = 0;
  if (TTerminalEntry* e = FindTerminal(name, table, bucket)) {
    TakeInterned(name, e->Name);
    node = e->Node;
    return rcAlreadyExists;
  }
  // The node is made before the table is touched, so on failure no entry is added, node keeps its
  // value and the name is not taken over. Without a circuit the result is 1.
  TNode* made = nullptr;
  int code =
      circuit ? (kind == TNewNodeKind::Ground ? circuit->NewGroundNode(made, name) : circuit->NewNode(made, name)) : 1;
  if (code != 0) return code;
  AddTerminal(name, made, table, bucket);
  node = made;
  return rcOk;
}

struct TErrorText {
  int Code;
  const char* Text;
};
constexpr TErrorText kErrorTexts[] = {
    {rcInternalFailure, "Impossible error - can't occur"},
    {rcAlreadyExists, "Device already exists, existing one being used"},
    {rcNoSuchDeviceType, "No such device"},
    {rcNoSuchModel, "No such model"},
    {rcNoSuchAnalysis, "No such analysis type"},
    {rcBadTerminal, "No such terminal on this device"},
    {rcBadParameter, "No such parameter on this device"},
    {rcOutOfMemory, "Out of Memory"},
    {rcNodeReplaced, "Node already connected; connection replaced"},
    {rcNotSupported, "operation not supported"},
    {rcBadValue, "parameter value out of range or the wrong type"},
    {rcUnsupportedAction, "Unsupported action; no change made"},
    {rcNotFound, "Not found"},
    {rcInvalidMatrix, "Matrix can't be decomposed as is"},
    {rcSingularMatrix, "Matrix is singular"},
    {rcIterationLimit, "Iteration limit reached"},
    {rcIllegalIntegrationOrder, "Unsupported integration order"},
    {rcUnknownIntegrationMethod, "Unsupported integration method"},
    {rcTimeStepTooSmall, "Timestep too small"},
    {rcPzTransmissionLine, "transmission lines not supported by pole-zero"},
    {rcMagnitudeOverflow, "magnitude overflow"},
    {rcInputOutputShorted, "input or output shorted"},
    {rcTransferIsOne, "transfer function is 1"},
    {rcAcInputNotFound, "AC input not found"},
    {rcNoF2Source, "No F2 source for IM disto analysis"},
    {rcNoDistortionAnalysis, "Distortion analysis not present"},
    {rcNoNoiseAnalysis, "Noise analysis not present"},
    {rcCodeModelSyntax, "Invalid code-model syntax or connection"},
    {rcPauseRequested, "Pause requested"},
};

// Tests for exact kinds, not bits: a combination such as 3 is refused. Kind 16, a node, is handled
// apart because it goes to the terminals.
bool InternsName(int kind) { return kind == 1 || kind == 2 || kind == 4 || kind == 8 || kind == 32; }
}  // namespace

const char* DefaultModelName(TDefaultModelSlot slot) {
  return slot >= 0 && slot < DefaultModelSlotCount ? kDefaultModelNames[slot] : nullptr;
}

TSymbolTable* NewSymbolTable(int cardCount) {
  // Keeps both bucket counts at 1 or more, as Hash divides by them. For 100 cards there are 26
  // name buckets and 100 terminal buckets; for 0 cards, one of each.
  if (cardCount < 1) cardCount = 1;
  auto* table = static_cast<TSymbolTable*>(EngineAlloc(sizeof(TSymbolTable)));
  table->NameBucketCount = cardCount / 4 + 1;
  table->TerminalBucketCount = cardCount;
  table->NameBuckets =
      static_cast<TNameEntry**>(EngineAlloc(sizeof(TNameEntry*) * static_cast<std::size_t>(table->NameBucketCount)));
  table->TerminalBuckets = static_cast<TTerminalEntry**>(
      EngineAlloc(sizeof(TTerminalEntry*) * static_cast<std::size_t>(table->TerminalBucketCount)));
  // Built in place on the engine's heap, which is why FreeSymbolTable calls the destructor by hand
  // before freeing the block.
  table->Index = new (EngineAlloc(sizeof(TSymbolIndex))) TSymbolIndex();
  return table;
}

void FreeSymbolTable(TSymbolTable* table) {
  if (!table) return;
  // The entries (and the names of the name entries) go with the index's
  // chunks; a terminal's name is the node's, a block of its own.
  for (int i = 0; i < table->TerminalBucketCount; ++i)
    for (TTerminalEntry* e = table->TerminalBuckets[i]; e; e = e->Next) EngineFree(e->Name);
  EngineFree(table->NameBuckets);
  EngineFree(table->TerminalBuckets);
  // Must come after the terminal names were freed, since the entries walked there lie in the
  // chunks released here.
  table->Index->~TSymbolIndex();
  EngineFree(table->Index);
  if (symbolTableState.Current == table) symbolTableState.Current = nullptr;
  EngineFree(table);
}

// The name must be a block from the engine's heap, as it is freed whether or not the name is
// present. What the caller gets back lies inside a chunk or belongs to an earlier entry, so it
// must not be freed.
int InsertName(char*& name, TSymbolTable* table) {
  int bucket = 0;
  if (TNameEntry* e = FindNameEntry(name, table, bucket)) {
    TakeInterned(name, e->Name);
    return rcAlreadyExists;
  }
  // The name moves in right after its entry: no block of its own for any
  // of the deck's tens of thousands of device names.
  const std::size_t length = std::strlen(name);
  auto* entry = static_cast<TNameEntry*>(table->Index->Entries.Take(sizeof(TNameEntry) + length + 1));
  entry->Name = reinterpret_cast<char*>(entry + 1);
  // Copied before the original is freed, terminator included; name is then repointed so the caller
  // doesn't keep the freed block.
  std::memcpy(entry->Name, name, length + 1);
  EngineFree(name);
  name = entry->Name;
  entry->Next = table->NameBuckets[bucket];
  table->NameBuckets[bucket] = entry;
  Names(table).Add(entry, bucket);
  return rcOk;
}

int InsertTerminal(TAbstractNodeFactory* circuit, char*& name, TSymbolTable* table, TNode*& node) {
  return InsertMadeTerminal(circuit, name, table, node, TNewNodeKind::Ordinary);
}

int InsertGroundTerminal(TAbstractNodeFactory* circuit, char*& name, TSymbolTable* table, TNode*& node) {
  return InsertMadeTerminal(circuit, name, table, node, TNewNodeKind::Ground);
}

// Files a node the caller already has instead of making one. If the name is present, *node is
// overwritten with the stored node; a null node files the name with no node.
int InsertTerminalNode(TAbstractNodeFactory*, char*& name, TSymbolTable* table, TNode** node) {
  int bucket = 0;
  if (TTerminalEntry* e = FindTerminal(name, table, bucket)) {
    TakeInterned(name, e->Name);
    if (node) *node = e->Node;
    return rcAlreadyExists;
  }
  AddTerminal(name, node ? *node : nullptr, table, bucket);
  return rcOk;
}

// The name must be the pointer that InsertName handed back: its text picks the bucket, but the
// match is by address. A name not found still gives rcOk.
int RemoveName(const char* name, TSymbolTable* table) {
  if (!name || !table) return rcOk;
  int bucket = Hash(name, table->NameBucketCount);
  // Walks the links rather than the entries, so the head of a chain is unlinked the same way as
  // one in the middle.
  TNameEntry** link = &table->NameBuckets[bucket];
  for (; *link; link = &(*link)->Next)
    if ((*link)->Name == name) {
      TNameEntry* e = *link;
      *link = e->Next;
      Names(table).Remove(e, bucket);
      break;
    }
  return rcOk;
}

int RemoveTerminal(const char* name, TSymbolTable* table) {
  if (!name || !table) return rcOk;
  int bucket = Hash(name, table->TerminalBucketCount);
  TTerminalEntry** link = &table->TerminalBuckets[bucket];
  for (; *link; link = &(*link)->Next)
    if ((*link)->Name == name) {
      TTerminalEntry* e = *link;
      *link = e->Next;
      // Goes before the free, because the index hashes the entry's name to find it. The caller's
      // pointer is that same block and is dead once this function returns.
      Terminals(table).Remove(e, bucket);
      EngineFree(e->Name);
      break;
    }
  return rcOk;
}

// Only forgets the default models, without deleting them; names, terminals and buckets stay.
void ClearSymbolTable(TSymbolTable* table) {
  if (!table) return;
  for (TPellarObject*& slot : table->DefaultModels) slot = nullptr;
}

// Joins the parts with "#": prefix "internal" and base "m1" give "internal#m1"; without a prefix
// the base stands alone. No number is added to make the name differ, so a device name already
// present is shared and reported as rcOk. The name argument is output only and is left alone on
// failure.
int NewUniqueName(TAbstractNodeFactory* circuit, char*& name, const char* prefix, TNode** node, int kind,
                  const char* baseName) {
  std::string text = prefix ? std::string(prefix) + "#" + (baseName ? baseName : "") : (baseName ? baseName : "");
  char* made = CopyPascalString(text);
  TSymbolTable* table = symbolTableState.Current;
  if (!table || (!InternsName(kind) && kind != 16)) {
    // Nothing has been interned yet, so the copy is still ours to free. A missing current table is
    // reported ahead of a bad kind.
    EngineFree(made);
    return table ? rcBadParameter : rcInternalFailure;
  }
  int code = kind == 16 ? InsertTerminalNode(circuit, made, table, node) : InsertName(made, table);
  if (code != rcOk && code != rcAlreadyExists) {
    EngineFree(made);
    return code;
  }
  name = made;
  // A node name that exists already keeps its node, which the caller gets
  // back with 2 so that it can drop the node it made.
  return kind == 16 ? code : rcOk;
}

int DeleteUniqueName(TAbstractNodeFactory*, const char* name, int kind) {
  if (InternsName(kind)) return RemoveName(name, symbolTableState.Current);
  if (kind == 16) return RemoveTerminal(name, symbolTableState.Current);
  return rcBadParameter;
}

// The caller frees the result. A pending routine is appended whatever the code: rcNotFound with
// routine "load" gives: Not found detected in routine "load", then a carriage return. Codes
// without an entry, rcOk among them, read "Unknown error code".
char* FormatErrorText(int code) {
  const TEngineRunState& pending = EngineRunState();
  std::string text = "Unknown error code";
  if (code == rcPendingMessage) {
    if (pending.HasPendingMessage) text = pending.PendingMessage;
  } else {
    for (const TErrorText& e : kErrorTexts)
      if (e.Code == code) text = e.Text;
  }
  if (pending.HasPendingRoutine) text += " detected in routine \"" + pending.PendingRoutine + "\"";
  text += '\r';
  return CopyPascalString(text);
}

std::string FormatErrorTextString(int code) {
  char* text = FormatErrorText(code);
  std::string result = text ? text : "";
  EngineFree(text);
  return result;
}

void ReportErrorCode(int code, const std::string& where) {
  char* text = FormatErrorText(code);
  EngineMessages().AddHostMessage(mkError, where + ": " + text, -1);
  EngineFree(text);
}

// Takes both texts over and returns one the caller must free. If either is null the other comes
// back uncopied, so errors can be gathered starting from null.
char* ConcatErrorTexts(char* first, char* second) {
  if (!first) return second;
  if (!second) return first;
  // Copied before the parts go: a failed copy leaves the caller's text alive.
  char* joined = CopyPascalString(std::string(first) + "\r" + second);
  EngineFree(first);
  EngineFree(second);
  return joined;
}

char* ConcatErrorString(char* first, const std::string& text) {
  return ConcatErrorTexts(first, CopyPascalString(text));
}

char* DuplicateText(const char* text) { return CopyString(text); }

SymbolTableState& SymbolTables() { return symbolTableState; }
// Neither takes ownership nor frees the table that was current before.
void SetCurrentSymbolTable(TSymbolTable* table) { symbolTableState.Current = table; }

// Drops the pointer to the current table without freeing it, so FreeSymbolTable has to run first
// for a table nobody else holds.
void ResetSymbolTables() { symbolTableState = SymbolTableState{}; }
