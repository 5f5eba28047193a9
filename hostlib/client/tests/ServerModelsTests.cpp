// Model descriptions as the host sees them through their interfaces.
#include <gtest/gtest.h>
#include <cstring>
#include "ServerModels.h"

TEST(ServerModels, ModelNamesReachTheHostZeroTerminated) {
  TIntf<IServerModel> held;
  {
    auto model = TServerModel::Create("QN2222", 3, 200);
    model->AddName("Q1");
    // An empty name has to keep its place in the list: dropping it would give a count of 2 and
    // move Q3 to index 1.
    model->AddName("");
    model->AddName("Q3");
    held = model.As<IServerModel>();
  }
  ASSERT_TRUE(held);  // the host's reference outlives the creator's
  WideString name;
  uint8_t flag = 0, value = 0;
  int32_t count = 0;
  held->GetModelName(name);
  held->GetFlag(flag);
  held->GetValue(value);
  held->GetNameCount(count);
  EXPECT_EQ(name, u"QN2222");
  EXPECT_EQ(flag, 3);
  EXPECT_EQ(value, 200);
  ASSERT_EQ(count, 3);
  const char* text = nullptr;
  const char* expected[] = {"Q1", "", "Q3"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(held->GetName(i, text), S_OK);
    EXPECT_STREQ(text, expected[i]);
  }
  // Three names make 0 to 2 the valid indices. The loop left text pointing at Q3, so the null
  // check below shows that the failing call resets it.
  EXPECT_EQ(held->GetName(3, text), E_FAIL);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(held->GetName(-1, text), E_FAIL);
}

TEST(ServerModels, DatafileListsItsModels) {
  auto file = TModelDatafile::Create("/models/diodes.mdl");
  file->AddModelName("D1N4148");
  file->AddModelName("D1N914");
  auto intf = file.As<IModelDatafile>();
  ASSERT_TRUE(intf);
  WideString text;
  int32_t count = 0;
  intf->GetFileName(text);
  EXPECT_EQ(text, u"/models/diodes.mdl");
  intf->GetModelCount(count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(file->ModelCount(), 2);
  intf->GetModelName(1, text);
  EXPECT_EQ(text, u"D1N914");
  EXPECT_EQ(file->ModelName(0), "D1N4148");
  // The text still holds D1N914 from the call before, so the empty string expected next proves
  // that a failed lookup clears it.
  EXPECT_EQ(intf->GetModelName(2, text), E_FAIL);
  EXPECT_EQ(text, u"");
}
