#pragma once
// The control language's messages kept for the tests to read: the error
// stream and the listing.
#include <string>
#include "EngineHooks.h"

struct TRecordingSink : TAbstractMessageSink {
  std::string Errors, Listing;
  void AddHostMessage(int, const std::string&, int) override {}
  void WriteError(const std::string& text) override { Errors += text; }
  void WriteErrorLine(const std::string& text) override { Errors += text + "\n"; }
  void WriteSim(const std::string& text, bool) override { Listing += text; }
};
