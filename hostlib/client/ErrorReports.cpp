/*
 * Turns a caught error into the texts and the address handed to the host's error reporting. The
 * class names come from the run-time type information, walked from the error's own class up
 * through its bases, and ErrorIsOrDerivesFrom compares against that list. CrashReport puts the
 * names, message, system code and address together. An EExternal is treated apart throughout,
 * because it carries a system code and the address of the fault.
 */
#include "ErrorReports.h"
#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>
#include "SysUtils.h"

namespace {
struct TErrorReportsCode {
  uint32_t code;
  const char* text;
};
constexpr TErrorReportsCode kErrorReportsCodes[] = {
    {0xC0000005, "Access Violation"},       {0xC0000006, "In Page Error"},
    {0xC0000008, "Invalid Handle"},         {0xC0000017, "No Memory"},
    {0xC000001D, "Illegal Instruction"},    {0xC0000025, "Noncontinuable Exception"},
    {0xC0000026, "Invalid Disposition"},    {0xC000008C, "Array Bounds Exceeded"},
    {0xC000008D, "Float Denormal Operand"}, {0xC000008E, "Float Divide By Zero"},
    {0xC000008F, "Float Inexact Result"},   {0xC0000090, "Float Invalid Operation"},
    {0xC0000091, "Float Overflow"},         {0xC0000092, "Float Stack Check"},
    {0xC0000093, "Float Underflow"},        {0xC0000094, "Integer Divide By Zero"},
    {0xC0000095, "Integer Overflow"},       {0xC0000096, "Privileged Instruction"},
    {0xC00000FD, "Stack Overflow"},
};

// The demangled text is allocated with malloc, hence std::free as its deleter. When demangling
// fails the raw type name is used. "std::runtime_error" comes out as "runtime_error".
std::string ErrorReportsClassName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  const size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

// The C++ ABI describes a class with one plain base and a class with several or virtual bases by
// different types, so both are tried. A class without bases matches neither and ends the
// recursion. A base reached by two paths is listed twice.
void ErrorReportsWalk(const std::type_info& type, std::vector<std::string>& names) {
  names.push_back(ErrorReportsClassName(type));
  if (auto* single = dynamic_cast<const abi::__si_class_type_info*>(&type)) {
    ErrorReportsWalk(*single->__base_type, names);
  } else if (auto* multiple = dynamic_cast<const abi::__vmi_class_type_info*>(&type)) {
    for (unsigned i = 0; i < multiple->__base_count; ++i)
      ErrorReportsWalk(*multiple->__base_info[i].__base_type, names);
  }
}
}  // namespace

std::string ExceptionCodeText(uint32_t code) {
  for (const TErrorReportsCode& c : kErrorReportsCodes)
    if (c.code == code) return c.text;
  // A code outside the table is shown as eight hex digits: 5 gives "Error (00000005)".
  return Format("Error (%.8X)", code);
}

std::vector<std::string> ErrorClassNames(const std::exception& error) {
  std::vector<std::string> names;
  // typeid on a reference gives the class the error was created as, not std::exception. The list
  // holds at least that name, which CrashReport relies on when it takes the front.
  ErrorReportsWalk(typeid(error), names);
  return names;
}

bool ErrorIsOrDerivesFrom(const std::exception& error, const std::string& className) {
  for (const std::string& name : ErrorClassNames(error))
    if (name == className) return true;
  return false;
}

std::string ErrorMessage(const std::exception& error) {
  std::string message = error.what();
  if (auto* fault = dynamic_cast<const EExternal*>(&error); fault && message.empty())
    message = ExceptionCodeText(fault->ExceptionCode);
  return message;
}

const void* ErrorAddress(const std::exception& error) {
  if (auto* fault = dynamic_cast<const EExternal*>(&error); fault && fault->ExceptionAddress)
    return fault->ExceptionAddress;
  // The fallback is the address of the error object, meaningful just while that object lives.
  return &error;
}

std::string CrashReport(const std::exception& error) {
  const std::vector<std::string> names = ErrorClassNames(error);
  std::string report = "Exception class: " + names.front() + "\n";
  if (names.size() > 1) {
    report += "Ancestors:";
    for (size_t i = 1; i < names.size(); ++i) report += (i == 1 ? " " : ", ") + names[i];
    report += "\n";
  }
  report += "Message: " + ErrorMessage(error) + "\n";
  if (auto* fault = dynamic_cast<const EExternal*>(&error))
    report +=
        Format("Exception code: %.8X (%s)\n", fault->ExceptionCode, ExceptionCodeText(fault->ExceptionCode).c_str());
  report += Format("Address: %p\n", ErrorAddress(error));
  return report;
}
