#pragma once
// The application object: its window handle (set to the host's so the
// library's forms belong to the host) and the message pump.
#include <string>
#include "WinMessages.h"

class TApplication {
public:
  HWND Handle = 0;
  // Dispatches every waiting message, then returns.
  void ProcessMessages();
  // Idle processing (actions, hints): nothing runs in the background here.
  void DoIdle() {}
  std::string ExeName() const;
};

TApplication& Application();
