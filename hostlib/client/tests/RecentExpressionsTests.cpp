// The recent and favourite filter expressions: their two text encodings,
// and the lists kept by a server module in an options store.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include "FakeHost.h"
#include "RecentExpressions.h"
#include "ServerModule.h"
#include "SysUtils.h"

namespace fs = std::filesystem;

namespace {
// An options store in memory: files by name (as the host keeps them, without
// folder), each a map of "section/key" to text.
class FakeOptionsStore : public TInterfacedObjectNoRef<IOptionsManager, IOptionsReader, IOptionsWriter> {
public:
  // Reading through operator[] adds a missing file, so OptionsExist asks with count instead.
  std::map<std::string, std::map<std::string, std::string>> files;
  std::vector<std::string> asked;  // "reader|writer|exists module file"

  // Reader and writer are this same object, and Ask has just set the current file. Reads and
  // writes go to the file asked for last, so a caller has to finish with one file before it asks
  // for the next.
  HRESULT GetOptionsReader(const WideString& name, const WideString& file, IOptionsReader** out) override {
    Ask("reader", name, file);
    return ReturnIntf<IOptionsReader>(this, out);
  }
  HRESULT GetOptionsWriter(const WideString& name, const WideString& file, IOptionsWriter** out) override {
    Ask("writer", name, file);
    return ReturnIntf<IOptionsWriter>(this, out);
  }
  HRESULT OptionsExist(const WideString& name, const WideString& file, bool& exists) override {
    Ask("exists", name, file);
    exists = files.count(current_) != 0;
    return S_OK;
  }
  HRESULT ReadString(const WideString& s, const WideString& k, const WideString& d, WideString& v) override {
    auto& f = files[current_];
    auto it = f.find(Key(s, k));
    v = it == f.end() ? d : Utf8ToWide(it->second);
    return S_OK;
  }
  // A missing value reads as empty text, which is no number, so it ends in the default just as
  // unreadable text does.
  HRESULT ReadInteger(const WideString& s, const WideString& k, int32_t d, int32_t& v) override {
    WideString text;
    ReadString(s, k, u"", text);
    v = StrToIntDef(WideToUtf8(text), d);
    return S_OK;
  }
  HRESULT ReadBoolean(const WideString&, const WideString&, bool d, bool& v) override {
    v = d;
    return S_OK;
  }
  HRESULT ReadDouble(const WideString&, const WideString&, double d, double& v) override {
    v = d;
    return S_OK;
  }
  HRESULT SectionExists(const WideString&, bool& e) override {
    e = false;
    return S_OK;
  }
  HRESULT ValueExists(const WideString& s, const WideString& k, bool& e) override {
    e = files[current_].count(Key(s, k)) != 0;
    return S_OK;
  }
  HRESULT WriteString(const WideString& s, const WideString& k, const WideString& v) override {
    files[current_][Key(s, k)] = WideToUtf8(v);
    return S_OK;
  }
  HRESULT WriteInteger(const WideString& s, const WideString& k, int32_t v) override {
    return WriteString(s, k, Utf8ToWide(IntToStr(v)));
  }
  HRESULT WriteBoolean(const WideString& s, const WideString& k, bool v) override {
    return WriteString(s, k, v ? u"True" : u"False");
  }
  HRESULT WriteDouble(const WideString&, const WideString&, double) override { return S_OK; }
  HRESULT EraseSection(const WideString& s) override {
    auto& f = files[current_];
    const std::string prefix = WideToUtf8(s) + "/";
    // The search is pinned to position 0 and so means "starts with". The slash in the prefix keeps
    // section "A" from taking the keys of "AB" along, and erase returns the next valid position to
    // go on from.
    for (auto it = f.begin(); it != f.end();) it = it->first.rfind(prefix, 0) == 0 ? f.erase(it) : std::next(it);
    return S_OK;
  }

private:
  // Drops the folder, so tests can name a file without knowing where the module looks for it. The
  // call is logged as well, which lets them check the order of the requests.
  void Ask(const char* what, const WideString& name, const WideString& file) {
    current_ = ExtractFileName(WideToUtf8(file));
    asked.push_back(std::string(what) + " " + WideToUtf8(name) + " " + current_);
  }
  static std::string Key(const WideString& s, const WideString& k) { return WideToUtf8(s) + "/" + WideToUtf8(k); }
  std::string current_;
};

// The least a server module needs in order to exist: it makes no documents, as only its coming and
// going matter to the lists.
class TListsModule : public TServerModule {
public:
  using TServerModule::TServerModule;

protected:
  TIntf<IServerDocument> NewDocument(const std::string&, const std::string&, bool) override { return {}; }
};

class RecentExpressions : public ::testing::Test {
protected:
  // The configuration folder is redirected first, so nothing here touches the user's own settings.
  // The hooks have to be in place before Start, because the lists are loaded when a module is
  // created.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("hostlib_expressions_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfig_ = old;
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    client_.optionsStore = &store_;
    InstallExpressionListHooks();
  }
  // The module goes first, while the hooks, the client and the store are still there for the lists
  // to be saved. Only then are the hooks and the client taken away, so that later tests do not
  // meet them.
  void TearDown() override {
    module_.Reset();
    TServerModule::CreationHook() = nullptr;
    TServerModule::DestructionHook() = nullptr;
    SetClient(nullptr);
    // An empty string stands for "was not set" and so removes the variable again.
    if (oldConfig_.empty()) unsetenv("XDG_CONFIG_HOME");
    else setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    fs::remove_all(dir_);
  }
  // A module named SIM comes (its lists loaded) or goes (its lists saved).
  void Start() { module_ = NewServerModule<TListsModule>(&client_, "SIM"); }
  void Stop() { module_.Reset(); }
  std::map<std::string, std::string>& Recent() { return store_.files["SIMRecentFilters.Txt"]; }
  static std::string Key(const std::string& k) { return "Recent SIM Filter Expressions/" + k; }

