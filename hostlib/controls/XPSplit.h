#pragma once
// The splitter with a flat fill in the face colour, a soft bevel and an
// optional row of grip dots.
#include "ExtCtrls.h"

class TXPSplitter : public TSplitter {
public:
  explicit TXPSplitter(TComponent* owner);
  bool DrawNotch = false;
  bool Transparent = true;
  bool UseDefaultColor = true;

protected:
  void Paint() override;
};
