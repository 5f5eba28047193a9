/*
 * Pins down how the value classes behave behind one interface: typed reads, offsets, cloning,
 * trees evaluated on read, and growing vectors. A scalar asked for another kind answers a default,
 * whereas a tree that cannot be evaluated or an append that cannot grow raises EFatalError.
 * Vectors own their storage unless built over an array or list the caller supplies.
 */
#include <gtest/gtest.h>

#include "EFatalError.h"
#include "EvaluateOnlyTree.h"
#include "TValue.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineRunState.h"

TEST(TValue, OffsetCarriesCelsiusIntoKelvin) {
  // A temperature entered as 27 reads as 300.15 and is asked back as 27.
  TRealValue temp(27);
  // SetOffset stores the offset and switches it on; the held number stays 27 and the sum is made
  // on reading.
  temp.SetOffset(273.15);
  EXPECT_DOUBLE_EQ(temp.AsReal(), 300.15);
  // The clone takes over both the offset and its flag, so switching the flag off gives back 27
  // with no subtraction.
  auto asked = temp.Clone();
  EXPECT_DOUBLE_EQ(asked->AsReal(), 300.15);
  asked->SetOffsetActive(false);
  EXPECT_DOUBLE_EQ(asked->AsReal(), 27);
  temp.ClearOffset();
  EXPECT_DOUBLE_EQ(temp.AsReal(), 27);
  temp.SetOffsetValue(5);
  EXPECT_DOUBLE_EQ(temp.AsReal(), 27);  // value alone, flag still off
  TValue base;
  // The base class has no number of its own, so the offset shows on top of 0.
  base.SetOffset(2);
  EXPECT_DOUBLE_EQ(base.AsReal(), 2);
}

TEST(TValue, KindMismatchAnswersDefaults) {
  TIntegerValue i(5);
  TRealValue r(2.5);
  TStringValue s("x");
  // Even integer to real is not converted: 5 reads as 0.0, not 5.0. Callers have to check the kind
  // first.
  EXPECT_EQ(i.AsReal(), 0.0);
  EXPECT_EQ(r.AsInteger(), 0);
  std::string text = "junk";
  // Out parameters are overwritten with the default, so earlier contents such as "junk" do not
  // survive a mismatch.
  i.AsString(text);
  EXPECT_EQ(text, "");
  TComplex c{1, 1};
  s.AsComplex(c);
  EXPECT_EQ(c.Real, 0.0);
  r.SetInteger(3);  // does nothing
  EXPECT_EQ(r.AsReal(), 2.5);
  TTableDataVectorValue table;
  // A table reports the same kind as a plain real vector, so the kind alone cannot tell the two
  // apart.
  EXPECT_EQ(table.GetKind(), vkRealVector);
}

TEST(TValue, ClonesKeepPayloadNotTag) {
  int tag = 0;
  TIntegerValue i(7);
  i.SetTag(&tag);
  auto ci = i.Clone();
  EXPECT_EQ(ci->AsInteger(), 7);
  EXPECT_EQ(ci->GetTag(), nullptr);
  TComplexValue z(1, -2);
  TComplex out;
  z.Clone()->AsComplex(out);
  EXPECT_EQ(out.Real, 1);
  EXPECT_EQ(out.Imag, -2);
  const char* name = "r1";
  TUidValue u(name);
  // This compares addresses, not text: a cloned uid still points at the same string.
  EXPECT_EQ(u.Clone()->AsUid(), name);
  TRealVectorValue v(2);
  // Vectors answer null to Clone, so code that clones a general value must test the result.
  EXPECT_EQ(v.Clone(), nullptr);
}

namespace {
// Answers a fixed number with code 0 or 11. The result is written even on failure, so a caller
// must go by the code.
class TFixedTree : public TEvaluateOnlyTree {
public:
  TFixedTree(bool ok, double value) : Ok(ok), Value(value) {}
  int Evaluate(double& result) override {
    result = Value;
    return Ok ? 0 : 11;
  }
  std::unique_ptr<TAbstractParseTree> Clone() const override { return std::make_unique<TFixedTree>(Ok, Value); }
  int GetLineNumber() const override { return 12; }
  bool Ok;
  double Value;
};
}  // namespace

TEST(TValue, ParseTreeEvaluatesOrRaises) {
  TParseTreeValue good(std::make_unique<TFixedTree>(true, 25));
  // The offset is added after evaluation: 25 + 273.15 = 298.15.
  good.SetOffset(273.15);
  EXPECT_DOUBLE_EQ(good.AsReal(), 298.15);
  EXPECT_DOUBLE_EQ(good.Clone()->AsReal(), 298.15);
  TParseTreeValue bad(std::make_unique<TFixedTree>(false, 0));
  try {
    bad.AsReal();
    // Reached only if AsReal returns normally, which would mean the failure code was swallowed.
    FAIL();
  } catch (const EFatalError& e) {
    EXPECT_STREQ(e.what(), "Could not evaluate value");
    // The line comes from the tree's GetLineNumber, so the error points at the expression.
    EXPECT_EQ(e.LineNumber, 12);
  }
}

