// The Sim Model dialog through the whole road: halvard's edit-model and
// edit-library-model open it over a sheet's or a library's component in the
// schematic stand-in's text files, the script drives it, and the tests read
// the files back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "HostRunFixture.h"
#include "TestPng.h"

namespace fs = std::filesystem;

namespace {
// A script addresses a window by its class and a control in it as "class/name". The dialog over a
// library model has another class, so the tests for it build their own paths.
constexpr const char* kDialog = "TImplementationEditorDialog_Sch";

// One pin as the schematic text writes it. It ends with a line break, so that pins and other
// objects can simply be added one after the other.
std::string Pin(const char* designator, const char* name, int part) {
  return std::string("Pin\nDesignator=") + designator + "\nName=" + name + "\nOwnerPartId=" + std::to_string(part) +
         "\nLength=20\n";
}

// A body both parts share, the input on its left in part 1, the output on
// its right in part 2.
constexpr const char* kDualBodyAndPins =
    "Rectangle\nX=0\nY=0\nCornerX=2000000\nCornerY=-2000000\nOwnerPartId=0\n"
    "Pin\nDesignator=1\nName=IN\nOwnerPartId=1\nX=0\nY=-1000000\nLength=1000000\nOrientation=2\n"
    "Pin\nDesignator=2\nName=OUT\nOwnerPartId=2\nX=2000000\nY=-1000000\nLength=1000000\n";

// Each test starts with the same sheet, library and model file in a fresh folder. Run writes a
// script there and starts the host on it, and the test then reads the exit code, the output and
// trace, the files and the snaps.
class ImplementationEditorScript : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = FreshTestFolder("impl_editor_script");
    // Made first, because opening a file for writing does not create its folder.
    fs::create_directories(dir_ / "SIM");
    // R1 has one part with two pins, U1 two parts with one pin each. Both have a SIM
    // implementation without a model name, so the dialog opens on them with nothing chosen.
    Write("sheet.SchDoc", "Component\nLibReference=RES\nDesignator=R1\nPartCount=1\n" + Pin("1", "A", 1) +
                              Pin("2", "B", 1) + "Implementation\nModelName=\nModelType=SIM\nEndImplementation\n" +
                              "Component\nLibReference=DUAL\nDesignator=U1\nPartCount=2\n" + kDualBodyAndPins +
                              "Implementation\nModelName=\nModelType=SIM\nEndImplementation\n");
    // The model is named but no file for it is written, neither here nor in the SIM folder.
    Write("lib.SchLib", "Component\nLibReference=Q2N2222\nDesignator=Q?\nPartCount=1\n" + Pin("1", "C", 1) +
                            Pin("2", "B", 1) + Pin("3", "E", 1) +
                            "Implementation\nModelName=Q2N2222\nModelType=SIM\nEndImplementation\n");
    // A comment, the AMP block, and two lines after it that do not belong to it. The tests for
    // browsing and for the Model File tab rely on this layout.
    Write("SIM/amp.ckt", "* amplifier\n.SUBCKT AMP 1 2\nR1 1 2 1k\n.ENDS\n* after\n.MODEL OTHER D\n");
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }
  std::string Read(const std::string& name) { return ReadWholeFile(dir_ / name); }
  // The script replaces the one of the run before, but the configuration and run folders are kept,
  // so what the host stores in one run is there in the next run of the same test. Bare file names
  // in a script are found in dir_, beside the script, and snaps are written there.
  RunResult Run(const std::string& script) {
    std::ofstream(dir_ / "test.hscript") << script;
    return RunHost("XDG_CONFIG_HOME=" + (dir_ / "config").string() + " " KESTRA_WIZARD_DIR "/halvard", dir_ / "run",
                   "--script " + (dir_ / "test.hscript").string());
  }
  // TearDown removes the folder, so a picture worth looking at is copied to the working directory
  // first. A picture that was not made is passed over, and one from an earlier run is replaced.
  void Keep(const std::string& png) {
    if (fs::exists(dir_ / png)) fs::copy_file(dir_ / png, png, fs::copy_options::overwrite_existing);
  }
  // Puts a backslash before each quote so that a message can stand inside a quoted script
  // argument: name "gain" becomes name \"gain\". Other characters are left as they are.
  static std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '"' ? std::string("\\\"") : std::string(1, c);
    return out;
  }
  // In("Button_OK") gives "TImplementationEditorDialog_Sch/Button_OK".
  static std::string In(const std::string& target) { return std::string(kDialog) + "/" + target; }
  // A script with DLG standing for the dialog's window.
  static std::string Dialog(std::string script) {
    // The search goes on behind the inserted name. Every "DLG" is replaced, in typed text and
    // paths too, so a script passed here must not use these letters for anything else.
    for (size_t at = 0; (at = script.find("DLG", at)) != std::string::npos; at += std::strlen(kDialog))
      script.replace(at, 3, kDialog);
    return script;
  }
  // A component's screen rectangle (left, top, right, bottom) in a snap's list; zeros when absent.
  std::array<int, 4> SnapRect(const std::string& png, const std::string& name) {
    // A line is taken by its whole first word, as the name is compared together with the space
    // after it. Name and class are then read as words, and the rectangle as four numbers with a
    // comma read between each two.
    std::istringstream lines(ReadWholeFile(dir_ / (png + ".txt")));
    for (std::string line; std::getline(lines, line);)
      if (line.rfind(name + " ", 0) == 0) {
        std::array<int, 4> r{};
        std::string n, cls;
        char comma = 0;
        std::istringstream(line) >> n >> cls >> r[0] >> comma >> r[1] >> comma >> r[2] >> comma >> r[3];
        return r;
      }
    return {};
  }
  // The pixels of a screen rectangle in a snap, row by row; the window's own
  // rectangle, the first line of the list, places the image on the screen.
  std::vector<uint32_t> SnapPixels(const std::string& png, const std::array<int, 4>& rect) {
    const TTestPng image = ReadTestPng((dir_ / png).string());
    std::string first;
    // The list's first line is the window, and its name is all up to the first space. Its left and
    // top are what turns screen coordinates into positions in the picture.
    std::getline(std::istringstream(ReadWholeFile(dir_ / (png + ".txt"))) >> std::ws, first);
    const auto window = SnapRect(png, first.substr(0, first.find(' ')));
    std::vector<uint32_t> pixels;
    // Right and bottom are not part of the rectangle, so the result has width times height
    // entries.
    for (int y = rect[1]; y < rect[3]; ++y)
      for (int x = rect[0]; x < rect[2]; ++x) {
        const int ix = x - window[0], iy = y - window[1];
        // A place outside the picture still gives an entry, which keeps the row length right. Its
        // value has the top byte set and so differs from the white 0xFFFFFF that the tests compare
        // with.
        pixels.push_back(ix >= 0 && iy >= 0 && ix < image.width && iy < image.height ? image.At(ix, iy) : 0xFF000000u);
      }
    return pixels;
  }
  fs::path dir_;
};
}  // namespace

