/*
 * Recognises the names of PSpice digital primitives and answers with a line of text describing the
 * one found. The lookup walks a constant table from the top and builds the answer from the
 * matching entry; it keeps no state between calls, and an empty answer means that the name is not
 * in the table.
 */
#include "PSpicePrimitives.h"

#include "TDeviceObjectList.h"

namespace {
// Both pointers refer to string literals, so entries own nothing and stay valid for the whole run.
struct TPrimitive {
  const char* Name;
  const char* Description;
};

// Names are matched whole, so a variant needs an entry of its own: "NAND3A" is not found through
// "NAND" or "NAND3". The order has no effect on the result as long as names stay unique.
const TPrimitive kPrimitives[] = {
    {"ADC", "multi-bit A/D converter"},
    {"AND", "AND gate"},
    {"AND3", "AND gate"},
    {"AND3A", "AND gate array"},
    {"ANDA", "AND gate array"},
    {"AO", "AND-OR compound gate"},
    {"AOI", "AND-NOR compound gate"},
    {"BUF", "buffer"},
    {"BUF3", "buffer"},
    {"BUF3A", "buffer array"},
    {"BUFA", "buffer array"},
    {"CONSTRAINT", "constraint checking"},
    {"DAC", "multi-bit D/A converter"},
    {"DFF", "D-type, positive-edge triggered"},
    {"DFFDE", "Dual-edge D flip-flop"},
    {"DLTCH", "D gated latch"},
    {"DLYLINE", "delay line"},
    {"FSTIM", "File stimulus"},
    {"INV", "inverter"},
    {"INV3", "inverter"},
    {"INV3A", "inverter array"},
    {"INVA", "inverter array"},
    {"JKFF", "J-K, negative-edge triggered"},
    {"JKFFDE", "Dual-edge J-K flip-flop"},
    {"LOGICEXP", "logic expression"},
    {"NAND", "NAND gate"},
    {"NAND3", "NAND gate"},
    {"NAND3A", "NAND gate array"},
    {"NANDA", "NAND gate array"},
    {"NBTG", "N-channel transfer gate"},
    {"NOR", "NOR gate"},
    {"NOR3", "NOR gate"},
    {"NOR3A", "NOR gate array"},
    {"NORA", "NOR gate array"},
    {"NXOR", "exclusive NOR gate"},
    {"NXOR3", "exclusive NOR gate"},
    {"NXOR3A", "exclusive NOR gate array"},
    {"NXORA", "exclusive NOR gate array"},
    {"OA", "OR-AND compound gate"},
    {"OAI", "OR-NAND compound gate"},
    {"OR", "OR gate"},
    {"OR3", "OR gate"},
    {"OR3A", "OR gate array"},
    {"ORA", "OR gate array"},
    {"PBTG", "P-channel transfer gate"},
    {"PINDLY", "pin-to-pin delay"},
    {"PLAND", "AND array"},
    {"PLANDC", "AND array, true and complement"},
    {"PLNAND", "NAND array"},
    {"PLNANDC", "NAND array, true and complement"},
    {"PLNOR", "NOR array"},
    {"PLNORC", "NOR array, true and complement"},
    {"PLNXOR", "exclusive NOR array"},
    {"PLNXORC", "exclusive NOR array, true and complement"},
    {"PLOR", "OR array"},
    {"PLORC", "OR array, true and complement"},
    {"PLXOR", "exclusive OR array"},
    {"PLXORC", "exclusive OR array, true and complement"},
    {"PULLDN", "pulldown resistor array"},
    {"PULLUP", "pullup resistor array"},
    {"RAM", "random access read-write memory"},
    {"ROM", "read-only memory"},
    {"SRFF", "S-R gated latch"},
    {"STIM", "Stimulus generator"},
    {"XOR", "exclusive OR gate"},
    {"XOR3", "exclusive OR gate"},
    {"XOR3A", "exclusive OR gate array"},
    {"XORA", "exclusive OR gate array"},
};
}  // namespace

// The answer uses the table's spelling, not the caller's: "nand3a" gives "NAND3A = NAND gate
// array". The first operand is made a std::string because two plain character pointers cannot be
// joined with +.
std::string FindPSpiceDigitalPrimitive(const std::string& name) {
  for (const TPrimitive& primitive : kPrimitives)
    if (CiEqual(primitive.Name, name)) return std::string(primitive.Name) + " = " + primitive.Description;
  return {};
}
