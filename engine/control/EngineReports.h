#pragma once
struct TCard;

// Frees a card list with its texts, error texts and child lists.
void FreeCardList(TCard* first);
