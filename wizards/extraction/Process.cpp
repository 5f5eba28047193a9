/*
 * Only reports the key's state; setting Completed is left to the caller.
 */
#include "Process.h"

#include "Forms.h"
#include "MessageBoxes.h"

bool TProcess::CheckCancelled() {
  if (LetsMessagesThrough) Application().ProcessMessages();
  return IsEscapeDown();
}
