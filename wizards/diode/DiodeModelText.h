#pragma once
// The diode wizard's model text: the comment header, the .MODEL card of type
// D with a line for each given value of a chosen characteristic, and the
// legend of the parameters it holds.
#include <string>
#include <vector>

#include "ModelTextHeader.h"

struct TDiodeModelFields {
  bool Forward = false, Capacitance = false, Breakdown = false, Recovery = false;
  // The boxes' texts as they stand; TRR is the reverse-recovery time.
  std::string IS, N, RS, CJO, VJ, M, BV, IBV, TRR;
};

// TT from the recovery time: 1.44 times it, 5 significant digits and the
// shortest exponent (4e-9 gives "5.7600E-9"); empty when TRR is no number.
std::string DiodeTransitTime(const std::string& trr);

std::vector<std::string> DiodeModelText(const std::string& name, const std::string& description,
                                        const TDiodeModelFields& fields, const TModelClock& clock);
