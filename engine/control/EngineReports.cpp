#include "EngineReports.h"

#include "DeckReader.h"
#include "runtime/EngineHeap.h"

void FreeCardList(TCard* first) {
  while (first) {
    TCard* next = first->Next;
    EngineFree(first->Text);
    EngineFree(first->ErrorText);
    FreeCardList(first->Children);
    EngineFree(first);
    first = next;
  }
}
