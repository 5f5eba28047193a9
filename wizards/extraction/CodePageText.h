#pragma once
// The wizards' model texts are 8-bit Windows text (0x92 the apostrophe, 0xB0
// the degree sign), which the class layer's labels and memo draw byte for
// byte; the library's edits hold UTF-8.
#include <string>

// A character the code page lacks becomes "?"; a byte that is no whole UTF-8
// character is kept as it is.
std::string Utf8ToAnsi(const std::string& text);