TEST_F(ImplementationEditorScript, GenericEditorWritesTheTemplatePrefixAndParameters) {
  // The cancelled run comes first on the same sheet, so the OK run below starts from an untouched
  // file.
  const std::string before = Read("sheet.SchDoc");
  // Cancel leaves the file as it was, byte for byte.
  RunResult cancelled = Run("edit-model sheet.SchDoc R1\nclick " + In("Editor_Netlist") + "\ntype X\nclick " +
                            In("Button_Cancel") + "\n");
  ASSERT_EQ(cancelled.code, 0) << cancelled.out << cancelled.trace;
  EXPECT_NE(cancelled.out.find("edit-model Cancel"), std::string::npos);
  EXPECT_EQ(Read("sheet.SchDoc"), before);

  // The path ends with a slash, so that the names of controls inside the frame can be added to it.
  const std::string frame = In("GeneralImplEditorFrame/");
  // The script fills in the netlist and the prefix, adds one parameter and then looks at the
  // preview. In "cell" the row comes before the column: 0 0 is the first row's name and 0 1 its
  // value.
  RunResult r =
      Run("edit-model sheet.SchDoc R1\n"
          "expect " +
          std::string(kDialog) +
          ".Caption \" Sim Model - General / Generic Editor\"\n"
          "snap " +
          kDialog +
          " dlg.png\n"
          "click " +
          In("Editor_Netlist") +
          "\ntype @DESIGNATOR %1 %2 @VALUE\n"
          "select " +
          In("ComboBox_SpicePrefix") +
          " R\n"
          "select " +
          In("TabControl_Main") +
          " Parameters\n"
          "click " +
          frame +
          "AddParameterButton\n"
          "cell " +
          frame +
          "ParametersTreeList 0 0 VALUE\n"
          "cell " +
          frame +
          "ParametersTreeList 0 1 1k\n"
          "snap " +
          kDialog +
          " parameters.png\n"
          "select " +
          In("TabSet_CommonInfo") +
          " \"Netlist Preview\"\n"
          "snap " +
          kDialog +
          " preview.png\n"
          "click " +
          In("Button_OK") + "\n");
  // Everything below reads files the run has to have written, so a failed script ends the test
  // here, with the host's output and trace as the message.
  ASSERT_EQ(r.code, 0) << r.out << r.trace;
  Keep("dlg.png");
  Keep("parameters.png");
  Keep("preview.png");
  const std::string sheet = Read("sheet.SchDoc");
  // The sheet had no port map to begin with: (1:1),(2:2) is what the dialog fills in for two pins,
  // each to the model pin of the same number.
  for (const char* stored :
       {"Name=Netlist\nReadOnlyState=0\nText=@DESIGNATOR %1 %2 @VALUE\n",
        "Name=Spice Prefix\nReadOnlyState=0\nText=R\n", "Name=Kind\nReadOnlyState=0\nText=General\n",
        "Name=SubKind\nReadOnlyState=0\nText=Generic Editor\n", "Name=VALUE\nReadOnlyState=0\nText=1k\n",
        "PortMap=(1:1),(2:2)\n"})
    EXPECT_NE(sheet.find(stored), std::string::npos) << stored << sheet;
  // Names are searched with a line break before and a space after them, so only a whole name at
  // the start of a line counts.
  const std::string dlg = ReadWholeFile(dir_ / "dlg.png.txt");
  for (const char* name :
       {"TabControl_Main", "TabSheet_General", "TabSheet_Parameters", "TabSheet_PortMap",
        "TabSheet_CharacteristicCircuits", "ComboBox_Kind", "ListBox_SubKinds", "TabSet_CommonInfo", "Editor_Netlist"})
    EXPECT_NE(dlg.find("\n" + std::string(name) + " "), std::string::npos) << name;
  const std::string parameters = ReadWholeFile(dir_ / "parameters.png.txt");
  for (const char* name : {"ParametersTreeList", "AddParameterButton", "DeleteParameterButton"})
    EXPECT_NE(parameters.find("\n" + std::string(name) + " "), std::string::npos) << name;
  const std::string preview = ReadWholeFile(dir_ / "preview.png.txt");
  // The template with all its parts filled in: @DESIGNATOR gives R1, %1 and %2 the pins in angle
  // brackets, and @VALUE the 1k typed into the parameter list.
  EXPECT_NE(preview.find("\"R1 <1> <2> 1k\""), std::string::npos) << preview;
}

