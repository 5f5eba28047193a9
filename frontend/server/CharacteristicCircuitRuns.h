#pragma once
// Building a characteristic circuit's temporary netlist for a model (the
// placeholder's line becomes the model's template expansion, the model's
// definition is copied in) and running the engine on it.
#include <string>
#include "CharacteristicCircuits.h"

class TParameterDataList;

bool BuildForComponent(const TCharacteristicCircuit& circuit, ISch_Component* component,
                       ISch_Implementation* implementation, std::string& error, const TParameterDataList* parameters,
                       int partId);
bool BuildForLibraryPart(const TCharacteristicCircuit& circuit, const TLibraryModel& model, int partId,
                         std::string& error, const TParameterDataList* parameters);
bool BuildForModelFile(const TCharacteristicCircuit& circuit, const std::string& modelName,
                       const std::string& modelFile, std::string& error);
// The project output that writes a circuit's netlist, and whose options name its reference node.
inline const WideString kKestraNetlistOutput = u"KestraNetlist";
// Has the circuit's project generate its netlist; true when the netlist file is there.
bool ProjectNetlistExists(const TCharacteristicCircuit& circuit);
bool SimulateCharacteristicCircuit(const TCharacteristicCircuit& circuit, std::string& error);
bool ExtractModelNameFromInstanceLine(const std::string& line, std::string& modelName);
// The error text of an engine status; empty for the statuses of a run that counts.
std::string CharacteristicRunError(int32_t status);
