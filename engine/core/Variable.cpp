/*
 * Turns the name and value pairs of a .param card into variables of the simulation, and works out
 * the expression ones each time they are read. The parser stores an expression as an unevaluated
 * tree, so a mistake in its evaluation shows up only at a read, as an EFatalError, and not as a
 * result code of the card.
 */
#include "Variable.h"

#include "CardReader.h"
#include "DeckReader.h"
#include "EFatalError.h"
#include "NumberReader.h"
#include "ResultCodes.h"
#include "SymbolTable.h"
#include "TAbstractCircuit.h"
#include "TAbstractSimulation.h"
#include "TValue.h"

// Goes through GetReal, so a complex read meets the same self-reference check and errors; the
// imaginary part is zero.
TComplex TParseTreeVariable::GetComplex() const {
  return HoldsNumber() ? TAbstractVariable::GetComplex() : TComplex{GetReal(), 0.0};
}

double TParseTreeVariable::GetReal() const {
  if (HoldsNumber()) return TAbstractVariable::GetReal();
  const int line = Expression ? Expression->GetLineNumber() : -1;
  // A parameter met again while its own value is being worked out refers
  // to itself, directly or through others: it has no value.
  if (Evaluating) throw EFatalError::CreateFmt(line, "Parameter %s refers to itself", GetName().c_str());
  // The destructor clears the flag when Evaluate throws as well; otherwise one failed read would
  // make the next look like a self-reference.
  struct TEvaluatingScope {
    bool& Flag;
    explicit TEvaluatingScope(bool& flag) : Flag(flag) { Flag = true; }
    ~TEvaluatingScope() { Flag = false; }
  } scope(Evaluating);
  double value = 0.0;
  if (!Expression || Expression->Evaluate(value) != 0)
    throw EFatalError::CreateFmt(line, "Could not evaluate %s", GetName().c_str());
  return value;
}

namespace {
// Linear search that ignores case and skips null entries.
bool VariableExists(TAbstractVariableList* list, const std::string& name) {
  for (int32_t i = 0; i < list->Count(); ++i)
    if (list->Get(i) && CiEqual(list->Get(i)->NameText(), name.c_str())) return true;
  return false;
}
}  // namespace

int ParseParamCard(TAbstractCircuit* circuit, TCard* card, TSymbolTable* table) {
  TAbstractSimulation* simulation = circuit ? circuit->GetSimulation() : nullptr;
  TAbstractVariableList* variables = simulation ? simulation->GetVariables() : nullptr;
  if (!variables || !card || !card->Text) return rcBadParameter;
  TCardReader reader(card, circuit, table);
  reader.Token();  // ".param"
  while (reader.HasMore(true)) {
    const std::string name = reader.Token();
    if (name.empty()) break;
    int error = 0;
    std::string errorText;
    // Read before the duplicate test so that the cursor moves past an ignored value: with a=1 a=2
    // b=3, a stays 1 and b is still defined.
    std::unique_ptr<TAbstractValue> value =
        ReadValueOrExpression(reader.Cursor, error, errorText, false, true, true, card->LineNumber, table, circuit);
    if (VariableExists(variables, name)) {
      reader.Append("Warning: Duplicate parameter \"" + name + "\" ignored.");
      // A value that cannot be read leaves the cursor where it was; without
      // a step the loop would read it as the next name.
      if (!value) break;
      continue;
    }
    if (!value || error != 0) {
      reader.Append(errorText);
      reader.Append("Error: Syntax Error in parameter definition " + name);
      return rcBadParameter;
    }
    if (value->GetKind() == vkReal) {
      variables->Add(std::make_unique<TRealVariable>(name, value->AsReal()));
    } else if (value->GetKind() == vkParseTree) {
      auto* expression = static_cast<TParseTreeValue*>(value.get());
      // The tree's ownership moves to the variable, since value is destroyed at the end of this
      // pass.
      variables->Add(std::make_unique<TParseTreeVariable>(name, expression->ReleaseTree()));
    } else {
      reader.Append("Error: Constant or expression expected for parameter " + name);
      return rcBadParameter;
    }
  }
  return rcOk;
}
