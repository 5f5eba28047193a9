#pragma once
// "alter": sets a device or model parameter, or a .param variable, of the
// current circuit. Forms: "alter name = value", "alter name parameter =
// value" and "alter @name[parameter] = value".
#include <string>

struct wordlist;

void AlterCommand(const wordlist* words);
// The sweep and Monte Carlo commands set one value through alter. A value
// they vary is written as "%.6g"; a restored value keeps all its digits.
enum class TAlterPrecision { Varied, Exact };
void AlterValue(const std::string& name, const std::string& parameter, double value, TAlterPrecision precision);
