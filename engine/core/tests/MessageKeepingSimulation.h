// A deck's run that keeps the text of every message it sends the host, one
// line each, for the tests to read after the run.
#pragma once

#include <string>

#include "Simulation.h"

class TMessageKeepingSimulation : public TNsxSimulation {
public:
  void AddHostMessage(int kind, const std::string& text, int lineNumber) override {
    Messages += text + "\n";
    TNsxSimulation::AddHostMessage(kind, text, lineNumber);
  }
  std::string Messages;
};
