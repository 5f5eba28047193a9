// What the host is told of an error: the system codes' texts, the class names
// with ancestors, and the crash report.
#include <gtest/gtest.h>
#include "ErrorReports.h"
#include "SysUtils.h"

namespace {
class EErrorReportsBase : public Exception {
  using Exception::Exception;
};
class EErrorReportsDerived : public EErrorReportsBase {
  using EErrorReportsBase::EErrorReportsBase;
};
}  // namespace

TEST(ErrorReports, SystemCodesHaveTheirTextsAndOthersTheirNumber) {
  struct TCase {
    uint32_t code;
    const char* text;
  } cases[] = {{0xC0000005, "Access Violation"}, {0xC000008E, "Float Divide By Zero"},
               {0xC00000FD, "Stack Overflow"},   {0xC0000094, "Integer Divide By Zero"},
               {0xC0000007, "Error (C0000007)"}, {0x0000002A, "Error (0000002A)"}};
  for (const TCase& c : cases) EXPECT_EQ(ExceptionCodeText(c.code), c.text) << c.code;
}

TEST(ErrorReports, ClassNamesRunFromTheErrorThroughItsAncestors) {
  const EErrorReportsDerived error("broken");
  const std::vector<std::string> expected = {"EErrorReportsDerived", "EErrorReportsBase", "Exception", "runtime_error",
                                             "exception"};
  EXPECT_EQ(ErrorClassNames(error), expected);
  EXPECT_TRUE(ErrorIsOrDerivesFrom(error, "EErrorReportsBase"));
  EXPECT_FALSE(ErrorIsOrDerivesFrom(error, "EErrorReports"));
  EXPECT_FALSE(ErrorIsOrDerivesFrom(EConvertError("x"), "EErrorReportsBase"));
}

// A fault without a message is described by its code and reported at its own
// address; any other error by its message, at the error object.
TEST(ErrorReports, TheCrashReportNamesClassMessageCodeAndAddress) {
  int where = 0;
  const EExternal fault("", 0xC0000005, &where);
  EXPECT_EQ(ErrorMessage(fault), "Access Violation");
  EXPECT_EQ(ErrorAddress(fault), &where);
  const std::string report = CrashReport(fault);
  EXPECT_EQ(report.find("Exception class: EExternal\n"), 0u) << report;
  EXPECT_NE(report.find("Ancestors: Exception, runtime_error, exception\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Message: Access Violation\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Exception code: C0000005 (Access Violation)\n"), std::string::npos) << report;
  EXPECT_NE(report.find(Format("Address: %p\n", static_cast<void*>(&where))), std::string::npos) << report;
  const EErrorReportsBase plain("Storage damaged");
  EXPECT_EQ(ErrorMessage(plain), "Storage damaged");
  EXPECT_EQ(ErrorAddress(plain), &plain);
  EXPECT_EQ(CrashReport(plain).find("Exception code"), std::string::npos);
}
