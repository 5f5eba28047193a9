#pragma once
// What the parameter tests of the first two short-channel types share: a
// model to set and ask by id, an instance ask, and the check of a
// descriptor's table counts, sampled rows and name.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <span>
#include <string>

#include "ResultCodes.h"
#include "TParameterDescriptor.h"
#include "TValue.h"

template <class TModel>
struct TModelProbe {
  TModel Model{1};

  void Set(int32_t id, double x) {
    TRealValue v(x);
    EXPECT_EQ(Model.SetModelParam(id, &v), rcOk) << id;
  }
  double AskModel(int32_t id, int32_t expected = rcOk) {
    std::unique_ptr<TAbstractValue> value;
    EXPECT_EQ(Model.AskModelParam(nullptr, id, value), expected) << id;
    if (!value) return NAN;
    return value->GetKind() == vkInteger ? value->AsInteger() : value->AsReal();
  }
};

template <class TInstance>
double AskInstance(TInstance& here, int32_t id, int32_t expected = rcOk) {
  std::unique_ptr<TAbstractValue> value;
  EXPECT_EQ(here.AskParam(nullptr, id, value, 0), expected) << id;
  return value ? value->AsReal() : NAN;
}

struct TModelRow {
  int32_t Index;
  const char* Keyword;
  int32_t Id;
  const char* Description;
};

template <class TInfo>
void ExpectTables(TInfo& info, int32_t instanceCount, int32_t modelCount, std::span<const TModelRow> rows,
                  const char* name) {
  ASSERT_EQ(info.GetInstanceParamCount(), instanceCount);
  ASSERT_EQ(info.GetModelParamCount(), modelCount);
  for (const TModelRow& r : rows) {
    TParameterDescriptor row;
    info.GetModelParam(r.Index, row);
    EXPECT_STREQ(row.Keyword, r.Keyword);
    EXPECT_EQ(row.Id, r.Id);
    EXPECT_STREQ(row.Description, r.Description);
  }
  std::string asked;
  info.GetName(asked);
  EXPECT_EQ(asked, name);
}