TEST(TValueVectors, AllocationOwnershipAndAppend) {
  TRealVectorValue zeros(3);
  EXPECT_EQ(zeros.Count(), 3);
  EXPECT_EQ(zeros.GetRealItem(2), 0.0);
  zeros.AppendReal(4.5);
  EXPECT_EQ(zeros.Count(), 4);
  EXPECT_EQ(zeros.GetRealItem(3), 4.5);
  // Detaching hands over the array including the appended fourth item.
  double* items = zeros.DetachRealItems();
  EXPECT_EQ(items[3], 4.5);
  EngineFree(items);  // the caller owns a detached array

  int given[2] = {1, 2};
  {
    TIntegerVectorValue over(2, given);
    EXPECT_EQ(over.GetIntegerItem(1), 2);
  }  // not freed: the vector did not own them
  EXPECT_EQ(given[1], 2);

  TStringVectorValue names;
  names.AppendString("Alpha");
  names.AppendString("beta");
  // The search ignores case, and -1 means not found.
  EXPECT_EQ(names.IndexOfString("BETA"), 1);
  EXPECT_EQ(names.IndexOfString("gamma"), -1);
  names.SetStringItem(0, "a2");
  std::string s;
  names.GetStringItem(0, s);
  EXPECT_EQ(s, "a2");

  TComplexVectorValue cv;
  cv.AppendComplex(1, 2);
  // Sets the imaginary part alone: (1, 2) becomes (1, 3).
  cv.SetComplexItemIm(0, 3);
  TComplex c;
  cv.GetComplexItem(0, c);
  EXPECT_EQ(c.Real, 1);
  EXPECT_EQ(c.Imag, 3);
  cv.Clear();
  EXPECT_EQ(cv.Count(), 0);
}

TEST(TValueVectors, AppendThatCannotGrowRaisesAndKeepsTheItems) {
  TRealVectorValue reals(2);
  reals.AppendReal(4.5);
  // Makes the next allocation fail, once: the append after the checks succeeds again. Two zeros
  // plus 4.5 make the count of 3 that must survive.
  FailEngineAllocation(1);
  EXPECT_THROW(reals.AppendReal(5.5), EFatalError);
  ASSERT_EQ(reals.Count(), 3);
  EXPECT_EQ(reals.GetRealItem(2), 4.5);
  reals.AppendReal(5.5);
  EXPECT_EQ(reals.GetRealItem(3), 5.5);

  TStringVectorValue names;
  names.AppendString("a");
  FailEngineAllocation(2);  // the text's copy is served, the growth fails
  EXPECT_THROW(names.AppendString("b"), EFatalError);
  ASSERT_EQ(names.Count(), 1);
  std::string s;
  names.GetStringItem(0, s);
  EXPECT_EQ(s, "a");
  ResetEngineRunFlags();  // the failed reallocations' reports set the stop flag
}

TEST(TValueVectors, TableSortCarriesYValues) {
  TTableDataVectorValue table;
  table.AppendPair(3, 30);
  table.AppendPair(1, 10);
  table.AppendPair(2, 20);
  // Both bounds are inclusive, hence Count() - 1. Each y moves with its x: (3,30), (1,10), (2,20)
  // become (1,10), (2,20), (3,30).
  table.Sort(0, table.Count() - 1);
  for (int i = 0; i < 3; ++i) {
    TTablePair p;
    table.GetPairItem(i, p);
    EXPECT_EQ(p.x, i + 1);
    EXPECT_EQ(p.y, 10 * (i + 1));
  }
  TFreqTableDataVectorValue freq;
  freq.AppendTriple(1e3, 1, 2);
  freq.AppendTriple(10, 3, 4);
  // 10 moves ahead of 1e3 and brings its 3 and 4 along.
  freq.Sort(0, 1);
  TFreqTriple t;
  freq.GetTripleItem(0, t);
  EXPECT_EQ(t.freq, 10);
  EXPECT_EQ(t.b, 4);
}

TEST(TValueVectors, ValueVectorOwnsItsList) {
  TValueVector vec;
  vec.AppendValue(std::make_unique<TRealValue>(1.5));
  vec.AppendValue(std::make_unique<TIntegerValue>(2));
  EXPECT_EQ(vec.Count(), 2);
  EXPECT_EQ(vec.Count(), vec.GetValueList()->Count());
  EXPECT_EQ(vec.GetValueItem(1)->AsInteger(), 2);
  // The vector takes ownership of the new value and puts it in place of 1.5.
  vec.SetValueItem(0, std::make_unique<TRealValue>(9));
  EXPECT_EQ(vec.GetValueItem(0)->AsReal(), 9);
  vec.Clear();
  EXPECT_EQ(vec.Count(), 0);

  TValueList shared;
  {
    // Appending through the vector writes into the caller's list, and the vector's destruction
    // leaves that list's items alone.
    TValueVector over(&shared);
    over.AppendValue(std::make_unique<TRealValue>(1));
  }
  EXPECT_EQ(shared.Count(), 1);  // a given list outlives the vector
}
