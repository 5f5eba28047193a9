#pragma once
// One card, or the rest of one, read left to right. Tokens follow the card
// tokenizer's rules; names and nodes go to the deck's symbol table and every
// message to the card's error text.
#include <cstdint>
#include <string>

class TAbstractCircuit;
class TNode;
struct TCard;
struct TSymbolTable;

// Joins text to the card's error text; empty text adds nothing.
void AppendCardError(TCard* card, const std::string& text);
// Passes over blanks and tabs.
void SkipCardBlanks(const char*& cursor);

class TCardReader {
public:
  // Reads the card's text from its start.
  explicit TCardReader(TCard* card, TAbstractCircuit* circuit = nullptr, TSymbolTable* table = nullptr);
  // Reads a piece of text: no card to report to, no circuit, no table.
  explicit TCardReader(const char* text);

  void Append(const std::string& text) { AppendCardError(Card, text); }
  // The message of a result code; nothing for 0.
  void Report(int32_t code);

  // The next token; empty at the end of the text.
  std::string Token(bool skipCommaEquals = true);
  // The token index places after the cursor (0 the next one), blanks passed
  // over before each; empty past the end. The cursor stays where it is.
  std::string TokenAt(int index) const;
  char Next() const { return *Cursor; }
  void SkipBlanks() { SkipCardBlanks(Cursor); }
  // Text remains other than blanks and tabs; with skipLineEnds carriage
  // returns and line feeds count as blanks too.
  bool HasMore(bool skipLineEnds = false) const;
  // A number in token mode; none (cursor unchanged) when there is none, and
  // one that overflows is named in the card's error text.
  bool Number(double& value);

  // The next token interned as a name (the table's copy).
  char* Name();
  // A copy of name interned as a name.
  const char* Interned(const std::string& name);
  // The next token, even an empty one, as a node; code answers the failure,
  // 0 for a new or a known node.
  TNode* ReadNode(int& code);
  // The node of that name, none for no name; a failure goes to the card.
  TNode* Node(const std::string& name);

  TAbstractCircuit* Circuit = nullptr;
  TSymbolTable* Table = nullptr;
  TCard* Card = nullptr;
  const char* Cursor;

private:
  TNode* InsertNode(char* text, int& code);
};