// The part picture sits inside its panel and draws the part the page shows:
// its pixels change with ">>" and come back with "<<". Excluding part 2 puts
// its pin into part 1's grid, where it is left unconnected.
TEST_F(ImplementationEditorScript, PartsStepExcludeAndUnconnectedPins) {
  // The first snap shows part 1, the second part 2, and the third part 1 again after part 2 was
  // excluded. The order matters, as the pictures are compared below. The last cell step sets the
  // second row of the pin grid, a row that is part 2's pin.
  RunResult r = Run(Dialog(R"(edit-model sheet.SchDoc U1
click DLG/Editor_Netlist
type @DESIGNATOR %1 %2
select DLG/TabControl_Main "Port Map"
expect DLG/Label_PartID.Caption Part 1/2
expect DLG/Button_PreviousPart.Enabled False
snap DLG part1.png
click DLG/Button_NextPart
expect DLG/Label_PartID.Caption Part 2/2
expect DLG/Button_NextPart.Enabled False
snap DLG part2.png
click DLG/CheckBox_ExcludePart
click DLG/Button_PreviousPart
snap DLG portmap.png
cell DLG/TreeList_PinMapping 1 1 "Not Connected"
click DLG/Button_OK
)"));
  ASSERT_EQ(r.code, 0) << r.out << r.trace;
  Keep("part2.png");
  Keep("portmap.png");
  const auto panel = SnapRect("part1.png", "Panel_PartImage"), view = SnapRect("part1.png", "ComponentPainter");
  // SnapRect gives zeros for a missing component, which would make the comparisons below
  // meaningless.
  ASSERT_GT(view[2], view[0]) << "no part picture";
  // Inside the panel's lowered edge, which stays visible on all four sides.
  EXPECT_TRUE(view[0] > panel[0] && view[1] > panel[1] && view[2] < panel[2] && view[3] < panel[3])
      << view[0] << "," << view[1] << "," << view[2] << "," << view[3];
  // All three are cut out with the rectangle from the first snap, so equal pixels also mean that
  // the picture has not moved.
  const auto part1 = SnapPixels("part1.png", view), part2 = SnapPixels("part2.png", view),
             back = SnapPixels("portmap.png", view);
  EXPECT_NE(part1, part2);
  // Excluding part 2 changes the pin grid but not the drawing of part 1.
  EXPECT_EQ(part1, back);
  // The symbol fits: its outermost rows and columns are the picture's white.
  const int w = view[2] - view[0], h = view[3] - view[1];
  for (const auto* picture : {&part1, &part2}) {
    for (int i = 0; i < w * h; ++i) {
      // The pixels lie row by row, so i % w is the column and i / w the row: with a width of 100,
      // entry 250 is column 50 of row 2.
      const bool edge = i % w == 0 || i % w == w - 1 || i / w == 0 || i / w == h - 1;
      if (edge) {
        // An ASSERT, so that a drawing that touches the edge reports its first pixel and not a
        // whole row of them.
        ASSERT_EQ((*picture)[size_t(i)], 0xFFFFFFu) << "drawn on the edge at " << i % w << "," << i / w;
      }
    }
  }
  // The picture turned its own copy of the component: the sheet keeps the
  // part the component had, and what OK wrote is only the model.
  const std::string sheet = Read("sheet.SchDoc");
  EXPECT_EQ(sheet.find("CurrentPartId"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("Name=Excluded Parts\nReadOnlyState=0\nText=2\n"), std::string::npos) << sheet;
  // Pin 2 is written as NC because of the cell set in the script; pin 1 keeps the mapping it was
  // given by default.
  EXPECT_NE(sheet.find("PortMap=(1:1),(2:NC)\n"), std::string::npos) << sheet;
}

TEST_F(ImplementationEditorScript, OKChecksKeepTheDialogOpen) {
  // @MODEL in the netlist is what makes the general editor ask for a model, so the checks of name
  // and location apply only after this.
  const std::string needsModel = "click " + In("Editor_Netlist") + "\ntype @DESIGNATOR %1 %2 @MODEL\n";
  // The steps that bring the dialog into a state OK refuses, and the message it must then show.
  // The messages tell what is wrong: a bad name with a good file points to the spelling, a good
  // name with a missing file to the location, and a bad name with no location given to both. R1
  // has two pins, so %3 asks for one too many. Gain and gain are one name, as case is ignored, and
  // the message quotes the later one.
  struct Case {
    std::string steps, box;
  } cases[] = {
      {needsModel + "click " + In("RadioButton_InFile") + "\n", "You must specify a filename."},
      {needsModel + "click " + In("RadioButton_FullPath") + "\nclick " + In("Edit_FullPath") + "\ntype amp.ckt\n",
       "You must specify a full path."},
      {needsModel + "click " + In("Edit_ModelName") + "\ntype NONE\n",
       "Model not found! Please check that the Model Name and Location are correct."},
      {needsModel + "click " + In("Edit_ModelName") + "\ntype NONE\nclick " + In("RadioButton_FullPath") + "\nclick " +
           In("Edit_FullPath") + "\ntype " + (dir_ / "SIM/amp.ckt").string() + "\n",
       "Model not found! Please check the spelling of the Model Name."},
      {needsModel + "click " + In("Edit_ModelName") + "\ntype AMP\nclick " + In("RadioButton_FullPath") + "\nclick " +
           In("Edit_FullPath") + "\ntype " + (dir_ / "SIM/gone.ckt").string() + "\n",
       "Model not found! Please check that the Model Location is correct."},
      {needsModel + "click " + In("Edit_ModelName") + "\ntype AMP\nclick " + In("RadioButton_InFile") + "\nclick " +
           In("Edit_Filename") + "\ntype gone.ckt\n",
       "Model not found! Please check that the Model Location is correct."},
      {"click " + In("Editor_Netlist") + "\ntype @DESIGNATOR %1 %2 %3\n",
       "The part contains less pins than this type of model requires. Press OK to continue."},
      {"select " + In("TabControl_Main") + " Parameters\nclick " + In("GeneralImplEditorFrame/AddParameterButton") +
           "\nclick " + In("GeneralImplEditorFrame/AddParameterButton") + "\ncell " +
           In("GeneralImplEditorFrame/ParametersTreeList") + " 0 0 Gain\ncell " +
           In("GeneralImplEditorFrame/ParametersTreeList") + " 1 0 gain\n",
       "Parameter name \"gain\" has been defined more than once."},
  };
  const std::string before = Read("sheet.SchDoc");
  for (auto& c : cases) {
    // After the message the dialog must still be there. Cancel then ends it, so that the host can
    // finish its script.
    RunResult r = Run("edit-model sheet.SchDoc R1\n" + c.steps + "click " + In("Button_OK") + "\nexpect-box error \"" +
                      Escaped(c.box) + "\"\nexpect " + std::string(kDialog) + ".Visible True\nclick " +
                      In("Button_Cancel") + "\n");
    // An EXPECT, so one failing message does not keep the others from being tried.
    EXPECT_EQ(r.code, 0) << c.box << "\n" << r.out << r.trace;
    EXPECT_EQ(Read("sheet.SchDoc"), before) << c.box;
  }
}

TEST_F(ImplementationEditorScript, CreateFillsTheWizardsModel) {
  // The script types nothing and R1's model has no name, so the name, description and path can
  // only come from the model the wizard returns. The full path choice has to be switched on along
  // with them.
  RunResult r =
      Run("edit-model sheet.SchDoc R1\n"
          "click " +
          In("Button_CreateModel") +
          "\n"
          "expect " +
          In("Edit_ModelName") +
          ".Text Q1\n"
          "expect " +
          In("Edit_Description") +
          ".Text npn\n"
          "expect " +
          In("Edit_FullPath") +
          ".Text /m/q1.mdl\n"
          "expect " +
          In("RadioButton_FullPath") +
          ".Checked True\n"
          "click " +
          In("Button_Cancel") + "\n");
  EXPECT_EQ(r.code, 0) << r.out << r.trace;
}

TEST_F(ImplementationEditorScript, LibraryModelTakesTheLibrarysModelFolder) {
  // A library model opens a dialog of another class, so In and the DLG shorthand do not fit here.
  const std::string dialog = "TImplementationEditorDialog_Model";
  // The location cannot be chosen for a library model: the controls for it must be disabled.
  RunResult r =
      Run("edit-library-model lib.SchLib Q2N2222 Q2N2222\n"
          "click " +
          dialog +
          "/Editor_Netlist\ntype @DESIGNATOR %1 %2 %3 @MODEL @MODELLOCATION\n"
          "expect " +
          dialog +
          "/RadioButton_Any.Enabled False\n"
          "expect " +
          dialog +
          "/Edit_FullPath.Enabled False\n"
          "select " +
          dialog +
          "/TabSet_CommonInfo \"Netlist Preview\"\n"
          "snap " +
          dialog +
          " library.png\n"
          "click " +
          dialog + "/Button_Cancel\n");
  ASSERT_EQ(r.code, 0) << r.out << r.trace;
  Keep("library.png");
  const std::string snap = ReadWholeFile(dir_ / "library.png.txt");
  // @MODELLOCATION becomes a path made from the SIM folder beside the library and the model's
  // name. No such file exists in this test, so the path is shown without the file being there.
  EXPECT_NE(snap.find((dir_ / "SIM/Q2N2222.mdl").string()), std::string::npos) << snap;
}

// A library model's preview writes each model pin as the schematic pin the
// port map names, in angle brackets, as the same component on a sheet does.
TEST_F(ImplementationEditorScript, LibraryModelPreviewWritesThePortMapPins) {
  const std::string dialog = "TImplementationEditorDialog_Model";
  // The designator appears as the library has it, "Q?", since the component is not placed on a
  // sheet.
  RunResult r =
      Run("edit-library-model lib.SchLib Q2N2222 Q2N2222\n"
          "click " +
          dialog +
          "/Editor_Netlist\ntype @DESIGNATOR %1 %2 %3 @MODEL\n"
          "select " +
          dialog +
          "/TabSet_CommonInfo \"Netlist Preview\"\n"
          "expect " +
          dialog +
          "/Editor_Preview.Text \"Q? <1> <2> <3> Q2N2222\"\n"
          "snap " +
          dialog +
          " library-preview.png\n"
          "click " +
          dialog + "/Button_Cancel\n");
  ASSERT_EQ(r.code, 0) << r.out << r.trace;
  const std::string snap = ReadWholeFile(dir_ / "library-preview.png.txt");
  // All three pins must be mapped. The note about net names is expected in the list as well,
  // because a library has no nets.
  EXPECT_EQ(snap.find("Could not map Pin"), std::string::npos) << snap;
  EXPECT_NE(snap.find("[Net names not available in library editor]"), std::string::npos) << snap;
}

// A piecewise-linear source names no model of its own kind: OK checks a
// location it can verify (a bare file name in the focused project's folder)
// and otherwise wants time-value pairs in the preview. Passing, the frame's
// own checks follow (here: too few pairs).
TEST_F(ImplementationEditorScript, PiecewiseLinearSourceChecksItsLocationOrItsPairs) {
  // The project lists the sheet, which is what gives a bare file name a folder to be looked up in.
  Write("pairs.PrjPcb", "[Document1]\nDocumentPath=sheet.SchDoc\n");
  Write("here.pwl", "0 0 1 1\n");
  const std::string noPairs = "Time-Value pairs not found! Please ensure that you define some Time-Value pairs.",
                    location = "Model not found! Please check that the Model Location is correct.",
                    segments = "There must be at least two linear segments.",
                    unverified =
                        "Unable to verify model location as this schematic document is not stored in a "
                        "Project file. Please check model location is correct prior to running a simulation.";
  // An empty project means none is opened, and an empty edit that the chosen location has nothing
  // to type. "earlier" is a message that must come before the box OK ends with. Compare the two
  // cases with here.pwl: without the project the location cannot be verified, which is said and
  // then passed over; with it the file is found and nothing is said. Both then go on to the
  // frame's own check.
  struct TCase {
    std::string project, radio, edit, text, box, earlier;
  } cases[] = {
      {"", "RadioButton_Any", "", "", noPairs, ""},
      {"", "RadioButton_InFile", "Edit_Filename", "here.pwl", segments, unverified},
      {"", "RadioButton_FullPath", "Edit_FullPath", (dir_ / "missing.pwl").string(), location, ""},
      {"pairs.PrjPcb", "RadioButton_InFile", "Edit_Filename", "missing.pwl", location, ""},
      {"pairs.PrjPcb", "RadioButton_InFile", "Edit_Filename", "here.pwl", segments, ""},
  };
  const std::string before = Read("sheet.SchDoc");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.project + " " + c.radio + " " + c.text);
    std::string script = c.project.empty() ? "" : "open PrjPcb " + (dir_ / c.project).string() + "\n";
    // The kind is chosen before the subkind, since the list of subkinds belongs to the kind. The
    // model name is typed in every case, so a missing name is never the reason for the refusal.
    script += "edit-model sheet.SchDoc R1\nselect " + In("ComboBox_Kind") + " \"Voltage Source\"\nselect " +
              In("ListBox_SubKinds") + " \"Piecewise Linear\"\nclick " + In("Edit_ModelName") +
              "\ntype PULSES\nclick " + In(c.radio) + "\n";
    if (!c.edit.empty()) script += "click " + In(c.edit) + "\ntype " + c.text + "\n";
    script += "click " + In("Button_OK") + "\nexpect-box error \"" + Escaped(c.box) + "\"\nexpect " + kDialog +
              ".Visible True\nclick " + In("Button_Cancel") + "\n";
    RunResult r = Run(script);
    EXPECT_EQ(r.code, 0) << r.out << r.trace;
    if (!c.earlier.empty()) {
      // The script checks only the last box by its text, so the earlier message is looked for in
      // the host's trace.
      EXPECT_NE(r.trace.find(c.earlier), std::string::npos) << r.trace;
    }
    EXPECT_EQ(Read("sheet.SchDoc"), before);
  }
}

