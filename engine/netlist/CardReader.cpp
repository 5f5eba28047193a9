/*
 * Reads a card from left to right through one moving cursor. Token, Number, Name and ReadNode take
 * text at the cursor and move it on, while TokenAt and HasMore look ahead without moving it. Names
 * and nodes pass on to the symbol table, and messages end up in the card's error text through
 * AppendCardError.
 */
#include "CardReader.h"

#include "DeckReader.h"
#include "NumberReader.h"
#include "SymbolTable.h"
#include "TAbstractCircuit.h"
#include "runtime/EngineHeap.h"

void AppendCardError(TCard* card, const std::string& text) {
  if (card && !text.empty()) card->ErrorText = ConcatErrorString(card->ErrorText, text);
}

void SkipCardBlanks(const char*& cursor) {
  while (*cursor == ' ' || *cursor == '\t') ++cursor;
}

TCardReader::TCardReader(TCard* card, TAbstractCircuit* circuit, TSymbolTable* table)
    : Circuit(circuit), Table(table), Card(card), Cursor(card && card->Text ? card->Text : "") {}

// Card stays null here, and AppendCardError ignores a null card, so messages from such a reader
// are dropped.
TCardReader::TCardReader(const char* text) : Cursor(text ? text : "") {}

void TCardReader::Report(int32_t code) {
  if (code) Append(FormatErrorTextString(code));
}

std::string TCardReader::Token(bool skipCommaEquals) {
  char* raw = nullptr;
  if (GetCardToken(Cursor, raw, skipCommaEquals) != 0 || !raw) return {};
  std::string token = raw;
  EngineFree(raw);
  return token;
}

// Works on a second reader that starts at the same cursor, which is why this one does not move.
std::string TCardReader::TokenAt(int index) const {
  TCardReader reader(Cursor);
  std::string token;
  for (int i = 0; i <= index; ++i) {
    reader.SkipBlanks();
    if (!reader.Next()) return {};
    token = reader.Token();
  }
  return token;
}

bool TCardReader::HasMore(bool skipLineEnds) const {
  const char* p = Cursor;
  while (*p == ' ' || *p == '\t' || (skipLineEnds && (*p == '\r' || *p == '\n'))) ++p;
  return *p != '\0';
}

bool TCardReader::Number(double& value) {
  int error = 0;
  std::string errorText;
  const char* start = Cursor;
  value = ReadNumber(Cursor, error, errorText, true, true);
  // Puts the cursor back so the caller can read the same text as something else. The value has
  // been overwritten by then, even when the answer is false.
  if (error) Cursor = start;
  if (!errorText.empty()) Append(errorText + "\r");
  return error == 0;
}

char* TCardReader::Name() {
  char* token = nullptr;
  if (GetCardToken(Cursor, token, true) != 0 || !token) return nullptr;
  // Unlike in Token, the string is not freed here, because it goes on to the table.
  InsertName(token, Table);
  return token;
}

const char* TCardReader::Interned(const std::string& name) {
  char* text = CopyString(name.c_str());
  InsertName(text, Table);
  return text;
}

TNode* TCardReader::ReadNode(int& code) {
  char* token = nullptr;
  code = GetCardToken(Cursor, token, true);
  if (code != 0 || !token) return nullptr;
  return InsertNode(token, code);
}

TNode* TCardReader::Node(const std::string& name) {
  if (name.empty()) return nullptr;
  int code = 0;
  TNode* node = InsertNode(CopyString(name.c_str()), code);
  Report(code);
  return node;
}

TNode* TCardReader::InsertNode(char* text, int& code) {
  TNode* node = nullptr;
  code = InsertTerminal(Circuit, text, Table, node);
  if (code == 2) code = 0;  // a node the table knows already
  return node;
}
