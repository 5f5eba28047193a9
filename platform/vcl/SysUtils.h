#pragma once
// Formatting, conversion, string and file routines of the class library.
// Numbers always use '.' as the decimal separator, whatever the locale.
#include <cstdarg>
#include <cstdint>
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};
class EConvertError : public Exception {
  using Exception::Exception;
};
// A processor or system fault, with the system's exception code and the
// address where it happened.
class EExternal : public Exception {
public:
  EExternal(const std::string& message, uint32_t code, const void* address = nullptr)
      : Exception(message), ExceptionCode(code), ExceptionAddress(address) {}
  uint32_t ExceptionCode;
  const void* ExceptionAddress;
};

// printf-style formatting in the C locale.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Format over an argument list (the caller starts and ends it).
std::string FormatV(const char* format, va_list args);
// Picture formats: '0' digit, '#' optional digit, '.' decimal point,
// ',' thousands, "E+"/"E-" exponent with its '0' digits.
std::string FormatFloat(const std::string& picture, double value);
std::string IntToStr(int64_t value);
int StrToInt(const std::string& text);  // EConvertError on bad input
int StrToIntDef(const std::string& text, int fallback);
bool TryStrToInt(const std::string& text, int& value);
bool TryStrToFloat(const std::string& text, double& value);
double StrToFloat(const std::string& text);
double StrToFloatDef(const std::string& text, double fallback);
std::string FloatToStr(double value);  // 15 significant digits
// Rounds halves to the even neighbour.
int64_t Round(double value);

std::string Trim(const std::string& s);  // drops codes <= 32 at both ends
std::string TrimLeft(const std::string& s);
std::string TrimRight(const std::string& s);
std::string UpperCase(const std::string& s);  // ASCII letters only
std::string LowerCase(const std::string& s);
bool SameText(const std::string& a, const std::string& b);
int CompareText(const std::string& a, const std::string& b);
bool StartsText(const std::string& prefix, const std::string& s);

std::string ExtractFilePath(const std::string& path);  // with its trailing separator
std::string ExtractFileDir(const std::string& path);
std::string ExtractFileName(const std::string& path);
std::string ExtractFileExt(const std::string& path);  // with its dot
std::string ChangeFileExt(const std::string& path, const std::string& ext);
std::string IncludeTrailingPathDelimiter(const std::string& path);
std::string ExpandFileName(const std::string& path);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
bool ForceDirectories(const std::string& path);
bool DeleteFile(const std::string& path);

std::u16string Utf8ToWide(const std::string& s);
std::string WideToUtf8(const std::u16string& s);