  fs::path dir_;
  std::string oldConfig_;
  FakeOptionsStore store_;
  FakeClient client_;
  TIntf<TListsModule> module_;
};
}  // namespace

TEST(ExpressionEncoding, LineBreaksAndBarsInOneStoredLine) {
  struct {
    const char* text;
    const char* stored;
  } cases[] = {
      {"a\r\nb", "a|b"}, {"a|b", "a||b"}, {"x\r\ny|z", "x|y||z"}, {"", ""}, {"plain text", "plain text"},
  };
  for (auto& c : cases) {
    // Each pair is checked in both directions. A bar in the text is doubled, which leaves the
    // single bar free to stand for a line break: "x", break, "y|z" is stored as "x|y||z".
    EXPECT_EQ(EncodeExpression(c.text), c.stored) << c.text;
    EXPECT_EQ(DecodeExpression(c.stored), c.text) << c.stored;
  }
  // A lone CR or LF would split the stored line: each is one break too.
  EXPECT_EQ(EncodeExpression("a\nb\rc"), "a|b|c");
  // A bar before a break reads back after it: the stored form cannot tell them apart.
  EXPECT_EQ(EncodeExpression("|\r\n"), "|||");
  EXPECT_EQ(DecodeExpression("|||"), "\r\n|");
}

// Only wholly empty text turns everything on. Once there is any text, a name that is absent counts
// as off, and so does a value other than True in some mix of case, such as Yes.
TEST(ExpressionEncoding, HighlightTextWrittenWithClearReadWithEitherName) {
  EXPECT_EQ(HighlightText(kHighlightSelect | kHighlightMask, false), "Select=True|Zoom=False|Clear=False|Mask=True");
  EXPECT_EQ(HighlightText(kHighlightZoom, true), "Select=False|Zoom=True|Clear=True|Mask=False");
  struct {
    const char* text;
    uint8_t flags;
    bool clear;
  } cases[] = {
      {"", 7, true},  // nothing stored: everything on
      {"Select=True|Zoom=False|Clear=False|Mask=True", kHighlightSelect | kHighlightMask, false},
      {"Select=False|Zoom=true|Clear=TRUE|Mask=False", kHighlightZoom, true},
      {"Zoom=True|ClearExisting=True", kHighlightZoom, true},
      {"Clear=True|ClearExisting=False", 0, false},  // the reader's own name wins
      {"Select=Yes", 0, false},
  };
  for (auto& c : cases) {
    // Both outputs start out wrong for every case, so a reader that left one untouched would be
    // caught.
    uint8_t flags = 99;
    bool clear = !c.clear;
    ReadHighlightText(c.text, flags, clear);
    EXPECT_EQ(flags, c.flags) << c.text;
    EXPECT_EQ(clear, c.clear) << c.text;
  }
}

