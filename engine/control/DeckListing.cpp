/*
 * Writes decks to the listing and numbers their cards on the way. One counter runs through both
 * lists of inp_list, so the extra cards continue the deck's numbers. Listing therefore changes the
 * cards' LineNumber, not just the output.
 */
#include "DeckListing.h"

#include <cstring>

#include "DeckReader.h"
#include "EngineHooks.h"
#include "Variables.h"
#include "runtime/EngineUtils.h"
#include "runtime/NumberFormat.h"
#include "ControlText.h"

namespace {

using control_text::ListLine;

// Cut to 511 characters and normalised like a deck card.
void ListCardText(const char* text) {
  if (!text) {
    ListLine("<null>");
    return;
  }
  // Normalising works in place, so it gets a copy and the card keeps its text.
  std::string line(text, strnlen(text, 511));
  NormalizeCardTextQuiet(line.data());
  ListLine(line.c_str());
}

bool IsEndPrefix(const char* text) { return text && CiPrefix(".end", text); }
bool FifthIsLetter(const char* text) { return std::strlen(text) > 4 && IsAlpha(static_cast<unsigned char>(text[4])); }

void ListCards(TCard* first, bool renumber, int& counter) {
  for (TCard* card = first; card; card = card->Next) {
    if (card->Children && card != first) {
      // Cards built from several lines are listed as their lines; of the
      // .ends-like cards (a letter after ".end") only the line numbers move.
      const bool silent = IsEndPrefix(card->Text) && FifthIsLetter(card->Text);
      for (TCard* child = card->Children; child; child = child->Next) {
        child->LineNumber = counter++;
        if (!silent) ListCardText(child->Text);
      }
      // The counter is not advanced here: with three children numbered 5, 6 and 7 the card gets 8,
      // the number the next line takes too.
      card->LineNumber = counter;
      continue;
    }
    if (renumber) card->LineNumber = counter;
    ++counter;
    if (IsEndPrefix(card->Text) && !FifthIsLetter(card->Text)) continue;  // the end card
    ListCardText(card->Text);
  }
}

struct TDeckListingState {
  std::string NumberText;
};
TDeckListingState listingState;

}  // namespace

void inp_list(TCard* deck, TCard* extra) {
  bool renumber = false;
  cp_getvar("renumber", 1, &renumber);
  int counter = 1;
  ListCards(deck, renumber, counter);
  ListCards(extra, renumber, counter);
  ListLine(".end");
}

std::string FormatNumber(double value) {
  int digits = Variables().NumDigits;
  if (digits < 2) digits = 6;
  // The minus sign takes the place of one digit, so the width stays: -1234.5 gives -1.23450e+03,
  // as long as 1.234500e+03.
  if (value < 0) --digits;
  listingState.NumberText = FormatExponent(value, digits);
  return listingState.NumberText;
}