TEST_F(ImplementationEditorScript, ModelFileTabShowsTheDefinitionAndTheLibraryHasNoNetNames) {
  const std::string model = In("Editor_Model"), tabs = In("TabSet_CommonInfo");
  // One full session as script text: it sets the netlist, the location and the name, opens the
  // Model File tab, runs the expectations passed in, takes a snap and cancels. Each session writes
  // the same modelfile.png, so the last one to run is the one whose picture remains.
  auto session = [&](const std::string& name, const std::string& expected) {
    return "edit-model sheet.SchDoc R1\n"
           "click " +
           In("Editor_Netlist") +
           "\ntype @DESIGNATOR %1 %2 @MODEL\n"
           "click " +
           In("RadioButton_FullPath") + "\nclick " + In("Edit_FullPath") + "\ntype " + (dir_ / "SIM/amp.ckt").string() +
           "\nclick " + In("Edit_ModelName") + "\ntype " + name +
           "\n"
           "select " +
           tabs + " \"Model File\"\n" + expected + "snap " + kDialog + " modelfile.png\nclick " + In("Button_Cancel") +
           "\n";
  };
  // Four sessions run one after the other in a single script: a netlist that needs no model, a
  // name the file does not hold, the name it does hold, and a component opened from the library.
  // AMP comes after MISSING so that the snap checked below is AMP's.
  RunResult r =
      Run("edit-model sheet.SchDoc R1\n"
          "select " +
          tabs +
          " \"Model File\"\n"
          "expect " +
          model +
          ".Text [No Model Required]\n"
          "click " +
          In("Button_Cancel") + "\n" + session("MISSING", "expect " + model + ".Text [Error - Model Not Found]\n") +
          session("AMP", "") +
          "edit-model lib.SchLib Q2N2222\n"
          "select " +
          tabs +
          " \"Netlist Preview\"\n"
          "expect " +
          In("Editor_PreviewErrors") +
          ".Text [Net names not available in library editor]\n"
          "click " +
          In("Button_Cancel") + "\n");
  ASSERT_EQ(r.code, 0) << r.out << r.trace;
  Keep("modelfile.png");
  const std::string snap = ReadWholeFile(dir_ / "modelfile.png.txt");
  EXPECT_NE(snap.find(".SUBCKT AMP 1 2"), std::string::npos) << snap;
  // The comment above AMP and its block to ".ENDS" in the default colour,
  // the two lines after it in silver: rows with fully black text lie above
  // rows whose darkest text is silver. The left half of the viewer holds the
  // text and no scroll bar.
  auto editor = SnapRect("modelfile.png", "Editor_Model");
  // Three pixels are cut off for the viewer's edge, and the right half is left out.
  editor = {editor[0] + 3, editor[1] + 3, (editor[0] + editor[2]) / 2, editor[3] - 3};
  const auto pixels = SnapPixels("modelfile.png", editor);
  const int w = editor[2] - editor[0];
  int lastBlack = -1, firstSilver = -1, silverRows = 0;
  // Each row is judged by its darkest pixel. Black, silver and white are greys, so the lowest byte
  // alone is enough: 0x00 for black text, 0xC0 for silver text and 0xFF for an empty row.
  for (int y = 0; y * w < int(pixels.size()); ++y) {
    uint32_t darkest = 0xFF;
    for (int x = 0; x < w; ++x) darkest = std::min(darkest, pixels[size_t(y * w + x)] & 0xFF);
    if (darkest == 0) lastBlack = y;
    if (darkest == 0xC0) {
      // Keeps the first silver row, while lastBlack above keeps the last black one, so one
      // comparison at the end covers all rows.
      if (firstSilver < 0) firstSilver = y;
      ++silverRows;
    }
  }
  EXPECT_GE(lastBlack, 0);
  // With no silver row firstSilver stays at -1; this check then names the reason before the
  // comparison below fails too.
  EXPECT_GT(silverRows, 0);
  EXPECT_LT(lastBlack, firstSilver);
}

