#include "ResultFormats.h"

#include <cmath>

#include "SysUtils.h"

std::string FormatFixed(double value) {
  // More than 15 digits before the point cannot be shown in fixed form.
  if (std::fabs(value) >= 1e15) return FormatFloat("0.00000000000000E+000", value);
  double rounded = StrToFloat(Format("%.15g", value));
  return Format("%.4f", rounded);
}

std::string FormatScientific(double value) { return FormatFloat("0.0000E+0000", value); }
