#pragma once
// The PSpice digital primitives a U card may name. None of them is
// simulated; a card that names one is refused with the primitive's name and
// description.
#include <string>

// "NAME = description" for a primitive (any case), empty for any other name.
std::string FindPSpiceDigitalPrimitive(const std::string& name);
