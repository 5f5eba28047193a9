#include "Variable.h"

#include "EFatalError.h"

double TParseTreeVariable::GetReal() const {
  double value = 0.0;
  if (!Expression || Expression->Evaluate(value) != 0)
    throw EFatalError::CreateFmt(Expression ? Expression->GetLineNumber() : -1, "Could not evaluate %s",
                                 GetName().c_str());
  return value;
}