TEST_F(ImplementationEditorScript, BrowseTakesTheChosenModelAndItsDescription) {
  // The answer has to stand before the step that opens the browser. It gives a name and a path
  // only: the description "amplifier" matches the comment line at the top of amp.ckt.
  RunResult r = Run("answer Dialog:ModelBrowser Result=True|Name=AMP|Path=" + (dir_ / "SIM/amp.ckt").string() +
                    "\n"
                    "edit-model sheet.SchDoc R1\n"
                    "click " +
                    In("Button_BrowseModel") +
                    "\n"
                    "expect " +
                    In("Edit_ModelName") +
                    ".Text AMP\n"
                    "expect " +
                    In("Edit_Description") +
                    ".Text amplifier\n"
                    "click " +
                    In("Button_Cancel") + "\n");
  EXPECT_EQ(r.code, 0) << r.out << r.trace;
}

// The compatibility note appears only with a SIMetrix installation, naming
// the dialects the preview and the model's definition may not suit.
TEST_F(ImplementationEditorScript, CompatibilityNoteNeedsASIMetrixInstallation) {
  // The installation is two small files and a registry value that names the first of them as the
  // program for opening a component.
  fs::create_directories(dir_ / "sx/bin");
  for (const char* program : {"SIMetrix.exe", "sxCommand.exe"}) std::ofstream(dir_ / "sx/bin" / program) << "x";
  // The script line has quotes within quotes: the stored command is the program's path in quotes
  // followed by "%1" in quotes, and each inner quote is written with a backslash.
  const std::string installed = R"(regvalue HKLM Software\Classes\SIMetrixComponent\shell\Open\command\ "" "\")" +
                                (dir_ / "sx/bin/SIMetrix.exe").string() + R"(\" \"%1\"")" + "\n";
  // Whether the registry value is set first, the netlist to type, and the note expected, empty for
  // none. A netlist of two lines is typed with an Enter key between them, so the text holds
  // further script steps.
  struct Case {
    bool install;
    std::string lines, note;
  } cases[] = {
      // First: the host keeps its registry in the run folder, from run to run.
      {false, "J1 1 2 3 @MODEL", ""},
      {true, "J1 1 2 3 @MODEL", "This model may be incompatible with SIMPLIS"},
      {true, "e1 1 0 2 0 1 @MODEL\nkey Enter\ntype u1 1 2 x",
       "This model may be incompatible with SIMetrix and SIMPLIS"},
      {true, ".model @MODEL ADC_SCHMITT\nkey Enter\ntype W1 1 2 V3 W",
       "This model may be incompatible with Veldmark, SIMetrix, and SIMPLIS"},
  };
  for (auto& c : cases) {
    // Without a note only the label's visibility is checked, as its caption does not matter then.
    const std::string expected = c.note.empty() ? "expect DLG/Label_Incompatibilities.Visible False\n"
                                                : "expect DLG/Label_Incompatibilities.Visible True\n"
                                                  "expect DLG/Label_Incompatibilities.Caption " +
                                                      c.note + "\n";
    // The registry line goes before the dialog is opened. It is added outside Dialog, so its text
    // is not searched for DLG.
    RunResult r = Run((c.install ? installed : "") + Dialog("edit-model sheet.SchDoc R1\n"
                                                            "click DLG/Editor_Netlist\ntype " +
                                                            c.lines +
                                                            "\n"
                                                            "click DLG/Edit_ModelName\ntype a\n" +
                                                            expected + "snap DLG note.png\nclick DLG/Button_Cancel\n"));
    EXPECT_EQ(r.code, 0) << c.note << "\n" << r.out << r.trace;
    // A hidden note has no place on the page to check.
    if (c.note.empty()) continue;
    // The note stands on its page, clear of the list and the "Found In" line above it.
    const auto note = SnapRect("note.png", "Label_Incompatibilities"), page = SnapRect("note.png", "TabSheet_General");
    EXPECT_TRUE(note[0] >= page[0] && note[1] >= page[1] && note[2] <= page[2] && note[3] <= page[3]) << c.note;
    // The bottom of each control above must not lie below the top of the note.
    for (const char* above : {"ListBox_SubKinds", "Label_FoundIn"})
      EXPECT_LE(SnapRect("note.png", above)[3], note[1]) << above;
    Keep("note.png");
  }
}

