/*
 * Formats variable arguments into an exception that the caller itself must throw.
 */
#include "EFatalError.h"

#include <cstdarg>

#include "SysUtils.h"

EFatalError EFatalError::CreateFmt(int lineNumber, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatV(format, args);
  va_end(args);
  return EFatalError(text, lineNumber);
}
