#pragma once
// The numbered error texts that the SimCode compiler, the compiled-text
// reader and the interpreter share.
#include <string>

// The text of an error number; numbers without a text give "Unknown String ID".
std::string SimCodeErrorText(int number);
