/*
 * Frees cards front to back, recursing into child lists only, so a deck's length does not deepen
 * the stack.
 */
#include "EngineReports.h"

#include "DeckReader.h"
#include "runtime/EngineHeap.h"

void FreeCardList(TCard* first) {
  while (first) {
    TCard* next = first->Next;
    FreeCardText(first);
    EngineFree(first->ErrorText);
    FreeCardList(first->Children);
    EngineFree(first);
    first = next;
  }
}
