#pragma once
// The model file of a SIM implementation: found through the host's library
// manager, read whole, and, for a subcircuit, its pins, "PARAMS:" entries
// and the optional labels line that captions and types them. Kept in its
// own namespace apart from the characteristic circuits' SPICE-file alias.
#include <memory>
#include <string>
#include <vector>
#include "Classes.h"

namespace ImplementationData {

class TSubcircuitParameter : public TObject {
public:
  // Label "Caption:TYPE:choice|choice"; empty parts are dropped.
  TSubcircuitParameter(std::string definition, const std::string& label);
  std::string Definition, Caption;
  int ParamKind = 3;  // 0 list, 1 Boolean, 2 integer, 3 plain value
  std::unique_ptr<TStringList> Choices;
};
using TSubcircuitParameterList = std::vector<std::unique_ptr<TSubcircuitParameter>>;

class TModelFile : public TObject {
public:
  TModelFile(bool useLibrary, bool libraryContext, const std::string& fileKind, const std::string& modelType,
             const std::string& location, const std::string& modelName, const std::string& libraryItemId,
             const std::string& libraryId, uint8_t libraryIdKind);
  void Load(bool useLibrary, bool libraryContext, const std::string& fileKind, const std::string& modelType,
            const std::string& location, const std::string& modelName, const std::string& libraryItemId,
            const std::string& libraryId, uint8_t libraryIdKind);
  int ParameterCount() const { return ParamEntries ? ParamEntries->Count() : 0; }
  std::string ParameterName(int index) const;
  bool DeclaresParameter(const std::string& name) const;
  TSubcircuitParameter* FindSubcircuitParameter(const std::string& name) const;
  int PinCount() const { return PinNames ? PinNames->Count() : 0; }
  std::string PinName(int index) const;

  bool UseLibrary = false;
  std::unique_ptr<TStringList> ParamEntries;
  std::unique_ptr<TSubcircuitParameterList> SubcircuitParameters;
  std::unique_ptr<TStringList> PinNames;
  bool IsSubcircuit = false;
  std::string FoundIn, FilePath, ModelName;
  // Null when no model file was found.
  std::unique_ptr<TStringList> Lines;

private:
  void ReadSubcircuit(int definitionLine);
};

// True for the SIMetrix and SIMPLIS library model names.
bool IsSimetrixModelName(const std::string& modelName);

}  // namespace ImplementationData