// "&Choose..." asks the host's browser for a SIM document; its path becomes
// the full path, and Cancel there leaves the edit as it was.
TEST_F(ImplementationEditorScript, ChooseTakesTheBrowsersPath) {
  const std::string path = (dir_ / "SIM/amp.ckt").string();
  // Shared by both runs. It ends with the click that opens the browser, so each run puts its own
  // answer in front and its own expectations behind.
  const std::string steps = Dialog(
      "edit-model sheet.SchDoc R1\n"
      "click DLG/Editor_Netlist\ntype @DESIGNATOR %1 %2 @MODEL\n"
      "click DLG/Edit_ModelName\ntype AMP\n"
      "click DLG/RadioButton_FullPath\n"
      "click DLG/Button_Choose\n");
  RunResult r = Run("answer Client:RunCommonDialog Result=True|Path=" + path + "\n" + steps +
                    Dialog("expect DLG/Edit_FullPath.Text " + path + "\nclick DLG/Button_Cancel\n"));
  ASSERT_EQ(r.code, 0) << r.out << r.trace;
  // The trace shows what the host was asked: the browser dialog with its caption, and SIM as the
  // kind of document to offer.
  EXPECT_NE(r.trace.find("process Client:RunCommonDialog \"Dialog=DDBBrowser|Caption=Choose Model "
                         "Location|DocumentKind1=SIM\""),
            std::string::npos)
      << r.trace;
  // The edit was empty before the click, so unchanged means still empty.
  RunResult cancelled = Run("answer Client:RunCommonDialog Result=False\n" + steps +
                            Dialog("expect DLG/Edit_FullPath.Text \nclick DLG/Button_Cancel\n"));
  EXPECT_EQ(cancelled.code, 0) << cancelled.out << cancelled.trace;
}

