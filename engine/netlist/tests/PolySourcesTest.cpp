/*
 * Card text is split into tokens, and controlled sources in the POLY form are turned into a code
 * model instance and its .model card. The tests go from the tokenizer through the translation of a
 * single card to the rewriting of a whole card list. Cards and tokens come from the engine's
 * allocator, so the helpers here build and free them through the same functions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodeModelCards.h"
#include "DeckReader.h"
#include "PolySources.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineUtils.h"

namespace {
// Each token is a separate allocation that the caller must free, and null ends the sequence. An
// empty string is still a token, so the loop tests the pointer and not the text. The final check
// shows that the reader stopped at the end of the text and not earlier.
std::vector<std::string> Tokens(const char* text) {
  std::vector<std::string> tokens;
  const char* cursor = text;
  while (char* token = ReadCardToken(cursor)) {
    tokens.emplace_back(token);
    EngineFree(token);
  }
  EXPECT_EQ(*cursor, '\0') << text;
  return tokens;
}

// Next and ErrorText are not set here, so the list relies on EngineAlloc returning zeroed memory:
// the last card's null Next is what ends it.
TCard* Cards(const std::vector<std::string>& lines) {
  TCard* first = nullptr;
  // The link points at the place where the next card belongs, first the head and then each Next,
  // so the first card needs no special case.
  TCard** link = &first;
  int line = 1;
  for (const std::string& text : lines) {
    auto* card = static_cast<TCard*>(EngineAlloc(sizeof(TCard)));
    card->LineNumber = line++;
    card->Text = CopyString(text.c_str());
    *link = card;
    link = &card->Next;
  }
  return first;
}

void Free(TCard* card) {
  while (card) {
    // The successor is read before its card is freed.
    TCard* next = card->Next;
    EngineFree(card->Text);
    EngineFree(card->ErrorText);
    EngineFree(card);
    card = next;
  }
}
}  // namespace

TEST(ReadCardToken, KeepsStringsBracesAndMarks) {
  using V = std::vector<std::string>;
  // Brackets, % and ~ become tokens of their own even without blanks around them, while round
  // brackets, commas and equals signs only separate.
  EXPECT_EQ(Tokens("a1 %vd(in 0) [a b]~c out gmod"),
            (V{"a1", "%", "vd", "in", "0", "[", "a", "b", "]", "~", "c", "out", "gmod"}));
  EXPECT_EQ(Tokens("x <1.5 2> \"two words\" {a + (b, c)} k=v"),
            (V{"x", "<", "1.5", "2", ">", "two words", "{a + (b, c)}", "k", "v"}));
  EXPECT_EQ(Tokens("e1 out 0 poly(2) a,0\t\rb 0"), (V{"e1", "out", "0", "poly", "2", "a", "0", "b", "0"}));
  // An open quote or brace runs to the end of the text.
  EXPECT_EQ(Tokens("s \"open"), (V{"s", "open"}));
  // An open brace stays part of the token, whereas an open quote is dropped.
  EXPECT_EQ(Tokens("s {open"), (V{"s", "{open"}));
  EXPECT_EQ(Tokens("s \"\" t"), (V{"s", "", "t"}));
  EXPECT_EQ(Tokens(" ( ) , = "), V{});
  EXPECT_EQ(CountCardTokens("a1 [a b] out m"), 7);
}

TEST(TranslatePolyCard, BuildsTheCodeModelCards) {
  // The letter picks both ports. e and g are controlled by voltages and take a node pair per
  // dimension after %vd; f and h take one source name per dimension after %vnam. e and h drive a
  // voltage, %vd, and f and g a current, %id. What follows the controls goes into the
  // coefficients: after poly(2) a 0 b 0 that is 0 1 1.
  const struct {
    const char* card;
    const char* instance;
    const char* model;
  } cases[] = {
      {"e1 out 0 poly(2) a 0 b 0 0 1 1", "a$poly$e1 %vd [ a 0 b 0 ] %vd out 0 a$poly$e1",
       ".model a$poly$e1 poly coef = [ 0 1 1 ]"},
      {"f1 out 0 poly(1) vsense 0 2", "a$poly$f1 %vnam [ vsense ] %id out 0 a$poly$f1",
       ".model a$poly$f1 poly coef = [ 0 2 ]"},
      {"g1 p n poly(1) a b 1m 2m", "a$poly$g1 %vd [ a b ] %id p n a$poly$g1", ".model a$poly$g1 poly coef = [ 1m 2m ]"},
      {"h1 p n poly(2) v1 v2 0 1 2", "a$poly$h1 %vnam [ v1 v2 ] %vd p n a$poly$h1",
       ".model a$poly$h1 poly coef = [ 0 1 2 ]"},
      // A node named poly makes a card of dimension 1 without the keyword.
      {"e1 poly 0 1 0 2", "a$poly$e1 %vd [ 1 0 ] %vd poly 0 a$poly$e1", ".model a$poly$e1 poly coef = [ 2 ]"},
  };
  for (const auto& c : cases) {
    std::string instance, model;
    EXPECT_EQ(TranslatePolyCard(c.card, instance, model), "") << c.card;
    EXPECT_EQ(instance, c.instance);
    EXPECT_EQ(model, c.model);
  }
}

TEST(TranslatePolyCard, RefusesBadDimensionsAndMissingCoefficients) {
  // The dimension must be a positive whole number that fits an int. 2000000000 does fit, but two
  // nodes for each would be 4000000000, past a 32-bit int, and it must still end in the connection
  // error. A card whose controls are complete but which has no coefficient gets that error too.
  const struct {
    const char* card;
    const char* error;
  } cases[] = {
      {"g1 out 0 poly(x) a 0 1", "ERROR - Argument to poly is not an integer\r"},
      {"g1 out 0 poly(0) a 0 1", "ERROR - Argument to poly is not an integer\r"},
      {"g1 out 0 poly(-2) a 0 1", "ERROR - Argument to poly is not an integer\r"},
      {"g1 out 0 poly(99999999999) a 0 1", "ERROR - Argument to poly is not an integer\r"},
      {"e1 out 0 poly", "ERROR - Argument to poly is not an integer\r"},
      {"e1 out 0 poly(2) a 0 b 0", "ERROR - Number of connections differs from poly dimension\r"},
      {"e1 out 0 poly(2000000000) a 0 1", "ERROR - Number of connections differs from poly dimension\r"},
  };
  for (const auto& c : cases) {
    // The stale texts show that a refusal clears both outputs, so a caller cannot pick up cards
    // from an earlier call.
    std::string instance = "stale", model = "stale";
    EXPECT_EQ(TranslatePolyCard(c.card, instance, model), c.error) << c.card;
    EXPECT_EQ(instance, "");
    EXPECT_EQ(model, "");
  }
}

TEST(TranslatePolyCard, KeepsEveryCoefficientOfALongCard) {
  std::string card = "e1 out 0 poly(1) a 0", expected = ".model a$poly$e1 poly coef = [ ";
  for (int i = 0; i < 200; ++i) {
    const std::string number = std::to_string(i);
    card.append(1, ' ').append(number);
    expected.append(number).append(1, ' ');
  }
  std::string instance, model;
  ASSERT_EQ(TranslatePolyCard(card, instance, model), "");
  // Each number brings its own blank, so the closing bracket follows directly.
  EXPECT_EQ(model, expected + "]");
}

TEST(IsPolySource, LowerCaseControlledSourceLettersOnly) {
  EXPECT_TRUE(IsPolySource("e1 out 0 poly(2) a 0 b 0 0 1 1"));
  EXPECT_TRUE(IsPolySource("  h1 out 0 POLY(1) v1 0 1"));
  // A node named poly is no keyword: the card stays a linear source.
  EXPECT_FALSE(IsPolySource("e1 poly 0 1 0 2"));
  EXPECT_FALSE(IsPolySource("e1 out poly 1 0 2"));
  EXPECT_FALSE(IsPolySource("g1 out 0 a poly 2"));
  EXPECT_FALSE(IsPolySource("E1 out 0 poly(1) a 0 1"));
  EXPECT_FALSE(IsPolySource("r1 poly 0 1k"));
  EXPECT_FALSE(IsPolySource("e1 polyx 0 1 0 2"));
  // Starting from true proves that the call itself clears the flag. Without the keyword the
  // dimension is 1.
  bool poly = true;
  EXPECT_EQ(GetPolyDimension("e1 poly 0 1 0 2", poly), 1);
  EXPECT_FALSE(poly);
  EXPECT_EQ(GetPolyDimension("e1 o 0 poly(3) a", poly), 3);
  EXPECT_TRUE(poly);
}

// Each POLY card becomes a comment followed by its instance and model
// cards; a card that cannot be translated only becomes a comment.
TEST(TranslatePolySources, InsertsTheCodeModelCardsAfterTheComment) {
  TCard* deck = Cards({"r1 1 0 1k", "e1 out 0 poly(1) a 0 0 2", "g1 out 0 poly(x) a 0 1", "e2 2 0 1 0 2"});
  // The head stays the same because new cards are only linked in behind existing ones.
  EXPECT_EQ(TranslatePolySources(deck), deck);
  TCard* e1 = deck->Next;
  EXPECT_STREQ(e1->Text, "*e1 out 0 poly(1) a 0 0 2");
  EXPECT_EQ(e1->ErrorText, nullptr);
  EXPECT_STREQ(e1->Next->Text, "a$poly$e1 %vd [ a 0 ] %vd out 0 a$poly$e1");
  EXPECT_STREQ(e1->Next->Next->Text, ".model a$poly$e1 poly coef = [ 0 2 ]");
  // The comment, the instance and the model card come first, so the next original card is three
  // links on. It gets an error text and no new cards, and the list goes on with e2.
  TCard* g1 = e1->Next->Next->Next;
  EXPECT_STREQ(g1->Text, "*g1 out 0 poly(x) a 0 1");
  EXPECT_STREQ(g1->ErrorText, "ERROR - Argument to poly is not an integer\r");
  EXPECT_STREQ(g1->Next->Text, "e2 2 0 1 0 2");
  EXPECT_EQ(g1->Next->ErrorText, nullptr);
  Free(deck);
}
