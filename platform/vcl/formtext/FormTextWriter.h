#pragma once
// Writes a definition read from text as the binary stream TReader reads:
// the signature, then the root with its properties and nested objects.
// Values take the forms the binary writer gives them: integers in the
// smallest of 8, 16, 32 and 64 bits, floats as extended, strings 8-bit when
// every character is ASCII and wide otherwise.
#include "Classes.h"
#include "FormTextTree.h"

void WriteFormBinary(const TTextObject& root, TStream& stream);
