/*
 * Loads simcode models from library files in a temporary folder and checks the compiled program,
 * the error texts and the files written. The fixture writes a two-model library beside a deck
 * path; its Load helper clears the last program and result, calls LoadSimCodeModel and leaves both
 * for the test to inspect. The file parameter, compile path and output switch in the request
 * survive from one Load to the next, so a test sets them before loading. The path helpers are
 * tested at the end without the fixture.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SimCodeErrors.h"
#include "SimCodeLibrary.h"
#include "SimCodeReader.h"

namespace fs = std::filesystem;

namespace {

const char* kLibrary =
    "Lines outside models are ignored.\n"
    "#INV source\n"
    "INPUTS A;\n"
    "OUTPUTS Y;\n"
    "STATE Y = (~(A));\n"
    "DELAY Y = 5n;\n"
    "EXIT;\n"
    "# AND2 source\n"
    "INPUTS A, B;\n"
    "OUTPUTS Y;\n"
    "INTEGERS row, spare;\n"
    "TABLE row A B Y\n"
    "  0 X L\n"
    "  X 0 L\n"
    "  1 1 H ;\n"
    "DRIVE Y = (v0=0.0, v1=5.0, ttlh=1n, tthl=1n);\n"
    "DELAY Y = 10n;\n"
    "EXIT;\n";

// A run folder with a deck, a library and a settings folder.
class SimCodeLibraryTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a string literal.
    char pattern[] = "/tmp/simcodeXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "settings");
    Write("sim_code.txt", kLibrary);
    // The deck itself is not written. Its path supplies the folder in which sim_code.txt is found
    // and the base name that becomes deck.bin.
    request_.NetlistName = (dir_ / "deck.cir").string();
    request_.SettingsFolder = (dir_ / "settings").string();
    request_.InstanceName = "X1";
  }
  void TearDown() override {
    // Load frees the arrays of the program before it, so what is left to free here is the last one
    // loaded.
    FreeSimCodeArrays(program_);
    fs::remove_all(dir_);
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Frees the old arrays before the program is filled again, and starts from an empty result so
  // that error lines of an earlier call are not counted. Any vector a test wants to compare across
  // two calls must be copied first.
  bool Load(const std::string& func, int nIn, int nOut) {
    FreeSimCodeArrays(program_);
    result_ = TSimCodeLoadResult();
    request_.FuncName = func;
    request_.NIn = nIn;
    request_.NOut = nOut;
    return LoadSimCodeModel(request_, program_, result_);
  }
  // Returns a copy, which stays valid when the next Load frees the arrays.
  std::vector<int> Code() const { return std::vector<int>(program_.code, program_.code + program_.code_len); }
  fs::path dir_;
  TSimCodeLoadRequest request_;
  // The braces zero the structure, because the first Load passes it to FreeSimCodeArrays before
  // anything has filled it.
  TSimCodeProgram program_{};
  TSimCodeLoadResult result_;
};

}  // namespace

TEST_F(SimCodeLibraryTest, FindsTheModelByFuncInTheDefaultLibrary) {
  // The request has no file parameter here, so the model comes from sim_code.txt. The lower-case
  // name finding AND2 shows that the lookup ignores case.
  ASSERT_TRUE(Load("and2", 2, 1)) << (result_.ErrorLines.empty() ? "" : result_.ErrorLines[0]);
  EXPECT_EQ(program_.format, 1);
  EXPECT_EQ(program_.code_len, 29);
  EXPECT_EQ(program_.n_shorts, 15);
  EXPECT_EQ(program_.n_in, 2);
  // A declared variable nothing uses is listed.
  ASSERT_EQ(result_.ListingLines.size(), 1u);
  EXPECT_EQ(result_.ListingLines[0], "Unreferenced variable(s) in func: AND2\rsimcode file: sim_code.txt\r spare.");
}

TEST_F(SimCodeLibraryTest, LookupFailuresGiveTheirTexts) {
  struct TCase {
    const char* File;
    const char* Func;
    int NIn;
    const char* Text;
  };
  // Both rows are compiled models with one input and one output. C1 is asked for with two inputs
  // and fails on the pin count; C2 is asked for with matching pins, so its failure comes from the
  // data itself.
  Write("compiled.txt", "# C1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0\n# C2 V2 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
  const TCase cases[] = {
      {"missing.txt", "INV", 1, "\r***ERROR***\rSIMCODE: Unable to open the specified file\r"},
      {"sim_code.txt", "NOR9", 1, "\r***ERROR***\rSIMCODE: Unable to find the specified func\r"},
      {"compiled.txt", "C1", 2, "\r***ERROR***\rSIMCODE: Incorrect number of Input/output pin nodes\r"},
      {"compiled.txt", "C2", 1, "\r***ERROR***\rSIMCODE: Invalid binary simcode data\r"},
  };
  for (const TCase& tc : cases) {
    request_.FileParameter = tc.File;
    EXPECT_FALSE(Load(tc.Func, tc.NIn, 1)) << tc.Func;
    // The context error is the bare text. The error line is that same text followed by the
    // instance, the model and the file.
    EXPECT_EQ(result_.ContextError, tc.Text) << tc.Func;
    ASSERT_EQ(result_.ErrorLines.size(), 1u);
    EXPECT_EQ(result_.ErrorLines[0],
              std::string(tc.Text) + "for instance X1 (simcode " + tc.Func + " in " + tc.File + ")");
  }
}

TEST_F(SimCodeLibraryTest, PinCountsOfTheDeviceMustMatchTheModel) {
  // AND2 declares two inputs and one output, so a device with three inputs is refused.
  EXPECT_FALSE(Load("AND2", 3, 1));
  EXPECT_EQ(result_.Status, 69);
  ASSERT_EQ(result_.ErrorLines.size(), 1u);
  EXPECT_EQ(result_.ErrorLines[0],
            "INCORRECT NUMBER OF PINS in AND2 simcode\rstarting on line 7 in file: sim_code.txt\r");
}

TEST_F(SimCodeLibraryTest, CompileErrorsReportTheLibraryLine) {
  Write("bad.txt", "\n\n#BAD source\nINPUTS A; OUTPUTS Y;\nSTATE Y = ONE;\n");
  request_.FileParameter = "bad.txt";
  EXPECT_FALSE(Load("BAD", 1, 1));
  EXPECT_EQ(result_.Status, 70);
  EXPECT_EQ(program_.status, 70);
  EXPECT_EQ(result_.ContextError, "\r***ERROR***\rSIMCODE: The number of sim-codes does not match the func Size.\r");
  ASSERT_EQ(result_.ErrorLines.size(), 1u);
  EXPECT_EQ(result_.ErrorLines[0], "EXPECTED EXIT OR RETURN on line 5:\rSTATE Y = ONE;\nSTATE Y = ONE;^");
  EXPECT_EQ(result_.Message, "EXPECTED EXIT OR RETURN in BAD [line 5] ");
}

// MakeBinFile: every source model compiled into the netlist's ".bin" in the
// compile folder, itself a library of compiled models.
TEST_F(SimCodeLibraryTest, MakeBinFileWritesABlockPerModelThatReadsBack) {
  request_.CompilePath = "Sim\\";  // relative to the settings folder
  request_.CreateCompiledOutput = true;
  fs::create_directories(dir_ / "settings" / "Sim");
  const fs::path bin = dir_ / "settings" / "Sim" / "deck.bin";
  // An old file at the target path shows whether the run replaces it or appends to it; the word
  // must be gone afterwards.
  std::ofstream(bin) << "stale\n";
  // The function name makebinfile selects library mode instead of naming a model. Two inputs are
  // enough for both models, and INV keeps its own count of one in its block.
  ASSERT_TRUE(Load("makebinfile", 2, 1)) << (result_.ErrorLines.empty() ? "" : result_.ErrorLines[0]);
  EXPECT_EQ(result_.CompiledTextFile, bin.string());
  EXPECT_EQ(program_.code_len, 29);  // the instance keeps the last model
  const std::string text = Read(bin);
  // A find result of 0 from rfind with start 0 means that the text begins with this header, so
  // INV, the first model in the library, comes first in the output.
  ASSERT_EQ(text.rfind("\n\n# INV v1 1 1 ", 0), 0u) << text;
  // After the name and v1 come the two pin counts, 2 and 1. The 15 and 29 further on equal
  // n_shorts and code_len of the same model in the first test.
  EXPECT_NE(text.find("\n\n# AND2 v1 2 1 22 15 29 0 0 0 0 0 0 0 0 0 0\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("stale"), std::string::npos);
  // Splits the text into lines and limits each to 75 + 16 = 91 characters.
  for (const std::string& line : [&] {
         std::vector<std::string> lines;
         std::istringstream in(text);
         for (std::string l; std::getline(in, l);) lines.push_back(l);
         return lines;
       }())
    EXPECT_LE(line.size(), 75u + 16u);

  // Each block reads back to the program the source compiles to.
  for (const auto& [func, pins] : {std::pair<const char*, int>{"INV", 1}, {"AND2", 2}}) {
    request_.FileParameter = "sim_code.txt";
    // Output is switched off so that these loads compile without writing to the folder that holds
    // the file under test.
    request_.CreateCompiledOutput = false;
    ASSERT_TRUE(Load(func, pins, 1));
    // The source program is copied into vectors, since the next Load frees its arrays and fills
    // the same structure from the compiled file.
    const std::vector<int> code = Code();
    const std::vector<short> shorts(program_.shorts, program_.shorts + program_.n_shorts);
    const std::vector<double> reals(program_.reals, program_.reals + program_.n_reals);
    request_.FileParameter = bin.string();
    ASSERT_TRUE(Load(func, pins, 1)) << func << ": " << result_.ErrorLines.at(0);
    EXPECT_EQ(program_.format, 1);
    EXPECT_EQ(Code(), code) << func;
    EXPECT_EQ(std::vector<short>(program_.shorts, program_.shorts + program_.n_shorts), shorts) << func;
    // A fatal check, because the loop below indexes both arrays by the size of the first.
    ASSERT_EQ(program_.n_reals, static_cast<int>(reals.size()));
    // The values are compared as floats, so digits that the text form does not carry beyond float
    // precision make no difference.
    for (std::size_t k = 0; k < reals.size(); ++k)
      EXPECT_FLOAT_EQ(static_cast<float>(program_.reals[k]), static_cast<float>(reals[k])) << func << " real " << k;
  }
}

// Library mode compiles every model for the device's pins: a model that
// declares more pins than the device has stops it, and the reader's counters
// stay until a run resets them.
TEST_F(SimCodeLibraryTest, MakeBinFileNeedsTheDeclaredPins) {
  // The reader's counters outlive a load, so they are cleared first to make the error count of 1
  // below independent of earlier tests.
  ResetSimCodeState();
  // INV fits one input, but AND2 declares two, and the run stops there.
  EXPECT_FALSE(Load("MakeBinFile", 1, 1));
  EXPECT_EQ(result_.Status, 95);
  ASSERT_EQ(result_.ErrorLines.size(), 1u);
  EXPECT_EQ(result_.ErrorLines[0].rfind("Unknown String ID on line 10:", 0), 0u) << result_.ErrorLines[0];
  EXPECT_EQ(SimCodeReader().Errors, 1);
  EXPECT_GT(SimCodeReader().Line, 0);
  ResetSimCodeState();
  EXPECT_EQ(SimCodeReader().Errors, 0);
  EXPECT_EQ(SimCodeReader().Line, 0);
  // The position starts at -1, unlike the line and error counters, which start at 0.
  EXPECT_EQ(SimCodeReader().Position, -1);
  EXPECT_FALSE(SimCodeReader().Eof);
}

// The listing and the compiled text are written only when compiled output is
// on and a folder is set; the listing is named after the model only when that
// name cannot leave the folder.
TEST_F(SimCodeLibraryTest, OutputFilesFollowTheSettings) {
  fs::create_directories(dir_ / "settings" / "Sim");
  const fs::path listing = dir_ / "settings" / "Sim" / "INV simlist.txt";
  request_.CompilePath = "Sim";
  request_.CreateCompiledOutput = false;
  ASSERT_TRUE(Load("INV", 1, 1));
  EXPECT_FALSE(fs::exists(listing));
  // With output switched off, library mode still succeeds but leaves no deck.bin.
  ASSERT_TRUE(Load("makebinfile", 2, 1));
  EXPECT_FALSE(fs::exists(dir_ / "settings" / "Sim" / "deck.bin"));

  request_.CreateCompiledOutput = true;
  ASSERT_TRUE(Load("INV", 1, 1));
  const std::string text = Read(listing);
  // The listing repeats the source under its library line number and shows code words in
  // hexadecimal and decimal, as in 0x1000 and 4096.
  EXPECT_NE(text.find("5:\tSTATE Y = (~(A));"), std::string::npos) << text;
  EXPECT_NE(text.find("\t[0]:\t0x1000 -> 4096"), std::string::npos) << text;
  EXPECT_NE(text.find("\n\n# INV v1 1 1 "), std::string::npos) << text;  // the compiled text at its end

  // From the Sim folder, a listing named after ../INV would land in settings. The load must
  // succeed all the same, with no such file there.
  Write("odd.txt", "#../INV source\nINPUTS A; OUTPUTS Y; EXIT;\n");
  request_.FileParameter = "odd.txt";
  ASSERT_TRUE(Load("../INV", 1, 1));
  EXPECT_FALSE(fs::exists(dir_ / "settings" / "INV simlist.txt"));
}

// A relative folder is joined to the settings folder and loses its trailing backslash, an absolute
// one is taken as it is, and an empty one stays empty. The compiled text takes the deck's base
// name, so amp.cir gives amp.bin.
TEST(SimCodeCompileFolder, RelativeToTheSettingsFolder) {
  EXPECT_EQ(SimCodeCompileFolder("Sim\\", "/home/u/.config/app"), "/home/u/.config/app/Sim");
  EXPECT_EQ(SimCodeCompileFolder("/var/sim", "/home/u/.config/app"), "/var/sim");
  EXPECT_EQ(SimCodeCompileFolder("", "/home/u/.config/app"), "");
  EXPECT_EQ(SimCodeCompiledTextFile("/var/sim", "/decks/amp.cir"), "/var/sim/amp.bin");
}
