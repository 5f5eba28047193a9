#pragma once
// Card tokenizers and the number reader with scale suffixes, shared by every
// card parser. Tokens handed out are engine strings the caller frees.
#include <memory>
#include <string>

#include "TAbstractParseTree.h"
#include "TAbstractValue.h"

class TAbstractCircuit;
struct TSymbolTable;

// Tokens run to the next tab, blank, "(", ")", "," or "="; 0, or 8 without memory.
int GetCardToken(const char*& cursor, char*& token, bool skipCommaEquals);
int GetCardTokenStr(std::string& text, std::string& token, bool skipCommaEquals);
// Keeps a number's exponent sign with it, stops at "*", "/", "^", honours quotes.
int GetNumberToken(const char*& cursor, char*& token, bool skipCommaEquals);

// error: 0 success, 1 not a number, 8 no memory, 11 a value that overflows
// (errorText names it, and in token mode the cursor is past it); errorText is
// cleared otherwise.
double ReadNumber(const char*& cursor, int& error, std::string& errorText, bool skipTrailingLetters, bool tokenMode);

// How a brace expression becomes a tree. The expression engine installs it;
// it parses on the circuit with the clamp flag off and, when asked, tells the
// circuit that the tree reads node voltages or currents. On failure it answers
// none and the tree's error text.
using TExpressionParser = std::unique_ptr<TAbstractParseTree> (*)(const std::string& text, TAbstractCircuit* circuit,
                                                                  int lineNumber, TSymbolTable* table,
                                                                  bool markNodeExpressions, std::string& errorText);
void SetExpressionParser(TExpressionParser parser);

// A number (a TRealValue) or a brace expression (a TParseTreeValue); none on
// error: 0, 1, 8 or 11 from the number reader, 7 for an expression error.
std::unique_ptr<TAbstractValue> ReadValueOrExpression(const char*& cursor, int& error, std::string& errorText,
                                                      bool markNodeExpressions, bool skipTrailingLetters,
                                                      bool tokenMode, int lineNumber, TSymbolTable* table,
                                                      TAbstractCircuit* circuit);
std::unique_ptr<TAbstractValue> ReadValueOrExpressionStr(std::string& text, int& error, std::string& errorText,
                                                         bool tokenMode, int lineNumber, TSymbolTable* table,
                                                         TAbstractCircuit* circuit);
