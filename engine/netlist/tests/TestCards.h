#pragma once
// Card lists made by the tests, freed as the control layer frees a deck
// (the netlist library reaches that only through its hook).
#include "DeckReader.h"
#include "runtime/EngineHeap.h"

inline void FreeTestCards(TCard* card) {
  while (card) {
    TCard* next = card->Next;
    FreeCardText(card);
    EngineFree(card->ErrorText);
    FreeTestCards(card->Children);
    EngineFree(card);
    card = next;
  }
}
