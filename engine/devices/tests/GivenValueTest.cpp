#include "DeviceKit.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
using devkit::TGivenValue;

// What a parameter answers: its reading, kind, emptiness and a copy's
// reading and offset.
struct TAnswers {
  double real;
  int32_t kind;
  bool empty;
  double asked;
  bool askedOffset;
  bool operator==(const TAnswers&) const = default;
};
TAnswers Answers(const TGivenValue& v) {
  if (v.Empty()) return {v.Real(), v.Kind(), true, 0.0, false};
  auto copy = v.Ask();
  return {v.Real(), v.Kind(), false, copy->AsReal(), copy->GetOffsetActive()};
}
}  // namespace

// A plain default is held as a number until an object is asked for: every
// step answers as it does on a parameter whose object was made at once.
TEST(GivenValue, APlainDefaultAnswersAsItsObjectWould) {
  TRealValue card(4.5);
  TGivenValue other(2.0), cleared;
  cleared.Clear();
  const struct {
    const char* name;
    std::function<void(TGivenValue&)> step;
  } kSteps[] = {
      {"default", [](TGivenValue&) {}},
      {"install", [](TGivenValue& v) { v.Install(-3.0); }},
      {"store", [](TGivenValue& v) { v.Store(7.0); }},
      {"give", [](TGivenValue& v) { v.Give(1e-6); }},
      {"set with offset", [&](TGivenValue& v) { v.Set(&card, 273.15); }},
      {"copy of a default", [&](TGivenValue& v) { v.CopyFrom(other); }},
      {"copy of an empty", [&](TGivenValue& v) { v.CopyFrom(cleared); }},
      {"clear", [](TGivenValue& v) { v.Clear(); }},
      {"clear then install", [](TGivenValue& v) {
         v.Clear();
         v.Install(5.0);
       }},
      {"offset on the object, then store", [](TGivenValue& v) {
         v->SetOffset(1.0);
         v.Store(2.0);
       }},
  };
  for (const auto& s : kSteps) {
    SCOPED_TRACE(s.name);
    TGivenValue lazy(0.25), made(0.25);
    ASSERT_NE(made.Object(), nullptr);
    s.step(lazy);
    s.step(made);
    EXPECT_EQ(Answers(lazy), Answers(made));
    EXPECT_EQ(lazy.Given, made.Given);
  }
  // Asked for a copy, a cleared parameter answers none (it read through a
  // null object before).
  EXPECT_EQ(cleared.Ask(), nullptr);
}

// A card's plain number is held as a number, one with an offset or of
// another kind as the card's copy: either way every later step answers as
// it does on a parameter that took the card's copy.
TEST(GivenValue, ACardValueAnswersAsTheCardsCopyWould) {
  TRealValue plain(4.5), offset(4.5);
  offset.SetOffset(273.15);
  TIntegerValue whole(3);
  const TAbstractValue* kCards[] = {&plain, &offset, &whole};
  const struct {
    const char* name;
    std::function<void(TGivenValue&)> step;
  } kSteps[] = {
      {"as set", [](TGivenValue&) {}},
      {"store", [](TGivenValue& v) { v.Store(7.0); }},
      {"offset on the object", [](TGivenValue& v) { v->SetOffset(1.0); }},
      {"copied", [](TGivenValue& v) {
         TGivenValue from(0.0);
         from.CopyFrom(v);
         v.CopyFrom(from);
       }},
      {"moved away and back", [](TGivenValue& v) {
         TGivenValue away(std::move(v));
         v = std::move(away);
       }},
  };
  for (const TAbstractValue* card : kCards)
    for (const auto& s : kSteps) {
      SCOPED_TRACE(std::string(s.name) + " kind " + std::to_string(card->GetKind()));
      TGivenValue set(0.25), copied(0.25);
      set.Set(card);
      copied.Take(card->Clone());
      copied.Given = 1;
      s.step(set);
      s.step(copied);
      EXPECT_EQ(Answers(set), Answers(copied));
      EXPECT_EQ(set.Given, copied.Given);
    }
}
