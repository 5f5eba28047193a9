#pragma once
// Code-model cards ("A" cards) and the .model cards of code-model types: the
// token reader (which the POLY translation and the subcircuit expander read
// their cards with as well), the value reader of code-model parameters, and
// the parser that turns an A card into the connections and ports of a
// code-model instance.
#include <cstdint>
#include <memory>
#include <string>

#include "TAbstractValue.h"

class TAbstractCircuit;
struct TCard;
struct TModelDefinition;
struct TSymbolTable;

// The next token as a new engine string (the caller frees it), or none at
// the end of the text; the cursor moves past it and the separators after it.
// Unlike the plain card tokens it keeps quoted strings and brace
// expressions whole and gives the marks %, <, >, [, ], ~ as tokens.
char* ReadCardToken(const char*& cursor);

enum TCodeModelTokenKind : int {
  tkLeftBracket,
  tkRightBracket,
  tkLess,
  tkGreater,
  tkPercent,
  tkTilde,
  tkName,
  tkNull,
  tkEnd
};
// The next token and its kind (empty with tkEnd at the end).
std::string ReadCodeModelToken(const char*& cursor, int& kind);

// strtol's rules on a 32-bit range: base 0 detects octal and hexadecimal;
// an overflow clamps and sets rangeError; end is where the number stopped.
int32_t StrToLong(const char* text, const char*& end, int base, bool& rangeError);

// A code-model parameter value by its type flags; none with the error text.
std::unique_ptr<TAbstractValue> MIFgetValue(TAbstractCircuit* circuit, const char*& cursor, uint32_t typeFlags,
                                            int lineNumber, std::string& errorText, TSymbolTable* table);

// The code-model model of that name, made and read on first use; a message
// (ending with a carriage return) or empty.
std::string GetCodeModelModel(TAbstractCircuit* circuit, const char* name, TModelDefinition*& definition,
                              TSymbolTable* table);

// Reads one A card; true when it failed (its messages are on the card).
bool ParseCodeModelCard(TAbstractCircuit* circuit, TSymbolTable* table, TCard* card);

// Frees the reader's module-level token buffer (the end of a simulation).
void FreeInputBuffers();
