/*
 * Exercises name interning, terminal-to-node binding, unique-name building and error text
 * assembly. The fixture makes a fresh table and installs it as the current one, so NewUniqueName
 * and DeleteUniqueName, which take no table argument, work on the table the tests also search
 * directly. A counting fake stands in for the circuit, which shows whether an insert made a node
 * or reused one. From the insert calls, 0 means a new entry and 2 one that was already there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SymbolTable.h"
#include "TAbstractNodeFactory.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineRunState.h"
#include "runtime/EngineUtils.h"

namespace {
// The node pointers are just the running count cast to a pointer: the first is 1, the second 2.
// They can be compared but must not be dereferenced.
class TNodeCircuit : public TAbstractNodeFactory {
public:
  int NewNode(TNode*& node, const char*) override {
    node = reinterpret_cast<TNode*>(++Made);
    return 0;
  }
  // Ground answers a null node and has its own counter, so Made counts ordinary nodes alone.
  int NewGroundNode(TNode*& node, const char*) override {
    node = nullptr;
    ++Grounds;
    return 0;
  }
  std::intptr_t Made = 0;
  int Grounds = 0;
};

struct SymbolTableTest : ::testing::Test {
  void SetUp() override {
    ResetSymbolTables();
    ResetEngineRunFlags();
    table = NewSymbolTable(8);
    SetCurrentSymbolTable(table);
  }
  void TearDown() override {
    FreeSymbolTable(table);
    ResetSymbolTables();
    ResetEngineRunFlags();
  }
  TSymbolTable* table = nullptr;
};
}  // namespace

TEST_F(SymbolTableTest, InsertNameInternsOnce) {
  EXPECT_EQ(table->NameBucketCount, 3);
  EXPECT_EQ(table->TerminalBucketCount, 8);
  char* first = CopyString("r1");
  char* second = CopyString("r1");
  EXPECT_EQ(InsertName(first, table), 0);
  // The pointer goes in by reference because a duplicate changes which string the caller holds.
  // Another alias of the passed copy would dangle after a 2.
  EXPECT_EQ(InsertName(second, table), 2);
  EXPECT_EQ(second, first);  // the second copy was freed, the interned one given
  // The hash is not case-folded: "R1" lands in another bucket here.
  char* upper = CopyString("R1");
  EXPECT_EQ(InsertName(upper, table), 0);
  char* ab = CopyString("ab");
  char* ba = CopyString("ba");
  EXPECT_EQ(InsertName(ab, table), 0);
  EXPECT_EQ(InsertName(ba, table), 0);  // same bucket, different names
  EXPECT_NE(ab, ba);
  RemoveName(ab, table);
  char* again = CopyString("ab");
  EXPECT_EQ(InsertName(again, table), 0);
}

// A large deck's names: each interned once and kept whole, however many
// there are, and a removed one leaves the others as they were.
TEST_F(SymbolTableTest, ThousandsOfNamesStayInternedAndWhole) {
  // The suffix varies the length from none to 39 characters: 17 gives "r17" plus 17 x's, 40 gives
  // plain "r40". The number keeps every text distinct.
  auto text = [](int i) { return "r" + std::to_string(i) + std::string(static_cast<std::size_t>(i % 40), 'x'); };
  std::vector<char*> interned;
  for (int i = 0; i < 5000; ++i) {
    char* name = CopyString(text(i).c_str());
    ASSERT_EQ(InsertName(name, table), 0);
    interned.push_back(name);
  }
  // Removing one name before the lookups shows that the entries around it are still found at their
  // old addresses.
  RemoveName(interned[17], table);
  for (int i = 0; i < 5000; ++i) {
    if (i == 17) continue;
    EXPECT_STREQ(interned[static_cast<std::size_t>(i)], text(i).c_str());
    char* again = CopyString(text(i).c_str());
    EXPECT_EQ(InsertName(again, table), 2);
    EXPECT_EQ(again, interned[static_cast<std::size_t>(i)]);
  }
  char* removed = CopyString(text(17).c_str());
  EXPECT_EQ(InsertName(removed, table), 0);
}

TEST_F(SymbolTableTest, TerminalsMakeNodesOnce) {
  TNodeCircuit circuit;
  char* a = CopyString("n1");
  TNode* node1 = nullptr;
  EXPECT_EQ(InsertTerminal(&circuit, a, table, node1), 0);
  char* b = CopyString("N1");
  TNode* node2 = nullptr;
  // Terminals match without regard to case, unlike names: "N1" finds "n1", returns its node and
  // does not call NewNode, so Made stays 1.
  EXPECT_EQ(InsertTerminal(&circuit, b, table, node2), 2);
  EXPECT_EQ(node1, node2);
  EXPECT_EQ(circuit.Made, 1);
  char* g = CopyString("0");
  TNode* ground = nullptr;
  EXPECT_EQ(InsertGroundTerminal(&circuit, g, table, ground), 0);
  EXPECT_EQ(circuit.Grounds, 1);
}

TEST_F(SymbolTableTest, UniqueNames) {
  TNodeCircuit circuit;
  TNode* node = reinterpret_cast<TNode*>(0x40);
  char* name = nullptr;
  // Kind 16 joins base and suffix with "#" and binds the given node to the result, which the
  // terminal lookup below then finds.
  EXPECT_EQ(NewUniqueName(&circuit, name, "q1", &node, 16, "collector"), 0);
  EXPECT_STREQ(name, "q1#collector");
  char* lookup = CopyString("q1#collector");
  TNode* bound = nullptr;
  EXPECT_EQ(InsertTerminalNode(&circuit, lookup, table, &bound), 2);
  EXPECT_EQ(bound, node);
  // The second request keeps the first node and says so.
  TNode* other = reinterpret_cast<TNode*>(0x80);
  char* twice = nullptr;
  // The node is passed by address and overwritten on a duplicate: 0x80 goes in, 0x40 comes out.
  EXPECT_EQ(NewUniqueName(&circuit, twice, "q1", &other, 16, "collector"), 2);
  EXPECT_EQ(other, node);
  EXPECT_EQ(twice, name);
  char* plain = nullptr;
  // Kinds 2 and 1 accept a null base and node and use the suffix as the whole name. Asking again
  // yields the same interned pointer, yet still answers 0, not 2.
  EXPECT_EQ(NewUniqueName(&circuit, plain, nullptr, nullptr, 2, "default"), 0);
  EXPECT_STREQ(plain, "default");
  char* again = nullptr;
  EXPECT_EQ(NewUniqueName(&circuit, again, nullptr, nullptr, 1, "default"), 0);
  EXPECT_EQ(again, plain);
  char* none = nullptr;
  EXPECT_EQ(NewUniqueName(&circuit, none, nullptr, nullptr, 3, "x"), 7);
  EXPECT_EQ(DeleteUniqueName(&circuit, plain, 2), 0);
  EXPECT_EQ(DeleteUniqueName(&circuit, name, 5), 7);
}

TEST_F(SymbolTableTest, ErrorTexts) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {{7, "No such parameter on this device\r"},
               {102, "Matrix is singular\r"},
               {-1, "Pause requested\r"},
               {12, "Unknown error code\r"},
               {100, "Unknown error code\r"},
               {121, "Unknown error code\r"}};
  // With no pending error, codes 12, 100 and 121 all fall back to the unknown text. Each result is
  // a heap string the caller frees.
  for (const Case& c : cases) {
    char* text = FormatErrorText(c.code);
    EXPECT_STREQ(text, c.text) << c.code;
    EngineFree(text);
  }
  // A pending error adds its routine to the text. Code 7 keeps its own message, while 100 takes
  // the pending one; the first formatting does not use the pending error up.
  SetPendingError("CCCSask", "Current and power not available for ac analysis");
  char* text = FormatErrorText(7);
  EXPECT_STREQ(text, "No such parameter on this device detected in routine \"CCCSask\"\r");
  EngineFree(text);
  text = FormatErrorText(100);
  EXPECT_STREQ(text, "Current and power not available for ac analysis detected in routine \"CCCSask\"\r");
  EngineFree(text);
}

TEST(ErrorTexts, Concatenation) {
  char* x = ConcatErrorTexts(nullptr, CopyString("x"));
  EXPECT_STREQ(x, "x");
  // The result replaces the first text, so only the latest pointer is freed. A carriage return
  // separates the parts.
  x = ConcatErrorString(x, "y");
  EXPECT_STREQ(x, "x\ry");
  EngineFree(x);
  EXPECT_STREQ(DefaultModelName(dmE_PSpice), "E_PSpice");
  EXPECT_STREQ(DefaultModelName(dmZ), "Z");
}
