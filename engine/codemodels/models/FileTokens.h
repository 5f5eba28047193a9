#pragma once
// The token, number and line readers of the digital models' text files.
#include <cstdint>
#include <string>
#include <vector>

struct TEngineFile;

// The next token of the line at *cursor, on the engine heap (the caller
// frees it); separators "(", ")", "," and "=" count as white space. The
// cursor moves past the token and the white space after it. None at the end.
char* ReadFileToken(const char** cursor);

// A number with an optional scale letter, in single precision; false when
// the text holds no number (the value is then 0).
bool ReadSpiceNumber(const char* text, double* value);

// Lines are read in pieces of at most this many bytes less one.
constexpr int kFileLineBytes = 200;
// A line starting with "*" is a comment; one holding only white space and
// "*" is skipped.
bool IsDataLine(const char* line);
// The data lines from the file's position on.
int32_t CountDataLines(TEngineFile* file);
// Every token of a line.
std::vector<std::string> LineTokens(const char* line);
// The 12-state code of a value token "0s" to "Uu" (any case), state plus
// 3 times strength; -1 for any other token.
int32_t ValueCode(const char* token);
