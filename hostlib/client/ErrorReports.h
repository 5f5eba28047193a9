#pragma once
// What the host's error reporting is told of an error: the text of a system
// exception code, the class names of an error with its ancestors, and the
// crash report.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

// "Access Violation" and the other system codes' texts; "Error (XXXXXXXX)" otherwise.
std::string ExceptionCodeText(uint32_t code);
// The error's class name, then its ancestors' (nearest first, depth first),
// without namespaces: "EInvalidOperation", "Exception", "runtime_error", "exception".
std::vector<std::string> ErrorClassNames(const std::exception& error);
bool ErrorIsOrDerivesFrom(const std::exception& error, const std::string& className);
// The error's message; a system fault without one is described by its code.
std::string ErrorMessage(const std::exception& error);
// The address the report names: a fault's own, else the error object's.
const void* ErrorAddress(const std::exception& error);
// Class, ancestors, message, address and, for a system fault, its code.
std::string CrashReport(const std::exception& error);
