#include "Variable.h"

#include "DeckReader.h"
#include "EFatalError.h"
#include "runtime/EngineHeap.h"
#include "NumberReader.h"
#include "SymbolTable.h"
#include "TAbstractCircuit.h"
#include "TAbstractSimulation.h"
#include "TValue.h"
#include "ResultCodes.h"

double TParseTreeVariable::GetReal() const {
  double value = 0.0;
  if (!Expression || Expression->Evaluate(value) != 0)
    throw EFatalError::CreateFmt(Expression ? Expression->GetLineNumber() : -1, "Could not evaluate %s",
                                 GetName().c_str());
  return value;
}

namespace {
void AppendError(TCard* card, const std::string& text) {
  if (!text.empty()) card->ErrorText = ConcatErrorString(card->ErrorText, text);
}

bool NextToken(const char*& cursor, std::string& token) {
  char* raw = nullptr;
  if (GetCardToken(cursor, raw, true) != 0 || !raw) return false;
  token = raw;
  EngineFree(raw);
  return true;
}

bool AtEnd(const char* cursor) {
  while (*cursor == ' ' || *cursor == '\t' || *cursor == '\r' || *cursor == '\n') ++cursor;
  return *cursor == '\0';
}

bool VariableExists(TAbstractVariableList* list, const std::string& name) {
  for (int32_t i = 0; i < list->Count(); ++i)
    if (list->Get(i) && SameTextIgnoringCase(list->Get(i)->NameText(), name.c_str())) return true;
  return false;
}
}  // namespace

int ParseParamCard(TAbstractCircuit* circuit, TCard* card, TSymbolTable* table) {
  TAbstractSimulation* simulation = circuit ? circuit->GetSimulation() : nullptr;
  TAbstractVariableList* variables = simulation ? simulation->GetVariables() : nullptr;
  if (!variables || !card || !card->Text) return rcBadParameter;
  const char* cursor = card->Text;
  std::string keyword, name;
  if (!NextToken(cursor, keyword)) return rcOk;
  while (!AtEnd(cursor)) {
    if (!NextToken(cursor, name) || name.empty()) break;
    int error = 0;
    std::string errorText;
    std::unique_ptr<TAbstractValue> value =
        ReadValueOrExpression(cursor, error, errorText, false, true, true, card->LineNumber, table, circuit);
    if (VariableExists(variables, name)) {
      AppendError(card, "Warning: Duplicate parameter \"" + name + "\" ignored.");
      // A value that cannot be read leaves the cursor where it was; without
      // a step the loop would read it as the next name.
      if (!value) break;
      continue;
    }
    if (!value || error != 0) {
      AppendError(card, errorText);
      AppendError(card, "Error: Syntax Error in parameter definition " + name);
      return rcBadParameter;
    }
    if (value->GetKind() == vkReal) {
      variables->Add(std::make_unique<TRealVariable>(name, value->AsReal()));
    } else if (value->GetKind() == vkParseTree) {
      auto* expression = static_cast<TParseTreeValue*>(value.get());
      variables->Add(std::make_unique<TParseTreeVariable>(name, expression->ReleaseTree()));
    } else {
      AppendError(card, "Error: Constant or expression expected for parameter " + name);
      return rcBadParameter;
    }
  }
  return rcOk;
}