// A new recent list already holds one entry, the "(All)" one, while a favourite list starts empty.
// The stored count includes that entry although its text is never written, hence 1 here with no
// expression beside it.
TEST_F(RecentExpressions, AnEmptyRecentListStoresOnlyItsCount) {
  Start();
  ASSERT_NE(GetRecentExpressionList(), nullptr);
  ASSERT_EQ(GetRecentExpressionList()->Count(), 1);
  EXPECT_TRUE(GetRecentExpressionList()->GetEntry(0)->AllEntry);
  EXPECT_EQ(GetRecentExpressionList()->GetEntry(0)->Description, "(All)");
  EXPECT_EQ(GetFavoriteExpressionList()->Count(), 0);
  Stop();
  EXPECT_EQ(GetRecentExpressionList(), nullptr);
  // The whole map is compared, so any further key written to the file fails the test.
  EXPECT_EQ(Recent(),
            (std::map<std::string, std::string>{{Key("NewFileFormat"), "True"}, {Key("RecentExpressionCount"), "1"}}));
  auto& favorite = store_.files["SIMFavoriteFilters.Txt"];
  EXPECT_EQ(favorite["Favorite SIM Filter Expressions/FavoriteExpressionCount"], "0");
}

TEST_F(RecentExpressions, EntriesComeBackAsSavedFromTheFileTheyWereWrittenTo) {
  Start();
  auto* recent = GetRecentExpressionList();
  // The all-entry sits at index 0, so this one gets index 1 in the list and number 2 in the file,
  // where numbering starts at 1.
  recent->AddExpression("a\r\nb", "two lines", false, kHighlightZoom);
  recent->AddExpression("|", "", true, kHighlightSelect | kHighlightMask);
  // An empty expression is refused: the stored count is 3, made up of the all-entry and the two
  // entries before this call.
  recent->AddExpression("", "ignored", true, 7);
  GetFavoriteExpressionList()->AddExpression("Fav", "mine", false, 0);
  Stop();
  // Written where Create looks, and looked for under the module's own name.
  for (const char* a : {"writer SIM SIMRecentFilters.Txt", "writer SIM SIMFavoriteFilters.Txt"})
    EXPECT_NE(std::find(store_.asked.begin(), store_.asked.end(), a), store_.asked.end()) << a;
  EXPECT_EQ(Recent()[Key("RecentExpressionCount")], "3");
  EXPECT_EQ(Recent().count(Key("RecentExpression1")), 0u);  // the all-entry is not stored
  EXPECT_EQ(Recent()[Key("RecentExpression2")], "a|b");
  EXPECT_EQ(Recent()[Key("RecentDescription2")], "two lines");
  EXPECT_EQ(Recent()[Key("RecentHighlightParams2")], "Select=False|Zoom=True|Clear=False|Mask=False");
  EXPECT_EQ(Recent()[Key("RecentExpression3")], "||");
  EXPECT_EQ(store_.files["SIMFavoriteFilters.Txt"]["Favorite SIM Filter Expressions/FavoriteExpression1"], "Fav");

  // Forgets the requests of the first round, so that positions 0 and 1 below belong to the second
  // start.
  store_.asked.clear();
  Start();
  EXPECT_EQ(store_.asked[0], "exists SIM SIMRecentFilters.Txt");
  EXPECT_EQ(store_.asked[1], "reader SIM SIMRecentFilters.Txt");
  // Fetched anew, since the earlier pointer belongs to the module that was stopped and the getter
  // gives null once its module is gone.
  recent = GetRecentExpressionList();
  ASSERT_EQ(recent->Count(), 3);
  EXPECT_EQ(recent->Strings(1), "a\r\nb");
  const TRecentExpression* e = recent->GetEntry(1);
  EXPECT_EQ(e->Description, "two lines");
  EXPECT_FALSE(e->ClearExisting);
  EXPECT_EQ(e->HighlightFlags, kHighlightZoom);
  EXPECT_EQ(recent->GetEntry(2)->Expression, "|");
  EXPECT_TRUE(recent->GetEntry(2)->ClearExisting);
  // An index behind the last entry gives null, not a failure.
  EXPECT_EQ(recent->GetEntry(3), nullptr);
  ASSERT_EQ(GetFavoriteExpressionList()->Count(), 1);
  EXPECT_EQ(GetFavoriteExpressionList()->GetEntry(0)->Description, "mine");
}

