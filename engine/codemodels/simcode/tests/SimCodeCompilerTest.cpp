#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SimCodeCompiler.h"
#include "SimCodeErrors.h"

namespace {

// A compiled model text: the program and what the compiler reported.
struct TCompiled {
  TSimCodeProgram Program{};
  TSimCodeCompileReport Report;
  int Error = 0;
  TCompiled() = default;
  TCompiled(const TCompiled&) = delete;
  ~TCompiled() { FreeSimCodeArrays(Program); }
  std::vector<int> Code() const { return std::vector<int>(Program.code, Program.code + Program.code_len); }
};

void Compile(TCompiled& out, const std::string& text, int nIn, int nOut, bool library = false) {
  std::FILE* f = std::tmpfile();
  std::fputs(text.c_str(), f);
  std::rewind(f);
  out.Program.n_in = nIn;
  out.Program.n_out = nOut;
  out.Error =
      CompileSimCode(kSimCodeModeXSimCode, f, out.Program, library, 0, "lib.txt", "M", TSimCodeOutput{}, out.Report);
  std::fclose(f);
}

const char* kAnd2 =
    "INPUTS A, B;\n"
    "OUTPUTS Y;\n"
    "INTEGERS row;\n"
    "TABLE row A B Y\n"
    "  0 X L\n"
    "  X 0 L\n"
    "  1 1 H ;\n"
    "DRIVE Y = (v0=0.0, v1=5.0, ttlh=1n, tthl=1n);\n"
    "DELAY Y = 10n;\n"
    "EXIT;\n";

}  // namespace

TEST(SimCodeCompiler, And2CompilesToItsCountsAndWords) {
  TCompiled c;
  Compile(c, kAnd2, 2, 1);
  ASSERT_EQ(c.Error, 0) << SimCodeSourceLineReport(c.Error, c.Report);
  EXPECT_EQ(c.Program.n_shorts, 14);
  EXPECT_EQ(c.Program.n_reals, 22);
  EXPECT_EQ(c.Program.code_len, 29);
  for (int w : c.Code()) std::printf("%x ", w & 0xffff);
  std::printf("\n");
}
