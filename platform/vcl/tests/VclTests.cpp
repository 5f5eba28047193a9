/*
 * Tests the layer's non-visual classes: number formatting and conversion, INI and registry
 * settings, string lists, streams and component ownership. The settings tests write through one
 * object and read back through another, or from the file itself, to tell stored values from
 * remembered ones. The list tests run the same base operations over two storages, a logging vector
 * list defined here and the string list. The component tests record notifications and count living
 * objects to follow who frees what.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "Classes.h"
#include "IniFiles.h"
#include "Registry.h"
#include "SysUtils.h"

TEST(Formatting, PointDecimalAndBankersRound) {
  EXPECT_EQ(Format("%.3f|%d|%s", 1.5, 42, "x"), "1.500|42|x");
  EXPECT_EQ(FloatToStr(0.1), "0.1");
  // Halves go to the even neighbour: 0.5 to 0, 1.5 to 2, and 2.5 to 2 as well. These halves are
  // exact in binary, so they are real ties.
  struct {
    double v;
    int64_t r;
  } rounds[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-2.5, -2}, {2.6, 3}};
  for (auto& c : rounds) EXPECT_EQ(Round(c.v), c.r) << c.v;
  // A 0 in the picture is a digit that is shown in any case, a # only when it is needed, so 2.5
  // under 0.### keeps one decimal. -0.2 rounds to zero and loses its sign; -1.25 is an exact tie
  // and goes to the even -1.2.
  struct {
    const char* pic;
    double v;
    const char* out;
  } pics[] = {{"0.00", 3.14159, "3.14"},       {"0.###", 2.5, "2.5"}, {"#,##0", 1234567, "1,234,567"},
              {"0.00E+00", 12345, "1.23E+04"}, {"0", -0.2, "0"},      {"0.0", -1.25, "-1.2"}};
  for (auto& c : pics) EXPECT_EQ(FormatFloat(c.pic, c.v), c.out) << c.pic;
}

TEST(Conversion, StrictIntegersAndFloats) {
  EXPECT_EQ(StrToInt(" 12 "), 12);
  EXPECT_EQ(StrToInt("$1F"), 31);
  EXPECT_THROW(StrToInt("12x"), EConvertError);
  EXPECT_EQ(StrToIntDef("", 7), 7);
  EXPECT_DOUBLE_EQ(StrToFloat("2.5e3"), 2500.0);
  // The comma is no decimal point here, and the text is refused as a whole: the default comes
  // back, not the 2 in front of the comma.
  EXPECT_EQ(StrToFloatDef("2,5", -1), -1);
}

TEST(IniFile, CaseInsensitiveAndMissingFileReadsDefaults) {
  std::string path =
      (std::filesystem::temp_directory_path() / ("vcl_ini_" + std::to_string(getpid()) + ".ini")).string();
  {
    TIniFile missing("/no/such/dir/x.ini");
    EXPECT_EQ(missing.ReadString("Tessaly", "ModelPath", "Sim\\"), "Sim\\");
    EXPECT_TRUE(missing.ReadBool("Tessaly", "ShowHints", true));
  }
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the INI object reads it. The key stands twice, differing only in case; the first one must win,
  // with the blanks around its value trimmed.
  std::ofstream(path) << "; comment\n[Tessaly]\n  ModelPath = /models \nShowHints=0\nmodelpath=second\n";
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("TESSALY", "modelpath", ""), "/models");
  // The default is the opposite of the stored 0, so a false result can only come from the file.
  EXPECT_FALSE(ini.ReadBool("tessaly", "showhints", true));
  ini.WriteInteger("New", "Count", 3);  // written through at once
  // A second object sees the 3 only if it has reached the file while the first object is still
  // alive.
  TMemIniFile again(path);
  EXPECT_EQ(again.ReadInteger("new", "COUNT", 0), 3);
  std::filesystem::remove(path);
}

// The file is written over in place: a shorter text leaves none of the
// longer one behind it, and a file that cannot be written is a failure.
TEST(IniFile, RewriteToShorterTextLeavesNoTailAndAnUnwritableFileFails) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("vcl_ini_short_" + std::to_string(getpid()) + ".ini")).string();
  TMemIniFile ini(path);
  // This makes the first file longer than 200 bytes, while the second text has 14, so any bytes
  // left over would show in the comparison.
  ini.WriteString("Run", "Folder", std::string(200, 'x'));
  ini.WriteString("Run", "Kept", "1");
  ASSERT_TRUE(ini.UpdateFile());
  ini.EraseSection("Run");
  ini.WriteString("Run", "Kept", "2");
  ASSERT_TRUE(ini.UpdateFile());
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "[Run]\nKept=2\n\n");
  std::filesystem::remove(path);
  TMemIniFile nowhere("/no/such/dir/x.ini");
  nowhere.WriteString("Run", "Kept", "1");
  EXPECT_FALSE(nowhere.UpdateFile());
}

// Values set as the file holds them write nothing: the file stays the one
// it was (same inode, a rename would give a new one); a changed value writes.
// A file's lines whatever their ends, a long file whole; an empty file and a
// folder read as no lines; a missing file fails and leaves the list as it was.
TEST(Strings, LoadFromFileReadsLinesAndFailsOnlyForAFileThatIsNotThere) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vcl_strings_load_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "folder");
  std::string longText;
  for (int i = 0; i < 3000; ++i) longText += "line " + std::to_string(i) + "\n";  // past any one read
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  };
  // The last line counts although no line end follows it, and \r\n is removed as a whole. An empty
  // text gives no lines rather than one empty line.
  const Case cases[] = {{"ends.txt", "a\r\nb\nc", {"a", "b", "c"}}, {"empty.txt", "", {}}};
  for (const Case& c : cases) {
    std::ofstream(dir / c.name, std::ios::binary) << c.text;
    TStringList list;
    ASSERT_TRUE(list.LoadFromFile((dir / c.name).string())) << c.name;
    std::vector<std::string> got;
    for (int i = 0; i < list.Count(); ++i) got.push_back(list.Strings(i));
    EXPECT_EQ(got, c.lines) << c.name;
  }
  std::ofstream(dir / "long.txt", std::ios::binary) << longText;
  TStringList list;
  ASSERT_TRUE(list.LoadFromFile((dir / "long.txt").string()));
  ASSERT_EQ(list.Count(), 3000);
  EXPECT_EQ(list.Strings(2999), "line 2999");
  // The list still holds the 3000 lines here, so a count of 0 shows that a folder replaces them
  // with nothing.
  EXPECT_TRUE(list.LoadFromFile((dir / "folder").string()));
  EXPECT_EQ(list.Count(), 0);
  // With one line in the list, a failed load that cleared it would be noticed.
  list.Add("kept");
  EXPECT_FALSE(list.LoadFromFile((dir / "missing.txt").string()));
  EXPECT_EQ(list.Count(), 1);
  std::filesystem::remove_all(dir);
}

TEST(IniFile, AFileThatHoldsTheTextAlreadyIsNotWrittenAgain) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("vcl_ini_same_" + std::to_string(getpid()) + ".ini")).string();
  {
    TMemIniFile ini(path);
    ini.WriteString("Run", "Kept", "1");
    ASSERT_TRUE(ini.UpdateFile());
  }
  struct stat before {}, after {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  // This object reads the file first, so setting the same value leaves its text equal to the
  // file's. UpdateFile must report success in that case too.
  TMemIniFile same(path);
  same.WriteString("Run", "Kept", "1");
  ASSERT_TRUE(same.UpdateFile());
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  same.WriteString("Run", "Kept", "2");
  ASSERT_TRUE(same.UpdateFile());
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "[Run]\nKept=2\n\n");
  std::filesystem::remove(path);
}

TEST(RegistryIniFile, FloatsReadBackBitForBitAndAnEmptySectionIsTheKeyItself) {
  const std::string key = "Software\\VclTests\\Floats";
  TRegistryIniFile ini(key);
  // Values that a short decimal text would lose: 0.1 + 0.2 needs 17 significant digits, and 5e-324
  // is the smallest positive double.
  const double values[] = {0.1 + 0.2, 1.0 / 3, -2.5e-308, 123456789.123456789, 5e-324, 0.0};
  for (size_t i = 0; i < std::size(values); ++i) ini.WriteFloat("", "F" + std::to_string(i), values[i]);
  for (size_t i = 0; i < std::size(values); ++i) {
    const double back = ini.ReadFloat("", "F" + std::to_string(i), 99);
    // Comparing the bytes is stricter than ==, which would take -0.0 for 0.0.
    EXPECT_EQ(std::memcmp(&back, &values[i], sizeof back), 0) << i;
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(key));
  // Finding F0 directly in the key shows that the empty section name added no subkey.
  EXPECT_TRUE(reg.ValueExists("F0"));
  reg.CloseKey();
  // Missing or damaged values read as the default.
  EXPECT_EQ(ini.ReadFloat("", "Missing", 4.5), 4.5);
  ini.WriteString("S", "Bad", "1.5x");
  EXPECT_EQ(ini.ReadFloat("S", "Bad", 4.5), 4.5);
  ini.WriteBool("S", "B", true);
  EXPECT_TRUE(ini.ReadBool("S", "B", false));
  reg.DeleteKey(key);
}

TEST(StringList, SortedFindIgnoresCaseAndDuplicates) {
  TStringList l;
  // Set before the first Add, so that each line goes to its sorted place at once. ALPHA equals
  // Alpha without regard to case and is dropped; the spelling that came first stays.
  l.Sorted = true;
  l.Add("beta");
  l.Add("Alpha");
  l.Add("ALPHA");
  EXPECT_EQ(l.Count(), 2);
  EXPECT_EQ(l.Strings(0), "Alpha");
  int i;
  EXPECT_TRUE(l.Find("BETA", i));
  EXPECT_EQ(i, 1);
  TStringList v;
  v.SetText("a=1\r\nb=2\n");
  EXPECT_EQ(v.Values("B"), "2");
}

namespace {
// A list keeping its lines in a vector and overriding only the storage
// operations; what it hears of update brackets is logged.
class TVectorStrings : public TStrings {
public:
  std::vector<std::pair<std::string, TObject*>> lines;
  std::string log;
  // Changed comes after the vector is altered, so a handler that runs from it sees the new lines.
  // The overrides that alter the list must call it, or OnChange would miss the change. An index
  // equal to the size appends.
  void Insert(int i, const std::string& s) override {
    lines.insert(lines.begin() + i, {s, nullptr});
    Changed();
  }
  void Delete(int i) override {
    lines.erase(lines.begin() + i);
    Changed();
  }
  void Clear() override {
    lines.clear();
    Changed();
  }

protected:
  // A wrong index throws std::out_of_range; a negative one does too, since the cast to size_t
  // makes it huge.
  std::string Get(int i) const override { return lines.at(size_t(i)).first; }
  int GetCount() const override { return int(lines.size()); }
  TObject* GetObject(int i) const override { return lines.at(size_t(i)).second; }
  // Setting an object counts as a change of its own, so adding a line with its object is two
  // changes that the bracket joins into one report.
  void PutObject(int i, TObject* object) override {
    lines.at(size_t(i)).second = object;
    Changed();
  }
  void SetUpdateState(bool updating) override { log += updating ? "[" : "]"; }
};
}  // namespace

TEST(Strings, TheRestIsBuiltOnTheStorageOperations) {
  TVectorStrings list;
  int changes = 0;
  list.OnChange = [&](TObject*) { ++changes; };
  TObject a, b;
  list.AddObject("alpha", &a);
  list.AddObject("Beta", &b);
  list.Add("gamma");
  EXPECT_EQ(changes, 3) << "one per change, the object set inside the insertion's bracket";
  EXPECT_EQ(list.log, "[][][]");
  list.SetString(0, "ALPHA");
  EXPECT_EQ(list.Strings(0), "ALPHA");
  EXPECT_EQ(list.Objects(0), &a) << "a replaced line keeps its object";
  // ALPHA, Beta, gamma becomes gamma, Beta, ALPHA; the Move below then takes ALPHA from the end to
  // the front, giving ALPHA, gamma, Beta. The objects travel with their lines.
  list.Exchange(0, 2);
  EXPECT_EQ(list.Text(), "gamma\nBeta\nALPHA\n");
  EXPECT_EQ(list.Objects(2), &a);
  list.Move(2, 0);
  EXPECT_EQ(list.Text(), "ALPHA\ngamma\nBeta\n");
  EXPECT_EQ(list.Objects(0), &a);
  EXPECT_EQ(list.IndexOf("beta"), 2);
  EXPECT_EQ(list.IndexOfObject(&b), 2);
  EXPECT_EQ(changes, 6);
  // A bracket reports once at its end, and only when something changed.
  list.BeginUpdate();
  // Brackets nest: the inner EndUpdate leaves the count at 6, and only the outer one reports both
  // deletions, as a single change.
  list.BeginUpdate();
  list.Delete(0);
  list.Delete(0);
  list.EndUpdate();
  EXPECT_EQ(changes, 6);
  list.EndUpdate();
  EXPECT_EQ(changes, 7);
  list.BeginUpdate();
  list.EndUpdate();
  EXPECT_EQ(changes, 7);
  // Assign takes the other list's lines and objects.
  TVectorStrings copy;
  copy.Add("old");
  copy.Assign(&list);
  EXPECT_EQ(copy.Text(), "Beta\n");
  EXPECT_EQ(copy.Objects(0), &b);
}

// The string list is one of those lists: through the base it sorts and
// reports changes as its own calls do, and the two assign each other.
TEST(StringList, ItIsAStringsWithItsOwnStorage) {
  TStringList sorted;
  sorted.Sorted = true;
  int changes = 0;
  sorted.OnChange = [&](TObject*) { ++changes; };
  TStrings& base = sorted;
  TObject a;
  base.AddObject("pear", &a);
  base.Add("Apple");
  base.Add("apple");  // a duplicate, ignored
  EXPECT_EQ(base.Text(), "Apple\npear\n");
  EXPECT_EQ(base.IndexOf("PEAR"), 1);
  EXPECT_EQ(base.Objects(1), &a);
  // One report each for pear and Apple; the ignored duplicate gives none.
  EXPECT_EQ(changes, 2);
  base.SetText("b=2\na=1");  // one report for the whole text
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(sorted.Strings(0), "a=1");
  // An empty value removes the whole line instead of leaving "b=" behind.
  base.SetValue("b", "");
  EXPECT_EQ(base.Text(), "a=1\n");
  TVectorStrings other;
  other.Assign(&sorted);
  other.Add("c=3");
  TStringList plain;
  plain.Assign(&other);
  EXPECT_EQ(plain.Text(), "a=1\nc=3\n");
  EXPECT_EQ(plain.Values("c"), "3");
  // The two calls cancel out: a, c becomes c, a and then a, c again.
  plain.Exchange(0, 1);
  plain.Move(0, 1);
  EXPECT_EQ(plain.Text(), "a=1\nc=3\n");
  plain.Delete(5);  // out of range: nothing
  EXPECT_EQ(plain.Count(), 2);
}

TEST(Streams, MemoryStreamReadsWhatWasWritten) {
  TMemoryStream m;
  m.WriteBuffer("hello", 5);
  // From position 1 the three bytes are "ell"; the fourth byte of buf stays zero and ends the
  // string.
  m.SetPosition(1);
  char buf[4] = {};
  m.ReadBuffer(buf, 3);
  EXPECT_STREQ(buf, "ell");
  // The position is now 4 of 5, so one byte is left. ReadBuffer throws when it cannot deliver the
  // full count.
  EXPECT_THROW(m.ReadBuffer(buf, 3), EStreamError);
  EXPECT_THROW(TFileStream("/no/such/file", fmOpenRead), EStreamError);
}

namespace {
// A component that records what it was told.
struct TWatcher : TComponent {
  using TComponent::TComponent;
  std::vector<std::string> heard;
  // The name is read at the moment of the notice, so a component that has no name yet is logged as
  // a bare "+". The base class still gets the call for its own bookkeeping.
  void Notification(TComponent* c, TOperation op) override {
    heard.push_back((op == opInsert ? "+" : "-") + c->Name());
    TComponent::Notification(c, op);
  }
};
struct TCounted : TComponent {
  using TComponent::TComponent;
  static inline int alive = 0;
  // The int only sets this constructor apart from the inherited one. It alone raises the count, so
  // objects must be made through it for the destructor's decrement to balance.
  TCounted(TComponent* owner, int) : TComponent(owner) { ++alive; }
  ~TCounted() override { --alive; }
};
}  // namespace

TEST(Components, OwnersFreeWhatTheyOwnAndNamesAreUniqueIdentifiers) {
  auto* owner = new TWatcher(nullptr);
  auto* a = new TCounted(owner, 0);
  a->SetName("EditA");
  auto* b = new TCounted(owner, 0);
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(owner->FindComponent("edita"), a);
  EXPECT_EQ(b->ComponentIndex(), 1);
  // The names are tried on b while a is called EditA, so editA clashes although its case differs.
  // 1x starts with a digit and "a b" holds a blank; an empty name is allowed.
  struct {
    const char* name;
    bool ok;
  } names[] = {{"editA", false}, {"1x", false}, {"a b", false}, {"_Ok2", true}, {"", true}};
  for (auto& c : names) {
    if (c.ok) EXPECT_NO_THROW(b->SetName(c.name)) << c.name;
    else EXPECT_THROW(b->SetName(c.name), EComponentError) << c.name;
  }
  b->SetName("B");
  // Deleting an owned component directly takes it off its owner's list, so that the owner does not
  // free it a second time later.
  delete b;
  EXPECT_EQ(owner->ComponentCount(), 1);
  // Both insertions came before SetName and have no name; the removal is told while the name can
  // still be read.
  EXPECT_EQ(owner->heard, (std::vector<std::string>{"+", "+", "-B"}));
  delete owner;
  EXPECT_EQ(TCounted::alive, 0);
}

TEST(Components, FreeNotificationReachesComponentsOfOtherOwners) {
  TWatcher formA(nullptr), formB(nullptr);
  auto* list = new TWatcher(&formA);
  list->SetName("Images");
  auto* user = new TWatcher(&formB);
  // The two have different owners, so user hears of the list's end only through this request.
  list->FreeNotification(user);
  // Drops whatever was heard while linking, so that only the removal is compared.
  user->heard.clear();
  delete list;
  EXPECT_EQ(user->heard, (std::vector<std::string>{"-Images"}));
  // Assigning between unrelated classes names both.
  TPersistent p;
  try {
    formA.Assign(&p);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a TPersistent to a TWatcher");
  }
}
