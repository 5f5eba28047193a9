/*
 * Turns POLY controlled-source cards into a code-model instance and a .model card.
 * TranslatePolySources walks the card list, IsPolySource picks the cards by first letter and
 * fourth token, and TranslatePolyCard divides the tokens into controls and coefficients and writes
 * both texts. The two new cards go in right behind the old one, which stays as a comment and
 * carries the error text if its translation failed.
 */
#include "PolySources.h"

#include <cctype>
#include <cstdint>
#include <vector>

#include "CodeModelCards.h"
#include "DeckReader.h"
#include "EngineReferences.h"
#include "ModelCards.h"
#include "SymbolTable.h"
#include "TAbstractSimulator.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"

namespace {
std::vector<std::string> CardTokens(const std::string& text) {
  std::vector<std::string> tokens;
  const char* cursor = text.c_str();
  while (char* token = ReadCardToken(cursor)) {
    tokens.emplace_back(token);
    EngineFree(token);
  }
  return tokens;
}

// A whole token of decimal digits, optionally signed; 0 for anything else
// and for numbers out of range, which no card can satisfy anyway.
int DecimalInteger(const std::string& token) {
  std::size_t i = token.size() > 0 && (token[0] == '+' || token[0] == '-') ? 1 : 0;
  // A sign with no digits, like an empty token, counts as no number.
  if (i == token.size()) return 0;
  int64_t value = 0;
  for (; i < token.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(token[i]))) return 0;
    value = value * 10 + (token[i] - '0');
    // Testing after each digit keeps value far below the 64-bit limit, however many digits follow.
    if (value > INT32_MAX) return 0;
  }
  return token[0] == '-' ? static_cast<int>(-value) : static_cast<int>(value);
}

TCard* NewCard(const std::string& text) {
  auto* card = static_cast<TCard*>(EngineAlloc(sizeof(TCard)));
  card->Text = CopyPascalString(text);
  return card;
}

}  // namespace

bool IsPolySource(const std::string& text) {
  std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  char letter = text[start];
  if (letter != 'e' && letter != 'f' && letter != 'g' && letter != 'h') return false;
  // Only the keyword where the syntax puts it: a node named "poly" elsewhere
  // leaves the card a linear source.
  bool poly = false;
  GetPolyDimension(text, poly);
  return poly;
}

int GetPolyDimension(const std::string& text, bool& poly) {
  std::vector<std::string> tokens = CardTokens(text);
  poly = tokens.size() > 3 && CiEqual(tokens[3], "poly");
  if (!poly) return 1;
  return tokens.size() > 4 ? DecimalInteger(tokens[4]) : 0;
}

int CountCardTokens(const std::string& text) { return static_cast<int>(CardTokens(text).size()); }

std::string TranslatePolyCard(const std::string& text, std::string& instance, std::string& model) {
  instance.clear();
  model.clear();
  std::size_t start = text.find_first_not_of(" \t");
  std::string card = start == std::string::npos ? std::string() : text.substr(start);
  std::vector<std::string> tokens = CardTokens(card);
  bool poly = false;
  // Held in 64 bits because twice the largest accepted dimension would overflow an int.
  int64_t dimension = GetPolyDimension(card, poly);
  if (dimension <= 0) return "ERROR - Argument to poly is not an integer\r";
  char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(card[0])));
  bool voltageControls = letter == 'e' || letter == 'g';
  bool voltageOutput = letter == 'e' || letter == 'h';
  int64_t controls = voltageControls ? 2 * dimension : dimension;
  int64_t lead = poly || dimension > 1 ? 5 : 3;
  // For "e1 out 0 poly 2 a 0 b 0 0 1 1" there are 12 tokens: 5 leading ones and 2 * 2 control
  // nodes leave 3 coefficients. An empty card comes out negative and is refused before tokens[0]
  // is read.
  int64_t coefficients = static_cast<int64_t>(tokens.size()) - (controls + lead);
  if (coefficients <= 0) return "ERROR - Number of connections differs from poly dimension\r";

  const std::string& name = tokens[0];
  std::size_t controlStart = static_cast<std::size_t>(lead), coefficientStart = controlStart + controls;
  instance = "a$poly$" + name + " " + (voltageControls ? "%vd [ " : "%vnam [ ");
  for (std::size_t i = controlStart; i < coefficientStart; ++i) instance += tokens[i] + " ";
  instance += std::string("] ") + (voltageOutput ? "%vd " : "%id ");
  instance += tokens[1] + " " + tokens[2] + " a$poly$" + name;
  model = ".model a$poly$" + name + " poly coef = [ ";
  for (std::size_t i = coefficientStart; i < tokens.size(); ++i) model += tokens[i] + " ";
  model += "]";
  return {};
}

TCard* TranslatePolySources(TCard* first) {
  for (TCard* card = first; card; card = card->Next) {
    if (!card->Text || !IsPolySource(card->Text)) continue;
    std::string instance, model;
    std::string error = TranslatePolyCard(card->Text, instance, model);
    if (!error.empty()) card->ErrorText = ConcatErrorString(card->ErrorText, error);
    // Done on failure too, so the source card is a comment either way; a failed one gets no cards
    // behind it.
    ReplaceCardText(card, std::string("*") + card->Text);
    if (!error.empty()) continue;
    TCard* instanceCard = NewCard(instance);
    TCard* modelCard = NewCard(model);
    modelCard->Next = card->Next;
    instanceCard->Next = modelCard;
    card->Next = instanceCard;
    // Steps over the two inserted cards, so the walk goes on with the card that followed the
    // source.
    card = modelCard;
  }
  return first;
}