TEST_F(RecentExpressions, AFullListDropsTheNewEntry) {
  Start();
  for (auto* list : {GetRecentExpressionList(), GetFavoriteExpressionList()}) {
    // Adds one more than fits. The recent list has the all-entry in its first place and so takes
    // e1 to e99 and drops two; the favourites take e1 to e100 and drop one.
    for (int i = 1; i <= kMaxExpressionEntries + 1; ++i) list->AddExpression("e" + IntToStr(i), "", true, 7);
    ASSERT_EQ(list->Count(), kMaxExpressionEntries) << list->GetListKind();
    EXPECT_NE(list->Strings(kMaxExpressionEntries - 1), "e" + IntToStr(kMaxExpressionEntries + 1));
  }
  EXPECT_EQ(GetRecentExpressionList()->Strings(kMaxExpressionEntries - 1), "e99");  // behind the all-entry
  EXPECT_EQ(GetFavoriteExpressionList()->Strings(kMaxExpressionEntries - 1), "e100");
}

TEST_F(RecentExpressions, MoveKeepsTheEntryAndTellsTheListeners) {
  Start();
  auto* list = GetFavoriteExpressionList();
  for (const char* e : {"x", "y", "z"}) list->AddExpression(e, std::string("about ") + e, true, 7);
  int told = 0;
  // Adds one only if the listener is handed this very list, so the count checks the argument too.
  list->AddChangeListener([&](TRecentExpressionList* l) { told += l == list; });
  TRecentExpression* x = list->GetEntry(0);
  // Takes x, y, z to y, z, x. The move onto its own place after it changes nothing and must not
  // tell the listeners, which is why one call is expected from two moves.
  list->Move(0, 2);
  list->Move(1, 1);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(list->Strings(2), "x");
  // The same object, not a copy: a pointer to an entry stays good across a move.
  EXPECT_EQ(list->GetEntry(2), x);
  EXPECT_EQ(x->Description, "about x");
  list->Delete(2);
  // An index out of range is ignored, so only the delete before it lowers the count from 3 to 2.
  list->Delete(7);
  EXPECT_EQ(list->Count(), 2);
}

TEST_F(RecentExpressions, OldFormatBlocksEndAtAnEmptyLine) {
  Start();
  const std::string file = (dir_ / "old.txt").string();
  // Holds two ended blocks, then an additional empty line, then text with no empty line after it.
  // The additional line must not make an empty entry, and the unended text is left out, so two
  // entries remain.
  std::ofstream(file) << "a\r\nb\r\n\r\nc\r\n\r\n\r\nnot ended\r\n";
  auto* list = GetFavoriteExpressionList();
  list->LoadFromFile(file);
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Strings(0), "a\r\nb");
  EXPECT_EQ(list->Strings(1), "c");
  // The old format carries expressions alone, so the other fields get defaults: clearing on, all
  // three highlight flags set (7) and no description.
  EXPECT_TRUE(list->GetEntry(0)->ClearExisting);
  EXPECT_EQ(list->GetEntry(0)->HighlightFlags, 7);
  EXPECT_EQ(list->GetEntry(1)->Description, "");
}
