#pragma once
// The transistor wizard's model text: header, one .MODEL card of the chosen
// groups' boxes, and the legend. Built from plain state; the clock is given.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BJT_DC_Parameter_Extraction.h"
#include "ModelTextHeader.h"

// Box texts by parameter name ("IS", "RE", ...), as they stand.
using TBoxTexts = std::map<std::string, std::string>;

// The result boxes of one set ("Forward", "Reverse" or "Vendor_Forward") in
// their display formats.
TBoxTexts FillParamterEditBoxes(const std::string& set, const TBJTParameters& p);

struct TBJTModelState {
  std::string ModelName, Description;
  bool Pnp = false;
  bool ForwardDC = false, ReverseDC = false, VendorForwardDC = false, VendorVAF = false;
  TBoxTexts ForwardBoxes, ReverseBoxes, VendorBoxes;
  double VendorVafValue = 0;
  // CJE/VJE/MJE, CJC/VJC/MJC, CJS/VJS/MJS; an empty map leaves the group out.
  TBoxTexts BaseEmitterCap, BaseCollectorCap, CollectorSubstrateCap;
  bool ModelTF = false, ModelTR = false;
  std::optional<double> TF, TR;  // the computed transit times
};

std::vector<std::string> CreateCurrentBJTModel(const TBJTModelState& state, const TModelClock& clock);
