#pragma once
// Simulator options given by name: the deck's option cards (after the
// circuit is built) and the control language's option command set them on
// the simulation's options job, and a few switch listing output or the
// viewer instead.
#include <cstdint>

class TAbstractCircuit;
class TSimulation;
struct TCard;

// value by kind: 1 const bool*, 2 const int*, 3 const double*, 4 const char*,
// 5 a list (not an option value). True when the option was taken or
// reported; every message is a line of the error file.
bool if_option(TAbstractCircuit* circuit, const char* name, int kind, const void* value);

// The option cards' assignments (a name alone is true, name=number,
// name=text), set through if_option in deck order.
void SetDeckOptions(TSimulation* simulation, TCard* optionCards);
