#pragma once
// The deck listing of option "list" and the number form of the
// operating-point listing and of plot limits.
#include <string>

struct TCard;

// The deck in deck form (each card as it was read), then the extra cards,
// then ".end"; the end card itself is not written.
void inp_list(TCard* deck, TCard* extra);
// Exponent form with "numdgt" digits after the point (6 below 2), one less
// for a negative value: 1234.5 -> 1.234500e+03.
std::string FormatNumber(double value);
