// The library report's model information answers a failure for an index
// outside its fields or circuits.
#include <gtest/gtest.h>
#include "SimModelReportInfo.h"

TEST(SimModelReportInfo, IndexesOutsideTheFieldsAndCircuitsFail) {
  // Without the schematic server: no component, so no circuits.
  TIntf<TSimModelReportInfo> info(new TSimModelReportInfo(0, 0, "D1N4148"));
  int32_t count = -1;
  ASSERT_EQ(info->GetCircuitCount(count), S_OK);
  EXPECT_EQ(count, 0);
  WideString text = u"kept";
  EXPECT_EQ(info->GetFieldCaption(0, text), S_OK);
  EXPECT_EQ(text, u"Model Name");
  for (int32_t index : {-1, 0, 7}) {
    text = u"kept";
    EXPECT_EQ(info->GetCircuitName(index, text), E_FAIL) << index;
    EXPECT_EQ(text, u"") << index;
  }
  for (int32_t index : {-1, 7}) EXPECT_EQ(info->GetFieldCaption(index, text), E_FAIL) << index;
}
