#pragma once
// exp and ln for bounds only: within 2^-44 of the library's functions
// (relative for exp; times |ln x| + 1 for ln), several times faster, and
// never used for a result.

// x in [-700, 700].
double ApproximateExp(double x);
// x a positive normal number.
double ApproximateLn(double x);
