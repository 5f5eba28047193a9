#pragma once
// Decks read in-process: cards made from text lines and parsed into one
// circuit, with the reader's module state (symbol table, model cards, the
// published simulator and message sink) fresh for each test and reset after.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Circuit.h"
#include "DeckReader.h"
#include "DeviceCards.h"
#include "EngineHooks.h"
#include "EngineReferences.h"
#include "EngineReports.h"
#include "Job.h"
#include "ModelCards.h"
#include "Simulator.h"
#include "SymbolTable.h"
#include "TAbstractMessageSink.h"
#include "TNode.h"
#include "runtime/EngineHeap.h"
#include "runtime/EngineRunState.h"
#include "runtime/EngineUtils.h"

// Appends the lines to the deck as cards numbered from line 2, as after a title.
inline void AppendCards(TCard*& deck, const std::vector<std::string>& lines) {
  TCard** link = &deck;
  while (*link) link = &(*link)->Next;
  int line = 2;
  for (TCard* card = deck; card; card = card->Next) ++line;
  for (const std::string& text : lines) {
    auto* card = static_cast<TCard*>(EngineAlloc(sizeof(TCard)));
    card->LineNumber = line++;
    card->Text = CopyString(text.c_str());
    *link = card;
    link = &card->Next;
  }
}

// The error text of the deck's card at index ("" when none).
inline std::string CardError(TCard* deck, int index) {
  TCard* card = deck;
  for (int i = 0; i < index && card; ++i) card = card->Next;
  return card && card->ErrorText ? card->ErrorText : "";
}

// The instance of that name among the type's models, as the test's class.
template <class T = TAbstractDeviceInstance>
T* FindInstance(TAbstractCircuit* circuit, int32_t type, const char* name) {
  for (const auto& model : *circuit->GetModelList(type))
    for (const auto& instance : *model->GetInstances())
      if (std::string(instance->GetName()) == name) return static_cast<T*>(instance.get());
  return nullptr;
}

inline TNode* FindNode(TAbstractCircuit* circuit, const char* name) {
  for (TNode* node = circuit->GetNodes(); node; node = node->Next)
    if (node->Name && std::string(node->Name) == name) return node;
  return nullptr;
}

// The equation number of a named node; a missing node fails the test.
inline int32_t NodeEquation(TAbstractCircuit* circuit, const char* name) {
  if (TNode* node = FindNode(circuit, name)) return node->Number;
  ADD_FAILURE() << "no node " << name;
  return 0;
}

// One host message as the reader or a device reported it.
struct TDeckMessage {
  int Kind;
  std::string Text;
  int Line;
};
// A message sink that keeps what it is told, for tests that check it.
class TDeckMessageLog : public TNullMessageSink {
public:
  void AddHostMessage(int kind, const std::string& text, int line) override { Lines.push_back({kind, text, line}); }
  void WriteErrorLine(const std::string& text) override { ErrorLines.push_back(text); }
  // The messages' texts alone, in the order told.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const TDeckMessage& m : Lines) texts.push_back(m.Text);
    return texts;
  }
  bool Has(const std::string& text) const {
    for (const TDeckMessage& m : Lines)
      if (m.Text == text) return true;
    return false;
  }
  bool Logged(const std::string& text, int kind, int line) const {
    for (const TDeckMessage& m : Lines)
      if (m.Text == text && m.Kind == kind && m.Line == line) return true;
    return false;
  }
  std::vector<TDeckMessage> Lines;
  std::vector<std::string> ErrorLines;  // written to the error file
};

// A circuit whose current job a test can choose.
class TDeckJobCircuit : public TCircuit {
public:
  using TCircuit::TCircuit;
  TAbstractJob* GetCurrentJob() const override { return Job ? Job : TCircuit::GetCurrentJob(); }
  void SetCurrentJob(TAbstractJob* job) { Job = job; }
  TAbstractJob* Job = nullptr;
};

// A job that only says it is an AC analysis, for the steps that look.
class TDeckAcJob : public TJob {
public:
  TDeckAcJob() { TypeIndex = jtAC; }
};

// A simulator that knows only the device types a test adds to Types.
class TDeckTypesSimulator : public TAbstractSimulator {
public:
  std::u16string GetName() const override { return u"TEST"; }
  std::u16string GetDescription() const override { return u""; }
  std::u16string GetVersion() const override { return u""; }
  int32_t GetDeviceTypeCount() const override { return Types.Count(); }
  TAbstractDeviceInfoList* GetDeviceInfoList() const override { return const_cast<TDeviceInfoList*>(&Types); }
  int32_t GetNodeParamCount() const override { return 0; }
  void GetNodeParam(int32_t, TParameterDescriptor&) const override {}
  int32_t GetSpecialSignalCount() const override { return 0; }
  std::u16string GetSpecialSignal(int32_t) const override { return u""; }

protected:
  TDeviceInfoList Types;
};

template <class TCircuitKind = TCircuit, class TSimulatorKind = TSimulator, class TLog = TNullMessageSink>
class TDeckFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ResetSymbolTables();
    ResetEngineRunFlags();
    ResetModelCards();
    Table = NewSymbolTable(100);
    SetCurrentSymbolTable(Table);
    EngineReferences().Simulator = &Simulator;
    EngineContext().Messages = &Log;
    circuit = std::make_unique<TCircuitKind>(nullptr, &Simulator);
  }
  void TearDown() override {
    FreeCardList(Deck);
    Deck = nullptr;
    ResetModelCards();
    circuit.reset();
    SetCurrentSymbolTable(nullptr);
    FreeSymbolTable(Table);
    Table = nullptr;
    ResetEngineContext();
    ResetEngineReferences();
  }

  void AddCards(const std::vector<std::string>& lines) { AppendCards(Deck, lines); }
  // Reads a deck that must parse without a card error.
  void Read(const std::vector<std::string>& lines) {
    AddCards(lines);
    ASSERT_EQ(ParseCards(), 0);
    ExpectNoCardErrors();
  }
  // The reader's two passes, dot cards then device cards; the device pass's code.
  int32_t ParseCards(TAbstractTask* task = nullptr) {
    ParseDotCards(circuit.get(), Deck, Table, nullptr);
    return ParseDeviceCards(circuit.get(), Deck, Table, task);
  }
  std::string Errors(int index) { return CardError(Deck, index); }
  // Every card's error text, in deck order.
  std::vector<std::string> CardErrors() {
    std::vector<std::string> errors;
    for (TCard* card = Deck; card; card = card->Next) errors.push_back(card->ErrorText ? card->ErrorText : "");
    return errors;
  }
  void ExpectNoCardErrors() {
    for (TCard* card = Deck; card; card = card->Next) EXPECT_EQ(card->ErrorText, nullptr) << card->Text;
  }

  // Declared before the circuit, which refers to both.
  TSimulatorKind Simulator;
  TLog Log;
  TSymbolTable* Table = nullptr;
  std::unique_ptr<TCircuitKind> circuit;
  TCard* Deck = nullptr;
};
