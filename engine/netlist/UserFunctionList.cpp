/*
 * Creates, destroys and clears function lists through free functions, and hands them out as their
 * abstract interface.
 */
#include "UserFunctionList.h"

#include "UserFunctions.h"

void TFunctionListDeleter::operator()(TFunctionList* list) const { std::default_delete<TFunctionList>()(list); }

// The release moves the new list to a pointer with the custom deleter.
TFunctionListPtr NewFunctionList() { return TFunctionListPtr(std::make_unique<TFunctionList>().release()); }

void ClearFunctionList(TFunctionList* list) {
  if (list) list->Clear();
}

TAbstractFunctionList* FunctionListInterface(TFunctionList* list) { return list; }