// A kind whose frame needs a model refuses OK without a model name, whether
// a model file was read for an earlier name or none was ever looked for;
// the cleared name drops the file, so "Found In" and the Model File tab no
// longer show it. Nothing is written.
TEST_F(ImplementationEditorScript, AModelKindWithoutItsModelIsRefused) {
  Write("SIM/d1.mdl", ".MODEL D1N4148 D(IS=2.52n)\n");
  // This sheet has a diode whose implementation already links to d1.mdl, so the dialog finds the
  // model when it opens, before the script does anything.
  Write("diode.SchDoc", "Component\nLibReference=DIODE\nDesignator=D1\nPartCount=1\n" + Pin("1", "A", 1) +
                            Pin("2", "K", 1) + "Implementation\nModelName=D1N4148\nModelType=SIM\n" +
                            "DatafileLink0Entity=D1N4148\nDatafileLink0Location=" + (dir_ / "SIM/d1.mdl").string() +
                            "\nDatafileLink0Kind=MDL\nParameter\nName=Kind\nText=General\n"
                            "Parameter\nName=SubKind\nText=Diode\nEndImplementation\n");
  // End and then Shift+Home select the whole text, whatever place the click put the cursor in, and
  // Delete empties the edit.
  const std::string clearName = "click " + In("Edit_ModelName") + "\nkey End\nkey Shift+Home\nkey Delete\n";
  // The first case never had a model name. In the second the file was already read, so the
  // location line must become empty and the Model File tab must show its error before OK is tried.
  const struct {
    const char* what;
    std::string document, designator, steps;
  } cases[] = {
      {"a resistor switched to Diode", "sheet.SchDoc", "R1",
       "select " + In("ComboBox_Kind") + " General\nselect " + In("ListBox_SubKinds") + " Diode\n"},
      {"a diode's model name cleared", "diode.SchDoc", "D1",
       clearName + "expect " + In("Label_ModelLocationPath") + ".Caption \n" + "select " + In("TabSet_CommonInfo") +
           " \"Model File\"\nexpect " + In("Editor_Model") + ".Text \"[Error - Model Not Found]\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = Read(c.document);
    // The General page must be the active one after the refusal, as that is where the model name
    // is entered.
    RunResult r = Run("edit-model " + c.document + " " + c.designator + "\n" + c.steps + "click " + In("Button_OK") +
                      "\nexpect-box error \"You must specify a model for this editor kind/subkind.\"\nexpect " +
                      std::string(kDialog) + ".Visible True\nexpect " + In("TabControl_Main") +
                      ".ActivePage TabSheet_General\nclick " + In("Button_Cancel") + "\n");
    EXPECT_EQ(r.code, 0) << r.err << r.trace;
    EXPECT_EQ(Read(c.document), before);
  }
}

// The dialog opens at the size it was left at, from its class's section of
// the forms key, and a drag of its corner stops at the designed size, where
// OK and Cancel stay in view.
TEST_F(ImplementationEditorScript, TheDialogKeepsItsSizeAndStopsAtItsLeastSize) {
  // The start of a script step that checks a stored number; the name and the expected value are
  // added behind it.
  const std::string d = kDialog, key = "expect-reg HKCU Software\\Corvane2004\\Brevant\\Forms\\" + d + " ";
  // The dialog starts at 661 by 552, and the drag adds 100 and 80, so 761 and 632 are stored. The
  // check comes after Cancel, so the size is kept even when the edit is thrown away.
  RunResult first =
      Run("edit-model sheet.SchDoc R1\nexpect " + d + ".Width 661\nexpect " + d + ".Height 552\nresize " + d +
          " 100 80\nclick " + In("Button_Cancel") + "\n" + key + "Width 761\n" + key + "Height 632\n");
  ASSERT_EQ(first.code, 0) << first.err << first.trace;
  // This run reads what the first one stored, as both use the same run folder. The drag would
  // leave 61 by 32, but the dialog stops at 661 by 552, and this width is stored in turn.
  RunResult again = Run("edit-model sheet.SchDoc R1\nexpect " + d + ".Width 761\nexpect " + d + ".Height 632\nresize " +
                        d + " -700 -600\nexpect " + d + ".Width 661\nexpect " + d + ".Height 552\nsnap " + d +
                        " least.png\nclick " + In("Button_Cancel") + "\n" + key + "Width 661\n");
  ASSERT_EQ(again.code, 0) << again.err << again.trace;
  // The first line of the list has the dialog's component name here, which is not its class name.
  const auto dialog = SnapRect("least.png", "ImplementationEditorDialog"), ok = SnapRect("least.png", "Button_OK"),
             cancel = SnapRect("least.png", "Button_Cancel");
  for (const auto& button : {ok, cancel}) {
    // A button missing from the list would have a rectangle of zeros; this makes sure it was found
    // before its place is compared.
    EXPECT_GT(button[2], button[0]);
    EXPECT_LE(button[2], dialog[2]);
    EXPECT_LE(button[3], dialog[3]);
  }
}

// The caption's close button is the dialog's item "Close", as a person
// clicks it: the dialog ends as Cancel ends it, with nothing written.
TEST_F(ImplementationEditorScript, TheCaptionsCloseButtonCancels) {
  const std::string before = Read("sheet.SchDoc");
  // The script has no step for the Cancel button, so the run can come to its end only if the close
  // button ended the dialog.
  RunResult r = Run("edit-model sheet.SchDoc R1\nclick " + std::string(kDialog) + "[Close]\n");
  ASSERT_EQ(r.code, 0) << r.err << r.trace;
  EXPECT_NE(r.out.find("edit-model Cancel"), std::string::npos) << r.out;
  EXPECT_EQ(Read("sheet.SchDoc"), before);
}

// Objects the schematic server does not know (a junction, a text frame, a
// kind of no one's with its fields) are written back after OK as they were
// read, where they were.
TEST_F(ImplementationEditorScript, OkKeepsTheObjectsTheServerDoesNotKnow) {
  // The unknown object has Zeta before Alpha on purpose: the server writes the fields of its own
  // objects in alphabetical order, and one handled the same way would no longer match this text.
  const std::string junction = "Junction\nX=10\nY=20\n", frame = "TextFrame\nText=two words\nWordWrap=True\n",
                    unknown = "Frobnicator\nZeta=2\nAlpha=1\n";
  // One such object stands in each place that could be lost: before the component, inside it
  // between the pins and the implementation, and after the implementation's end.
  Write("sheet.SchDoc", junction + "Component\nLibReference=RES\nDesignator=R1\nPartCount=1\n" + Pin("1", "A", 1) +
                            Pin("2", "B", 1) + frame +
                            "Implementation\nModelName=\nModelType=SIM\nEndImplementation\n" + unknown);
  RunResult r =
      Run("edit-model sheet.SchDoc R1\nclick " + In("Editor_Netlist") + "\ntype X\nclick " + In("Button_OK") + "\n");
  ASSERT_EQ(r.code, 0) << r.err << r.trace;
  const std::string sheet = Read("sheet.SchDoc");
  // Each search gives the first hit. For "Implementation" with its line break that is the opening
  // line, because "EndImplementation" comes later in the text.
  const size_t atJunction = sheet.find(junction), atComponent = sheet.find("Component\n"), atFrame = sheet.find(frame),
               atImplementation = sheet.find("Implementation\n"), atUnknown = sheet.find(unknown);
  // These have to pass first: a text that was not found gives npos, the largest value, and the
  // comparisons of places would say nothing.
  ASSERT_NE(atJunction, std::string::npos) << sheet;
  ASSERT_NE(atFrame, std::string::npos) << sheet;
  ASSERT_NE(atUnknown, std::string::npos) << sheet;
  EXPECT_LT(atJunction, atComponent) << sheet;
  EXPECT_LT(atFrame, atImplementation) << sheet;
  // Compared with the closing line and not the opening one, so the object must stand outside the
  // implementation and not among its parameters.
  EXPECT_GT(atUnknown, sheet.find("EndImplementation\n")) << sheet;
}
