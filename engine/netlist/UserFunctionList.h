#pragma once
// The simulation's list of .func functions, for owners that do not include
// the expression engine's headers.
#include <memory>

class TFunctionList;
class TAbstractFunctionList;

struct TFunctionListDeleter {
  void operator()(TFunctionList* list) const;
};
using TFunctionListPtr = std::unique_ptr<TFunctionList, TFunctionListDeleter>;

TFunctionListPtr NewFunctionList();
void ClearFunctionList(TFunctionList* list);
TAbstractFunctionList* FunctionListInterface(TFunctionList* list);
