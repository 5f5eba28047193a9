#include "Process.h"

#include "Forms.h"
#include "MessageBoxes.h"

bool TProcess::CheckCancelled() {
  Application().ProcessMessages();
  return IsEscapeDown();
}
