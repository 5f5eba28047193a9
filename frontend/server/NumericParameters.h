#pragma once
// Which parameters of a model kind and subkind hold numbers.
#include <string>

// For the generic and subcircuit editors every name but Model, Designator
// and ModelLocation counts, and only when the value held no pin reference.
bool IsNumericParameter(const std::string& name, const std::string& kind, const std::string& subKind,
                        bool hasPinReference);
