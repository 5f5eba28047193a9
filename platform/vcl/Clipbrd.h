#pragma once
// The clipboard's text as the class library offers it: one object per
// module over the layer's clipboard, which turns between 8-bit and wide text.
#include <string>
#include "WinTypes.h"

class TClipboard {
public:
  bool HasFormat(UINT format) const;
  // The 8-bit text; empty when the clipboard holds none.
  std::string AsText() const;
  void SetAsText(const std::string& text);
  void Clear();
};

TClipboard& Clipboard();
