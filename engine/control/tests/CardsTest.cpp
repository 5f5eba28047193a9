/*
 * Tests two ways netlist cards reach the engine: option cards pulled out of a hand-built deck, and
 * a deck file whose include path starts at the home directory. The first test splits one list into
 * two and has to free both. The second changes process-wide state, namely HOME, the control hooks
 * and the engine context, and puts each back before it ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ControlHooks.h"
#include "DeckReader.h"
#include "EngineHooks.h"
#include "EngineReports.h"
#include "SimInterface.h"
#include "runtime/EngineHeap.h"

namespace {
// Nested calls build the list from its end, so the cards still read in deck order. Only these
// three fields are set; the others stay as EngineAlloc hands them over.
TCard* Card(const char* text, int line, TCard* next = nullptr) {
  auto* card = static_cast<TCard*>(EngineAlloc(sizeof(TCard)));
  card->Text = CopyString(text);
  card->LineNumber = line;
  card->Next = next;
  return card;
}
}  // namespace

TEST(ExtractOptionCards, ReverseOrderNormalised) {
  TCard* deck =
      Card(".options title", 1,
           Card(".options RELTOL=1e-4", 2, Card("r1 1 0 1", 3, Card(".OPT abstol=1e-12\xb5", 4, Card(".end", 5)))));
  TCard* options = ExtractOptionCards(deck);
  ASSERT_NE(options, nullptr);
  // The card is lowercased, and the byte 0xb5 at its end turns into the underscore that the error
  // text reports.
  EXPECT_STREQ(options->Text, ".opt abstol=1e-12_");
  EXPECT_STREQ(options->ErrorText, "Bad characters replaced with '_'");
  ASSERT_NE(options->Next, nullptr);
  EXPECT_STREQ(options->Next->Text, ".options reltol=1e-4");
  EXPECT_EQ(options->Next->ErrorText, nullptr);
  EXPECT_EQ(options->Next->Next, nullptr);
  // The title stays, even though it reads like an option card.
  EXPECT_STREQ(deck->Text, ".options title");
  EXPECT_STREQ(deck->Next->Text, "r1 1 0 1");
  EXPECT_STREQ(deck->Next->Next->Text, ".end");
  FreeCardList(options);
  FreeCardList(deck);
}

TEST(ControlHooks, ReaderExpandsTildeThroughTheHooks) {
  char pattern[] = "/tmp/controlhooksXXXXXX";
  // mkdtemp writes the directory's name over the X's, so the pattern has to be a writable array
  // and serves as the path afterwards.
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  std::filesystem::path dir = pattern;
  std::ofstream(dir / "home.lib") << "r1 1 0 1\n";
  std::ofstream(dir / "deck.nsx") << "title\n.include ~/home.lib\n";
  const char* home = std::getenv("HOME");
  // Copied because setenv may invalidate the pointer from getenv. A null home still records that
  // the variable was not set at all.
  std::string saved = home ? home : "";
  ::setenv("HOME", pattern, 1);
  InstallControlHooks();
  EngineContext().NetlistName = (dir / "deck.nsx").string();
  TTextFile file;
  ASSERT_TRUE(OpenTextForRead(file, EngineContext().NetlistName));
  TCard* deck = nullptr;
  ReadNetlistLines(file, deck);
  ASSERT_NE(deck, nullptr);
  ASSERT_NE(deck->Next, nullptr);
  ASSERT_NE(deck->Next->Next, nullptr);
  EXPECT_STREQ(deck->Next->Next->Text, "r1 1 0 1");
  HookFreeCardList(deck);
  ControlHooks() = TControlHooks{};
  ResetEngineContext();
  if (home) ::setenv("HOME", saved.c_str(), 1);
  else ::unsetenv("HOME");
  std::filesystem::remove_all(dir);
}
