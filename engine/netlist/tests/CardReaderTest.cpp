#include <gtest/gtest.h>

#include <string>

#include "CardReader.h"
#include "DeckReader.h"
#include "runtime/EngineHeap.h"

TEST(CardReader, TokensLookAheadAndTheEndOfTheText) {
  TCardReader reader("r1 a=b, (c) x \r\n");
  EXPECT_EQ(reader.TokenAt(0), "r1");
  EXPECT_EQ(reader.TokenAt(3), "c");
  EXPECT_EQ(reader.TokenAt(9), "");
  EXPECT_EQ(reader.Token(), "r1");  // looking ahead left the cursor alone
  EXPECT_EQ(reader.Token(false), "a");
  EXPECT_EQ(reader.Next(), '=');  // kept when commas and equals are not skipped
  EXPECT_EQ(reader.Token(), "b");
  EXPECT_EQ(reader.Token(), "c");
  EXPECT_EQ(reader.Token(), "x");
  // Only the line end is left: text for one caller, nothing for the other.
  EXPECT_TRUE(reader.HasMore());
  EXPECT_FALSE(reader.HasMore(true));
  TCardReader blank(" \t");
  EXPECT_FALSE(blank.HasMore());
  EXPECT_EQ(blank.Token(), "");
}

TEST(CardReader, NumberLeavesTheCursorOnFailure) {
  TCardReader reader("1k x");
  double value = 0.0;
  ASSERT_TRUE(reader.Number(value));
  EXPECT_DOUBLE_EQ(value, 1000.0);
  const char* before = reader.Cursor;
  EXPECT_FALSE(reader.Number(value));
  EXPECT_EQ(reader.Cursor, before);
  EXPECT_EQ(reader.Token(), "x");
}

TEST(CardReader, MessagesJoinOnTheCard) {
  char text[] = ".tran 1n";
  TCard card{1, text, nullptr, nullptr, nullptr, 0, 0};
  TCardReader reader(&card);
  reader.Append("");
  EXPECT_EQ(card.ErrorText, nullptr);
  reader.Append("first");
  reader.Report(0);
  reader.Append("second");
  ASSERT_NE(card.ErrorText, nullptr);
  EXPECT_STREQ(card.ErrorText, "first\rsecond");
  TCardReader(".end").Append("to no card");  // a reader of bare text has nowhere to report
  EngineFree(card.ErrorText);
}
