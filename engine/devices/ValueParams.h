#pragma once
// Parameters held as value objects with a given flag: one table per class
// says which member an id sets and asks, in place of a switch case each.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "TAbstractValue.h"
#include "ResultCodes.h"

template <class TOwner>
struct TValueParam {
  int32_t Id;
  std::unique_ptr<TAbstractValue> TOwner::*Value;
  uint8_t TOwner::*Given;
};

// Takes a copy of the value and marks it given. 0, or 7 when no row has the id.
template <class TOwner, std::size_t N>
int32_t SetValueParam(TOwner& owner, const TValueParam<TOwner> (&rows)[N], int32_t id, TAbstractValue* value) {
  for (const TValueParam<TOwner>& row : rows)
    if (row.Id == id) {
      owner.*row.Value = value->Clone();
      owner.*row.Given = 255;
      return rcOk;
    }
  return rcBadParameter;
}

// Answers a copy of the value. 0, or 7 when no row has the id.
template <class TOwner, std::size_t N>
int32_t AskValueParam(const TOwner& owner, const TValueParam<TOwner> (&rows)[N], int32_t id,
                      std::unique_ptr<TAbstractValue>& value) {
  for (const TValueParam<TOwner>& row : rows)
    if (row.Id == id) {
      value = (owner.*row.Value)->Clone();
      return rcOk;
    }
  return rcBadParameter;
}
