#pragma once
// The shortest text of a double that reads back to it, as std::to_chars
// without a format gives it: the fewest significant digits that read back to
// the same double (the nearest such number, ties to even), written fixed
// ("0.0025", "1500") or scientific ("2.5e-07", "1e+05"), whichever is
// shorter, fixed on a tie; "-0", "inf", "nan" as there. The same bytes in
// about three quarters of the time: a wide chart's CSV is mostly this text.
#include <cstddef>

// The longest text ("-2.2250738585072014e-308").
constexpr size_t kShortestDoubleBytes = 24;

// Writes value at `at`, which has room for kShortestDoubleBytes; answers
// its end.
char* PutShortestDouble(char* at, double value);
