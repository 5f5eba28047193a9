#pragma once
// The engine's exceptions. Every engine exception derives from EPellarError so
// that an entry point can catch them all in one place.
#include <stdexcept>
#include <string>

class EPellarError : public std::runtime_error {
public:
  explicit EPellarError(const std::string& message) : std::runtime_error(message) {}
};

// A condition the run cannot continue from. Carries the netlist line that the
// failure concerns (-1 for none) and a code.
class EFatalError : public EPellarError {
public:
  explicit EFatalError(const std::string& message, int lineNumber = -1, int code = 0)
      : EPellarError(message), LineNumber(lineNumber), Code(code) {}
  // The message formatted printf-style ("%s", "%d"), with '.' as decimal
  // separator whatever the locale.
  static EFatalError CreateFmt(int lineNumber, const char* format, ...) __attribute__((format(printf, 2, 3)));
  int LineNumber;
  int Code;
};
