/*
 * Tests the conversion from text to binary at three levels. The first tests parse and write in
 * memory and compare the bytes exactly; the next runs the command line tool on faulty definitions
 * and looks at its exit code, message and output file. The others call the checker directly, on
 * component classes that this program registers for itself during static initialization. The last
 * one also reads the written bytes back into a form, which ties the writer to the reader.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include "FormStreams.h"
#include "FormTextCheck.h"
#include "FormTextParser.h"
#include "FormTextWriter.h"
#include "Forms.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Parses and writes without CheckFormText, so the definitions may use classes and properties that
// nobody registered, such as the X in ValueBytes.
Bytes Convert(const std::string& text) {
  TMemoryStream stream;
  WriteFormBinary(ParseFormText(text), stream);
  return Bytes(stream.Memory(), stream.Memory() + stream.Size());
}

// The bytes of one property's value: after "TPF0", the root "TForm F" and
// the name "X"; before the ends of the root's properties and children.
Bytes ValueBytes(const std::string& value) {
  Bytes all = Convert("object F: TForm\n  X = " + value + "\nend\n");
  // The signature takes 4 bytes; "TForm", "F" and "X" each take a length byte and their
  // characters, so 6, 2 and 2. The value starts at offset 14.
  const size_t head = 4 + 6 + 2 + 2;
  // Output too short to hold a value gives an empty result, which fails the comparison instead of
  // forming a range that runs backwards.
  if (all.size() < head + 2) return {};
  return Bytes(all.begin() + head, all.end() - 2);
}

// A string as the stream has it, behind a length of one byte, so for at most 255 characters.
Bytes Str(const std::string& s) {
  Bytes b{uint8_t(s.size())};
  b.insert(b.end(), s.begin(), s.end());
  return b;
}
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A folder of its own for the tool's files, gone afterwards.
struct TTempFolder {
  std::string path;
  TTempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp replaces the X's in place, so the pattern must be a writable string. An empty TMPDIR
    // counts as unset.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/formtext.XXXXXX";
    path = mkdtemp(pattern.data());
  }
  ~TTempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
};
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

TEST(FormTextTest, ValuesTakeTheFormsOfTheBinaryWriter) {
  // Multi-byte numbers are expected with the low byte first: 300 is 0x012C, so 2C 01. $FF is 255,
  // too large for a signed byte, and therefore takes 16 bits. The currency 2.5c is 25000
  // ten-thousandths, 0x61A8. For 12.5, which is 1.5625 * 2^3, the extended exponent is 16383 + 3 =
  // 0x4002 and the top mantissa byte is 0xC8.
  struct {
    const char* text;
    Bytes bytes;
  } cases[] = {
      {"8", {vaInt8, 8}},
      {"-2", {vaInt8, 0xFE}},
      {"300", {vaInt16, 0x2C, 0x01}},
      {"-32768", {vaInt16, 0x00, 0x80}},
      {"100000", {vaInt32, 0xA0, 0x86, 0x01, 0x00}},
      {"5000000000", {vaInt64, 0x00, 0xF2, 0x05, 0x2A, 0x01, 0, 0, 0}},
      {"$FF", {vaInt16, 0xFF, 0x00}},
      {"12.5", {vaExtended, 0, 0, 0, 0, 0, 0, 0, 0xC8, 0x02, 0x40}},
      {"-0.75", {vaExtended, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFE, 0xBF}},
      {"0.0", {vaExtended, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"1e3", {vaExtended, 0, 0, 0, 0, 0, 0, 0, 0xFA, 0x08, 0x40}},
      {"1.5s", {vaSingle, 0x00, 0x00, 0xC0, 0x3F}},
      {"2.5c", {vaCurrency, 0xA8, 0x61, 0, 0, 0, 0, 0, 0}},
      {"'OK'", Join({{vaString}, Str("OK")})},
      {"''", {vaString, 0}},
      {"'It''s'", Join({{vaString}, Str("It's")})},
      {"'a'#13#10'b'", Join({{vaString}, Str("a\r\nb")})},
      {"#$41'b'", Join({{vaString}, Str("Ab")})},
      {"'first ' +\n    'second'", Join({{vaString}, Str("first second")})},
      {"#181", {vaWString, 1, 0, 0, 0, 0xB5, 0x00}},
      {"'\xC2\xB5m'", {vaWString, 2, 0, 0, 0, 0xB5, 0x00, 'm', 0x00}},
      {"#128512", {vaWString, 2, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE}},
      {"bsDialog", Join({{vaIdent}, Str("bsDialog")})},
      {"Form2.Edit1", Join({{vaIdent}, Str("Form2.Edit1")})},
      {"True", {vaTrue}},
      {"false", {vaFalse}},
      {"nil", {vaNil}},
      {"[]", {vaSet, 0}},
      {"[akLeft, akTop]", Join({{vaSet}, Str("akLeft"), Str("akTop"), {0}})},
      {"(\n 'a'\n 1)", Join({{vaList, vaString}, Str("a"), {vaInt8, 1, vaNull}})},
      {"()", {vaList, vaNull}},
      {"{ 0A0b\n  FF }", {vaBinary, 3, 0, 0, 0, 0x0A, 0x0B, 0xFF}},
      {"<\n item\n  Width = 40\n end\n item\n end>",
       Join({{vaCollection, vaList}, Str("Width"), {vaInt8, 40, vaNull, vaList, vaNull, vaNull}})},
  };
  for (const auto& c : cases) EXPECT_EQ(ValueBytes(c.text), c.bytes) << c.text;

  // 300 characters do not fit a one-byte length, so the long string form is expected: its tag,
  // then the length 0x012C in four bytes.
  Bytes longString = ValueBytes("'" + std::string(300, 'x') + "'");
  // Must stop the test on a mismatch, because the next line takes the first five bytes without
  // looking at the size.
  ASSERT_EQ(longString.size(), 5u + 300);
  EXPECT_EQ(Bytes(longString.begin(), longString.begin() + 5), (Bytes{vaLString, 0x2C, 0x01, 0, 0}));
}

TEST(FormTextTest, ObjectsCarryTheirPrefixClassAndName) {
  // A plain object has no prefix byte. The others have 0xF0 combined with their flags: 1 for
  // inherited, 2 for a child position and 4 for inline. "inherited ... [2]" thus gives 0xF3,
  // followed by the position as an integer value.
  struct {
    const char* header;
    Bytes bytes;  // after the signature, up to the root's properties
  } cases[] = {
      {"object Probe: TProbeForm", Join({Str("TProbeForm"), Str("Probe")})},
      {"OBJECT TProbeForm", Join({Str("TProbeForm"), Str("")})},
      {"inherited Probe: TProbeForm", Join({{0xF1}, Str("TProbeForm"), Str("Probe")})},
      {"inline Frame1: TFrame1", Join({{0xF4}, Str("TFrame1"), Str("Frame1")})},
      {"inherited Probe: TProbeForm [2]", Join({{0xF3, vaInt8, 2}, Str("TProbeForm"), Str("Probe")})},
  };
  for (const auto& c : cases) {
    Bytes all = Convert(std::string(c.header) + "\nend");
    // Leaves out the 4 signature bytes in front and the two list ends behind, of the empty
    // properties and the empty children.
    EXPECT_EQ(Bytes(all.begin() + 4, all.end() - 2), c.bytes) << c.header;
  }
  // Properties first, then the nested objects, each with its two list ends.
  Bytes nested = Convert("object F: TForm\n  Tag = 1\n  object L: TLabel\n  end\nend\n");
  // The zero after Tag's value ends the properties of F. The three at the end close L's
  // properties, L's children and F's children.
  EXPECT_EQ(nested, Join({{'T', 'P', 'F', '0'}, Str("TForm"), Str("F"), Str("Tag"), {vaInt8, 1, 0}, Str("TLabel"),
                          Str("L"), {0, 0, 0}}));
}

// What the build sees: the tool fails, naming the file and line, and leaves
// no output behind.
TEST(FormTextTest, FaultsFailTheToolNamingFileAndLine) {
  struct {
    const char* what;
    const char* text;
    int line;
    const char* message;
  } cases[] = {
      {"unknown property", "object F: TForm\n  Caption = 'x'\n  Colour = 1\nend\n", 3,
       "unknown property Colour of F (TForm)"},
      {"unknown property of a nested object",
       "object F: TForm\n  object L: TLabel\n    Left = 1\n    Font.Colour = clRed\n  end\nend\n", 4,
       "unknown property Font.Colour of L (TLabel)"},
      {"a property another class has", "object F: TForm\n  object L: TLabel\n    Checked = True\n  end\nend\n", 3,
       "unknown property Checked of L (TLabel)"},
      {"an object property given a value", "object F: TForm\n  Font = 1\nend\n", 2,
       "property Font of F (TForm) is an object: set its own properties (Font.Name = ...)"},
      {"unknown class", "object F: TForm\n  object G: TGauge\n  end\nend\n", 2, "unknown class TGauge"},
      {"a name used twice", "object F: TForm\n  object L: TLabel\n  end\n  object l: TEdit\n  end\nend\n", 4,
       "A component named l already exists"},
      {"missing '='", "object F: TForm\n  Caption 'x'\nend\n", 2, "expected '=' after Caption, found a string"},
      {"open string", "object F: TForm\n  Caption = 'x\nend\n", 2, "string not closed on its line"},
      {"missing end", "object F: TForm\n  object L: TLabel\n    Left = 1\nend\n", 1, "'end' missing for F"},
      {"text after the root", "object F: TForm\nend\nend\n", 3,
       "expected the end of the text after the root's 'end', found 'end'"},
      {"odd hex digits", "object F: TForm\n  X = {\n    0A 1 }\nend\n", 3,
       "binary data with an odd number of hex digits"},
      {"a stray character", "object F: TForm\n  Left = 1;\nend\n", 2, "unexpected character ';'"},
      {"a set without commas", "object F: TForm\n  Anchors = [akLeft akTop]\nend\n", 2,
       "expected ',' between set members, found 'akTop'"},
  };
  TTempFolder folder;
  const std::string in = folder.path + "/Faulty.form", out = folder.path + "/Faulty.bin", err = folder.path + "/err";
  for (const auto& c : cases) {
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the tool starts.
    std::ofstream(in, std::ios::binary) << c.text;
    // An output left from an earlier run; the last check of the loop shows that a failing run
    // removes it too.
    std::ofstream(out) << "stale";
    // The tool's path comes from the build as a macro. The paths are quoted for the shell, and the
    // tool's stderr goes to a file for the comparison below.
    int status = std::system((std::string(SUITE_FORMTEXT_TOOL) + " '" + in + "' '" + out + "' 2>'" + err + "'").c_str());
    // Exactly 1 is the tool's code for a fault in a definition; 2 would mean it was called with
    // wrong arguments.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.what;
    EXPECT_EQ(ReadAll(err), in + ":" + std::to_string(c.line) + ": error: " + c.message + "\n") << c.what;
    EXPECT_NE(access(out.c_str(), F_OK), 0) << c.what;
  }
}

namespace {
// A component with a collection property, registered in this process as a
// later library registers its classes for the converter.
struct TColumn : TPersistent {
  int width = 0;
};
class TColumnsProbe : public TComponent {
public:
  using TComponent::TComponent;
  // Held by pointer so that a column handed out by the adder stays where it is when the vector
  // grows.
  std::vector<std::unique_ptr<TColumn>> columns;
};
// Initialized by calling the lambda, so the registration runs as a side effect during static
// initialization, before main starts the tests.
const bool kColumnsRegistered = [] {
  RegisterComponentClass("TColumnsProbe", [](TComponent* owner) -> TComponent* { return new TColumnsProbe(owner); });
  // Columns gets neither a read proc nor an object getter, only the function that adds an item.
  // The checker takes such an entry as a collection and checks each item against the table
  // registered for TColumn below.
  RegisterPropertyTable({IsInstanceOf<TColumnsProbe>,
                         {{"Columns", nullptr, nullptr, [](TPersistent* p) -> TPersistent* {
                             auto& columns = dynamic_cast<TColumnsProbe*>(p)->columns;
                             return columns.emplace_back(std::make_unique<TColumn>()).get();
                           }}}});
  RegisterPropertyTable(
      {IsInstanceOf<TColumn>,
       {{"Width", [](TPersistent* p, TReader& r) { dynamic_cast<TColumn*>(p)->width = r.ReadInteger(); }}}});
  return true;
}();
}  // namespace

TEST(FormTextTest, CollectionItemsAreCheckedAgainstTheItemsClass) {
  ASSERT_TRUE(kColumnsRegistered);
  struct {
    const char* columns;
    int line;  // of the fault, 0 for none
    const char* message;
  } cases[] = {
      {"<\n item\n Width = 40\n end>", 0, ""},
      {"nil", 0, ""},
      {"<\n item\n Width = 40\n end\n item\n Height = 4\n end>", 8,
       "unknown property Height of an item of C (TColumnsProbe).Columns"},
      {"40", 3, "property Columns of C (TColumnsProbe) takes a collection < item ... end >"},
  };
  for (const auto& c : cases) {
    std::string text = std::string("object F: TForm\n  object C: TColumnsProbe\n    Columns = ") + c.columns +
                       "\n  end\nend\n";
    try {
      CheckFormText(ParseFormText(text));
      // Reached only when nothing was thrown, so a case that expects a fault fails here.
      EXPECT_EQ(c.line, 0) << c.columns;
    } catch (const EFormTextError& e) {
      EXPECT_EQ(e.Line(), c.line) << c.columns;
      EXPECT_STREQ(e.what(), c.message) << c.columns;
    }
  }
  // A registered root class is checked as itself, any other as a form.
  EXPECT_NO_THROW(CheckFormText(ParseFormText("object C: TColumnsProbe\n  Columns = <>\nend")));
  // The tables give this class no Caption, so a fault shows that the registered class was used.
  // TProbeForm on the next line is not registered and passes because a TForm has a Caption.
  EXPECT_THROW(CheckFormText(ParseFormText("object C: TColumnsProbe\n  Caption = 'x'\nend")), EFormTextError);
  EXPECT_NO_THROW(CheckFormText(ParseFormText("object P: TProbeForm\n  Caption = 'x'\nend")));
}

namespace {
// A component keeping raw data of its own, as an image list keeps its images.
class TSamplesProbe : public TComponent {
public:
  using TComponent::TComponent;
  Bytes samples;
  // Declares the property in code instead of in a table. The inherited call comes first so that
  // what TComponent defines is kept.
  void DefineProperties(TFiler* filer) override {
    TComponent::DefineProperties(filer);
    filer->DefineBinaryProperty(
        "Samples",
        [this](TStream* s) {
          // Takes the size of the stream as the length of the data, so the bytes need no count of
          // their own in front.
          samples.resize(size_t(s->Size()));
          s->ReadBuffer(samples.data(), s->Size());
        },
        [this](TStream* s) { s->WriteBuffer(samples.data(), int64_t(samples.size())); }, !samples.empty());
  }
};
const bool kSamplesRegistered = [] {
  RegisterComponentClass("TSamplesProbe", [](TComponent* owner) -> TComponent* { return new TSamplesProbe(owner); });
  return true;
}();
}  // namespace

TEST(FormTextTest, DefinedPropertiesTakeTheirDataOnAnyClass) {
  ASSERT_TRUE(kSamplesRegistered);
  // The hex digits begin on the line after the brace, so the line end inside the data is exercised
  // as well.
  const std::string text =
      "object F: TForm\n  object S: TSamplesProbe\n    Left = 8\n    Samples = {\n      0102FF}\n"
      "  end\nend\n";
  // The checker asks a fresh probe, whose samples are empty, so the name has to be accepted even
  // though the last argument of DefineBinaryProperty is false then.
  CheckFormText(ParseFormText(text));
  TMemoryStream stream;
  WriteFormBinary(ParseFormText(text), stream);
  // Writing left the position at the end of the stream; without this the reader would find
  // nothing.
  stream.SetPosition(0);
  TForm form(nullptr);
  ReadComponentFromStream(stream, &form);
  auto* probe = dynamic_cast<TSamplesProbe*>(form.FindComponent("S"));
  // Stops the test when the component is missing or of another class, before the pointer is used.
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->samples, (Bytes{1, 2, 0xFF}));
  // The probe is no control with a position of its own; its Left arrives in DesignInfo, which is 8
  // here as no Top is given.
  EXPECT_EQ(probe->DesignInfo, 8);

  // The first fault is a known name with the wrong kind of value. The second has binary data under
  // a name the class does not define, so the data alone does not make a property acceptable.
  const struct {
    const char* value;
    const char* message;
  } faults[] = {
      {"Samples = 12", "property Samples of S (TSamplesProbe) takes binary data { ... }"},
      {"Noise = { 01 }", "unknown property Noise of S (TSamplesProbe)"},
  };
  for (const auto& f : faults) {
    try {
      CheckFormText(
          ParseFormText(std::string("object F: TForm\n  object S: TSamplesProbe\n    ") + f.value + "\n  end\nend\n"));
      // Without this, a definition that passes the check would go unnoticed, since the
      // expectations are all in the handler.
      ADD_FAILURE() << f.value;
    } catch (const EFormTextError& e) {
      EXPECT_EQ(e.Line(), 3) << f.value;
      EXPECT_STREQ(e.what(), f.message);
    }
  }
}
