#pragma once
// The simulation as every engine unit sees it: one run of the engine. The
// seventeen operations keep their order; the concrete TSimulation adds its
// own after them. It is also the message sink of the run (messages, error
// file, listing), so that the reader and the run-time services reach it
// without knowing the concrete class.
#include <cstdarg>
#include <string>

#include "TAbstractMessageSink.h"
#include "TPellarObject.h"

class TAbstractCircuit;
class TAbstractVariableList;
class TAbstractFunctionList;

class TAbstractSimulation : public TPellarObject, public TAbstractMessageSink {
public:
  const char* ClassName() const override { return "TAbstractSimulation"; }

  virtual std::string GetName() const = 0;
  virtual void SetFileName(const std::string& name) = 0;
  virtual TAbstractVariableList* GetVariables() = 0;
  virtual TAbstractFunctionList* GetFunctions() = 0;
  virtual int GetStatus() const = 0;
  virtual std::string GetStatusText() const = 0;
  virtual bool GetInitialRunPending() const = 0;
  virtual void SetInitialRunPending(bool pending) = 0;
  virtual void EnableDump() = 0;
  virtual void Initialize() = 0;
  virtual void OpenResultFiles() = 0;
  virtual void Simulate() = 0;
  virtual void SetResultPath(const std::string& folder) = 0;
  // kind 0..6; lineNumber <= 0 for none.
  void AddHostMessage(int kind, const std::string& text, int lineNumber) override = 0;
  // printf-style placeholders ("%s", "%d"); the line number comes first
  // because a variadic list must end the signature.
  virtual void AddFormattedMessage(int kind, int lineNumber, const char* format, ...)
      __attribute__((format(printf, 4, 5))) = 0;
  virtual void ShowStatus(const std::string& text) = 0;
  virtual void WriteSweepLine(const std::string& text) = 0;

  // The circuit under simulation; none until the deck is built.
  virtual TAbstractCircuit* GetCircuit() const = 0;

  // Result files with the status-bar and listing-mark switches.
  virtual void WriteError(const std::string& text, bool show) = 0;
  virtual void WriteErrorLine(const std::string& text, bool show) = 0;
  virtual void WriteSim(const std::string& text, bool show, bool warning) = 0;
  virtual void WriteSimLine(const std::string& text, bool show, bool warning) = 0;

  // The sink's shorter forms.
  void WriteError(const std::string& text) override { WriteError(text, false); }
  void WriteErrorLine(const std::string& text) override { WriteErrorLine(text, false); }
  void WriteSim(const std::string& text, bool marked) override { WriteSim(text, false, marked); }
};
