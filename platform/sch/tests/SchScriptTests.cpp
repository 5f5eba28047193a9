// The host's schematic verbs, run by halvard on a library fixture: the
// current component, the library written back, a component drawn as PNG.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include "HostRunFixture.h"

namespace fs = std::filesystem;

namespace {
// A component with a pin on each side and one primitive of each kind.
const char* const kSchScriptLibrary =
    "Component\nLibReference=RES\nDesignator=R?\n"
    "Component\nLibReference=SHAPES\nDesignator=X?\nCurrentPartId=1\n"
    "Pin\nName=IN\nDesignator=1\nX=0\nY=-1000000\nLength=1000000\nOrientation=2\nOwnerPartId=1\n"
    "Pin\nName=OUT\nDesignator=2\nX=4000000\nY=-1000000\nLength=1000000\nOwnerPartId=1\n"
    "Pin\nName=GND\nDesignator=3\nX=2000000\nY=-3000000\nLength=1000000\nOrientation=3\nOwnerPartId=1\n"
    "Rectangle\nX=0\nY=0\nCornerX=4000000\nCornerY=-3000000\nColor=3\nAreaColor=12632256\nIsSolid=True\n"
    "Line\nX=500000\nY=-2500000\nCornerX=3500000\nCornerY=-500000\nLineWidth=1\nColor=16711680\n"
    "Line\nX=500000\nY=-500000\nCornerX=3500000\nCornerY=-500000\nLineStyle=1\nColor=0\n"
    "Ellipse\nX=2000000\nY=-1500000\nRadius=400000\nSecondaryRadius=400000\nColor=191\n"
    "Polyline\nVertexCount=3\nX=0\nY=-1000000\nX1=1000000\nY1=-1000000\nX2=1500000\nY2=-1400000\nColor=0\n"
    "Polygon\nVertexCount=3\nX=3000000\nY=-2000000\nX1=3500000\nY1=-2000000\nX2=3250000\nY2=-2500000\n"
    "Color=16711680\nAreaColor=16711680\nIsSolid=True\n"
    "Implementation\nModelName=SHAPES\nModelType=SIM\n"
    "Parameter\nName=Kind\nText=General\n";

class SchScript : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = FreshTestFolder("schscript");
    std::ofstream(dir_ / "Sim.SchLib", std::ios::binary) << kSchScriptLibrary;
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  RunResult Run(const std::string& script) {
    std::ofstream(dir_ / "sch.script") << script;
    return RunHost("XDG_CONFIG_HOME=" + (dir_ / "config").string() + " " + HALVARD_PATH, dir_,
                   "--script " + (dir_ / "sch.script").string());
  }
  fs::path dir_;
};
}  // namespace

TEST_F(SchScript, VerbsPickSaveAndDrawALibraryComponent) {
  RunResult r =
      Run("open SchLib Sim.SchLib\n"
          "sch-current Sim.SchLib shapes\n"
          "sch-snapshot Sim.SchLib SHAPES shapes.png\n"
          "save Sim.SchLib\n");
  EXPECT_EQ(r.code, 0) << r.trace << r.err;
  EXPECT_NE(r.trace.find("document open SchLib"), std::string::npos);
  ASSERT_TRUE(fs::exists(dir_ / "shapes.png"));
  EXPECT_GT(fs::file_size(dir_ / "shapes.png"), 1000u);
  // Written back in the form it is read in, the implementation closed.
  std::string saved = ReadWholeFile(dir_ / "Sim.SchLib");
  EXPECT_NE(saved.find("Polygon\nAreaColor=16711680\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Parameter\nName=Kind\nText=General\nEndImplementation\n"), std::string::npos) << saved;
  fs::copy_file(dir_ / "shapes.png", fs::path(SCH_TEST_OUTPUT) / "sch_shapes.png",
                fs::copy_options::overwrite_existing);
}

TEST_F(SchScript, MistakesFailTheirLine) {
  struct TCase {
    const char* Line;
    const char* Trace;
  } cases[] = {{"sch-current Sim.SchLib NONE", "no component NONE"},
               {"sch-current Sim.SchLib", "sch-current takes PATH LIBREF"},
               {"sch-snapshot Missing.SchLib RES r.png", "cannot read"},
               {"save Missing.SchLib", "cannot read"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    RunResult r = Run(std::string(c.Line) + "\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.trace.find(c.Trace), std::string::npos) << r.trace;
  }
}

// A designator or pin name of 100,000 characters is cut to the picture it
// is drawn in: the picture keeps the symbol's size (and the caption's room)
// instead of growing to the text.
TEST_F(SchScript, LongTextsAreCutToThePicture) {
  const std::string text(100000, 'W');
  std::ofstream(dir_ / "Long.SchLib", std::ios::binary)
      << "Component\nLibReference=LONG\nDesignator=" << text << "\nCurrentPartId=1\n"
      << "Pin\nName=" << text << "\nDesignator=" << text
      << "\nX=0\nY=0\nLength=1000000\nOrientation=2\nOwnerPartId=1\n"
         "Rectangle\nX=0\nY=0\nCornerX=2000000\nCornerY=-1000000\nColor=3\n";
  RunResult r = Run("sch-snapshot Long.SchLib LONG long.png\n");
  EXPECT_EQ(r.code, 0) << r.trace << r.err;
  const std::string png = ReadWholeFile(dir_ / "long.png");
  ASSERT_GT(png.size(), 24u);
  auto be32 = [&](size_t at) {
    return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
           uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
  };
  EXPECT_LE(be32(16), 640u);  // the header's width and height
  EXPECT_LE(be32(20), 200u);
}
