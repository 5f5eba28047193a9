#pragma once
// Where the reader and the run-time services report: the simulation's host
// messages, its error file and its listing. The simulation object implements
// it; until one is installed (EngineHooks.h) everything goes nowhere.
#include <string>

#include "MessageKinds.h"

class TAbstractMessageSink {
public:
  virtual ~TAbstractMessageSink() = default;
  // kind a TMessageKind; lineNumber -1 for none.
  virtual void AddHostMessage(int kind, const std::string& text, int lineNumber) = 0;
  // Error file, without and with a line end.
  virtual void WriteError(const std::string& text) = 0;
  virtual void WriteErrorLine(const std::string& text) = 0;
  // Listing, without a line end; marked sets the mark that ends a run with 15.
  virtual void WriteSim(const std::string& text, bool marked) = 0;
};

class TNullMessageSink : public TAbstractMessageSink {
public:
  void AddHostMessage(int, const std::string&, int) override {}
  void WriteError(const std::string&) override {}
  void WriteErrorLine(const std::string&) override {}
  void WriteSim(const std::string&, bool) override {}
};
