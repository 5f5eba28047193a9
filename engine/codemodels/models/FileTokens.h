#pragma once
// The token and number readers of the digital models' text files.

// The next token of the line at *cursor, on the engine heap (the caller
// frees it); separators "(", ")", "," and "=" count as white space. The
// cursor moves past the token and the white space after it. None at the end.
char* ReadFileToken(const char** cursor);

// A number with an optional scale letter, in single precision; false when
// the text holds no number (the value is then 0).
bool ReadSpiceNumber(const char* text, double* value);
