#pragma once
// Lists the model and subcircuit names a model file (.mdl), subcircuit file
// (.ckt) or SIMetrix/SIMPLIS library (.lb) defines.
#include <string>
#include "Classes.h"

class TModelDatafile;

class TReaderKestraLib {
public:
  enum TKind { kModelFile = 0, kSubcircuitFile = 1, kSimetrixLibrary = 2 };
  // False, with no names, for a missing file or one of another kind.
  bool Read(TModelDatafile& datafile);

private:
  void AddName(TModelDatafile& datafile, const std::string& name) const;
  TKind kind_ = kModelFile;
  std::string prefix_;
  TStringList lines_;
};
