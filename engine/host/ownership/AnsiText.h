#pragma once
// The Windows code page of the model files (1252) beside the UTF-8 texts the
// platform shows. The model texts are built from 8-bit tables (0x92 the
// apostrophe, 0xB0 the degree sign) and edited as UTF-8; both meet here.
#include <string>

// UTF-8 characters become their byte of the code page, "?" when the page
// lacks them; a byte that begins no UTF-8 character is already 8-bit text
// and stays as it is.
std::string Utf8ToAnsi(const std::string& text);
// Each byte of 0x80 and above becomes its character in UTF-8; the five bytes
// the page leaves undefined become U+FFFD.
std::string AnsiToUtf8(const std::string& text);
