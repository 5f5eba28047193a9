#pragma once
// Where the front end meets the circuit: the deck's option cards, simulator
// parameters as variables, and device and model parameters found by keyword.
#include <memory>
#include <optional>

#include "TParameterDescriptor.h"
#include "TShellVariable.h"

struct TCard;
class TAbstractCircuit;
class TAbstractDeviceInfo;
class TAbstractDeviceInstance;
class TAbstractDeviceModel;
class TAbstractValue;
class TDataVector;

// Every card after the title whose text begins with ".opt", normalised, in
// reverse deck order.
TCard* ExtractOptionCards(TCard* deck);

// A new variable (the caller's) holding the value by the descriptor's type,
// named by its keyword (nameFromKeyword) or else its description; none for
// a type that has no variable form.
TShellVariable* parmtovar(TAbstractValue* value, const TParameterDescriptor& descriptor, bool nameFromKeyword);

// The descriptor of the keyword (none: the principal one) among the
// instance parameters, or the model parameters when those are asked for.
std::optional<TParameterDescriptor> LookupDeviceParameter(const TAbstractDeviceInfo* info,
                                                          const TAbstractDeviceInstance* instance, const char* keyword,
                                                          bool setting, bool modelParameters);

// The values of one parameter ("?" the principal one) or of every askable
// one ("all") of the device or model of that name, as new variables the
// caller frees; with useModel an instance's model is asked.
TShellVariable* spif_getparam(TAbstractCircuit* circuit, const char* name, const char* parameter, bool quiet,
                              bool useModel, int index);

// Sets the vector's value as the descriptor's instance parameter (instance
// given) or model parameter; a complex vector gives its real parts. 10 for a
// type that takes no vector value, else the circuit's code.
int SetParamFromVector(TAbstractCircuit* circuit, TAbstractDeviceInstance* instance, const TDataVector* vector,
                       const TParameterDescriptor& descriptor, TAbstractDeviceModel* model);
// The vector's value to the parameter (none: the principal one) of the
// device or model of that name, or else to the circuit variable of that name.
void SetDeviceParameter(TAbstractCircuit* circuit, const char* name, const char* parameter, bool modelParameters,
                        const TDataVector* vector);
