#pragma once
// The front end's preferences in the host's store, server "SIM": the SIMetrix
// installation and options, the model preview's fit, and the layout of the
// characteristic-circuit page.
#include <string>
#include "HostClient.h"

class TSIMetrixPreferences {
 public:
  void SetDefaults();
  void Read(IOptionsReader& reader);
  void Write(IOptionsWriter& writer) const;
  std::string InstallPath;
  bool ClearGraphs = true;
  bool DisplayGraphs = false;
};

class TSimPreferences {
 public:
  TSimPreferences() { SetDefaults(); }
  void SetDefaults();
  void Read(IOptionsReader& reader);
  void Write(IOptionsWriter& writer) const;
  TSIMetrixPreferences SIMetrix;
  bool AutoFit = false;
  int32_t SplitterLeft = -1;
  bool SymbolCollapsed = true;
  bool PreviewCollapsed = false;
};
