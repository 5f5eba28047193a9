#include "SimInterface.h"

#include "DeckReader.h"
#include "SymbolTable.h"
#include "runtime/EngineUtils.h"

TCard* ExtractOptionCards(TCard* deck) {
  if (!deck) return nullptr;
  TCard* options = nullptr;
  TCard* before = deck;
  while (TCard* card = before->Next) {
    if (!CiPrefix(".opt", card->Text)) {
      before = card;
      continue;
    }
    before->Next = card->Next;
    bool replaced = false;
    NormalizeCardText(card->Text, replaced);
    if (replaced) card->ErrorText = ConcatErrorString(card->ErrorText, "Bad characters replaced with '_'");
    card->Next = options;
    options = card;
  }
  return options;
}
