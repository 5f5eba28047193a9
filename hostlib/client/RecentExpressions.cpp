/*
 * Keeps the lists of recent and favourite filter expressions and stores them through the host's
 * options store. The hooks tie the lists to the server module: its creation makes both, its
 * destruction saves and frees them. Create has to learn the module name before it can form the
 * storage file name; it then loads that file or, when nothing is stored, the example file. Each
 * row's text is the expression and its object a TRecentExpression that the list owns, which is why
 * the methods that remove or move rows are replaced here.
 */
#include "RecentExpressions.h"
#include "ClientHolder.h"
#include "ParameterList.h"
#include "ServerModule.h"
#include "SettingsPaths.h"
#include "SysUtils.h"

namespace {
struct RecentExpressionsState {
  std::unique_ptr<TRecentExpressionList> recent, favorite;
};
RecentExpressionsState& ExpressionLists() {
  static RecentExpressionsState s;
  return s;
}

// Empty without a client; loading and saving test for that.
TIntf<IOptionsManager> RecentExpressionsStore() {
  TIntf<IOptionsManager> store;
  if (auto client = GetClient()) CheckHost(client->GetOptionsStore(store.Put()), "GetOptionsStore");
  return store;
}

// A name that is missing counts as false.
bool RecentExpressionsIsTrue(const std::string& text, const std::string& name) {
  std::string value;
  return GetParameterValue(text.c_str(), name, value) && SameText(value, "True");
}

const char* RecentExpressionsBool(bool v) { return v ? "True" : "False"; }
}  // namespace

// A "|" is doubled and a line break becomes a single "|", so the result fits on one stored line:
// "a|b\r\nc" becomes "a||b|c".
std::string EncodeExpression(const std::string& expression) {
  std::string out;
  for (size_t i = 0; i < expression.size(); ++i) {
    const char c = expression[i];
    if (c == '|') out += "||";
    else if (c == '\r' || c == '\n') {
      // CR LF is one break; a lone CR or LF would end the stored line early.
      if (c == '\r' && i + 1 < expression.size() && expression[i + 1] == '\n') ++i;
      out += '|';
    } else out += c;
  }
  return out;
}

// Goes from the end to the start, so that erasing and inserting do not shift characters still to
// be visited. In "a||b|c" the last "|" follows "b" and becomes CR LF; the next one has a
// neighbour, so one of the pair goes, giving "a|b\r\nc". A lone CR or LF that was encoded comes
// back as CR LF.
std::string DecodeExpression(const std::string& stored) {
  std::string text = stored;
  for (size_t i = text.size(); i-- > 0;) {
    if (text[i] != '|') continue;
    text.erase(i, 1);
    if (i > 0 && text[i - 1] == '|') --i;  // the pair's first "|" stays and is passed over
    else text.insert(i, "\r\n");
  }
  return text;
}

// The select flag alone with clearing on gives "Select=True|Zoom=False|Clear=True|Mask=False".
std::string HighlightText(uint8_t flags, bool clearExisting) {
  return std::string("Select=") + RecentExpressionsBool(flags & kHighlightSelect) +
         "|Zoom=" + RecentExpressionsBool(flags & kHighlightZoom) + "|Clear=" + RecentExpressionsBool(clearExisting) +
         "|Mask=" + RecentExpressionsBool(flags & kHighlightMask);
}

void ReadHighlightText(const std::string& text, uint8_t& flags, bool& clearExisting) {
  // An entry stored without highlight settings gets all three flags and clears the existing ones.
  if (text.empty()) {
    flags = kHighlightMask | kHighlightZoom | kHighlightSelect;
    clearExisting = true;
    return;
  }
  // These lookups pass the same text, so GetParameterValue parses it once for all of them.
  flags = uint8_t((RecentExpressionsIsTrue(text, "Zoom") ? kHighlightZoom : 0) |
                  (RecentExpressionsIsTrue(text, "Select") ? kHighlightSelect : 0) |
                  (RecentExpressionsIsTrue(text, "Mask") ? kHighlightMask : 0));
  // Written as "Clear": a text without "ClearExisting" takes that one, so the
  // flag survives a save and reload.
  std::string value;
  clearExisting = GetParameterValue(text.c_str(), "ClearExisting", value) ? SameText(value, "True")
                                                                          : RecentExpressionsIsTrue(text, "Clear");
}

TRecentExpressionList::TRecentExpressionList() { CaseSensitive = true; }

TRecentExpressionList::~TRecentExpressionList() { Clear(); }

void TRecentExpressionList::Create() {
  AddAllEntry();
  if (auto module = GetServerModule()) {
    WideString name;
    CheckHost(module->GetModuleName(name), "GetModuleName");
    moduleName_ = WideToUtf8(name);
  }
  const std::string file = StorageFileName();
  bool stored = false;
  if (auto store = RecentExpressionsStore())
    CheckHost(store->OptionsExist(Utf8ToWide(moduleName_), Utf8ToWide(file), stored), "OptionsExist");
  if (stored) LoadFromFile(file);
  else LoadDefaults();
}

// Takes the list over and frees it on return, also when saving throws. The destructor itself does
// not save, so a list let go in another way loses its changes.
void TRecentExpressionList::Destroy(std::unique_ptr<TRecentExpressionList> list) {
  if (list) list->Save();
}

std::string TRecentExpressionList::StorageFileName() const {
  return GetUserAppDataFolder() + moduleName_ + GetListKind() + "Filters.Txt";
}
// The list kind is not part of this name: the kinds share one example file per module and are told
// apart in it by their section names.
std::string TRecentExpressionList::ExampleFileName() const {
  return GetExeFolder() + "System/Example" + moduleName_ + "Filters.Txt";
}
std::string TRecentExpressionList::SectionName() const {
  return GetListKind() + " " + moduleName_ + " Filter Expressions";
}

// Without an example file the list keeps just its "(All)" entry.
void TRecentExpressionList::LoadDefaults() {
  const std::string example = ExampleFileName();
  if (FileExists(example)) LoadFromFile(example);
}

void TRecentExpressionList::AddAllEntry() {
  auto entry = std::make_unique<TRecentExpression>();
  entry->Description = "(All)";
  entry->AllEntry = true;
  // Added directly, because AddExpression refuses an empty expression. From here on the list owns
  // the entry.
  AddObject("", entry.release());
}

void TRecentExpressionList::AddExpression(const std::string& expression, const std::string& description,
                                          bool clearExisting, uint8_t highlightFlags) {
  if (expression.empty()) return;
  auto entry = std::make_unique<TRecentExpression>();
  entry->Expression = expression;
  entry->Description = description;
  entry->ClearExisting = clearExisting;
  entry->HighlightFlags = highlightFlags;
  AddObject(expression, entry.release());
  // The limit counts rows of every sort, the "(All)" entry included; the last row is the one that
  // goes.
  if (Count() > kMaxExpressionEntries) Delete(Count() - 1);
}

// Null outside the range. The cast relies on rows being added with a TRecentExpression as their
// object.
TRecentExpression* TRecentExpressionList::GetEntry(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return static_cast<TRecentExpression*>(Objects(index));
}

void TRecentExpressionList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  // Holds the entry until the base has removed its row, and frees it when the method returns.
  std::unique_ptr<TObject> owned(Objects(index));
  TStringList::Delete(index);
}

// The target is an index in the list after the removal: moving 0 to 2 in a, b, c leaves b, c,
// which then becomes b, c, a.
void TRecentExpressionList::Move(int from, int to) {
  if (from == to || from < 0 || from >= Count()) return;
  // The entry travels with its text; the base's move would free it on the way.
  const std::string text = Strings(from);
  TObject* entry = Objects(from);
  BeginUpdate();
  // The base's method, since this class's Delete would free the entry that is put back next.
  TStringList::Delete(from);
  TStringList::InsertItem(to, text, entry);
  EndUpdate();
  // Told after EndUpdate, when the row is in its new place.
  for (auto& listener : listeners_) listener(this);
}

void TRecentExpressionList::Clear() {
  // Frees the entries while the rows can still be read; the base then drops the rows.
  for (int i = 0; i < Count(); ++i) std::unique_ptr<TObject> owned(Objects(i));
  TStringList::Clear();
}

void TRecentExpressionList::Save() {
  auto store = RecentExpressionsStore();
  if (!store) return;
  // The same file Create and LoadFromFile read, so what is saved comes back.
  TIntf<IOptionsWriter> writer;
  CheckHost(store->GetOptionsWriter(Utf8ToWide(moduleName_), Utf8ToWide(StorageFileName()), writer.Put()),
            "GetOptionsWriter");
  if (!writer) return;
  const WideString section = Utf8ToWide(SectionName());
  const std::string kind = GetListKind();
  // Without this, a list that has become shorter would leave its old numbered keys behind.
  CheckHost(writer->EraseSection(section), "EraseSection");
  // LoadFromFile chooses the format by this mark.
  CheckHost(writer->WriteString(section, u"NewFileFormat", u"True"), "WriteString");
  CheckHost(writer->WriteInteger(section, Utf8ToWide(kind + "ExpressionCount"), Count()), "WriteInteger");
  // Keys are the index plus 1 and the stored count is the full row count, so the reader's run from
  // 1 to the count reaches the last key. With three rows and a first stored index of 1, keys 2 and
  // 3 are written under a count of 3; key 1 reads as empty and is skipped on loading.
  for (int i = FirstStoredIndex(); i < Count(); ++i) {
    const TRecentExpression* entry = GetEntry(i);
    const std::string p = IntToStr(i + 1);
    CheckHost(writer->WriteString(section, Utf8ToWide(kind + "Expression" + p),
                                  Utf8ToWide(EncodeExpression(entry->Expression))),
              "WriteString");
    CheckHost(writer->WriteString(section, Utf8ToWide(kind + "Description" + p), Utf8ToWide(entry->Description)),
              "WriteString");
    CheckHost(writer->WriteString(section, Utf8ToWide(kind + "HighlightParams" + p),
                                  Utf8ToWide(HighlightText(entry->HighlightFlags, entry->ClearExisting))),
              "WriteString");
  }
}

void TRecentExpressionList::LoadFromFile(const std::string& fileName) {
  TIntf<IOptionsReader> reader;
  if (auto store = RecentExpressionsStore())
    CheckHost(store->GetOptionsReader(Utf8ToWide(moduleName_), Utf8ToWide(fileName), reader.Put()), "GetOptionsReader");
  const WideString section = Utf8ToWide(SectionName());
  WideString format;
  if (reader) CheckHost(reader->ReadString(section, u"NewFileFormat", u"", format), "ReadString");
  // Without a reader the format stays empty and this branch returns, so the reader is set in all
  // the code after it.
  if (!SameText(WideToUtf8(format), "True")) {
    TStringList lines;
    if (lines.LoadFromFile(fileName)) {
      std::vector<std::string> text;
      for (int i = 0; i < lines.Count(); ++i) text.push_back(lines.Strings(i));
      ReadOldFormat(text);
    }
    return;
  }
  const std::string kind = GetListKind();
  int32_t count = 0;
  CheckHost(reader->ReadInteger(section, Utf8ToWide(kind + "ExpressionCount"), 0, count), "ReadInteger");
  for (int p = 1; p <= count; ++p) {
    WideString expression, description, highlight;
    const std::string n = IntToStr(p);
    CheckHost(reader->ReadString(section, Utf8ToWide(kind + "Expression" + n), u"", expression), "ReadString");
    CheckHost(reader->ReadString(section, Utf8ToWide(kind + "Description" + n), u"", description), "ReadString");
    CheckHost(reader->ReadString(section, Utf8ToWide(kind + "HighlightParams" + n), u"", highlight), "ReadString");
    const std::string text = DecodeExpression(WideToUtf8(expression));
    // Passes over numbers that have no expression stored.
    if (text.empty()) continue;
    uint8_t flags = 0;
    bool clearExisting = false;
    ReadHighlightText(WideToUtf8(highlight), flags, clearExisting);
    AddExpression(text, WideToUtf8(description), clearExisting, flags);
  }
}

// Lines up to an empty line form one expression: "A", "B", "", "C", "" gives "A\r\nB" and "C".
// Further empty lines add nothing, as AddExpression refuses an empty expression. This format has
// no descriptions or highlight settings, so each entry gets the defaults.
void TRecentExpressionList::ReadOldFormat(const std::vector<std::string>& lines) {
  std::string expression;
  for (const std::string& line : lines) {
    if (!line.empty()) {
      expression += (expression.empty() ? "" : "\r\n") + line;
      continue;
    }
    AddExpression(expression, "", true, kHighlightMask | kHighlightZoom | kHighlightSelect);
    expression.clear();
  }
}

// Has to run before the server module is created, or the creation hook comes too late to make the
// lists.
void InstallExpressionListHooks() {
  TServerModule::CreationHook() = [](TServerModule&) {
    auto& s = ExpressionLists();
    s.recent = NewExpressionList<TRecentExpressionList>();
    s.favorite = NewExpressionList<TFavoriteExpressionList>();
  };
  TServerModule::DestructionHook() = [](TServerModule&) {
    auto& s = ExpressionLists();
    // Runs inside the module's destructor: a store that cannot be written
    // loses the lists rather than the host.
    for (auto* list : {&s.recent, &s.favorite}) {
      // Each list has its own try, so a failure with the recent list does not keep the favourites
      // from being saved.
      try {
        TRecentExpressionList::Destroy(std::move(*list));
      } catch (const std::exception&) {
      }
      list->reset();
    }
  };
}

// Null until the module's creation hook has run and again after its destruction hook; the list
// stays owned here.
TRecentExpressionList* GetRecentExpressionList() { return ExpressionLists().recent.get(); }
TRecentExpressionList* GetFavoriteExpressionList() { return ExpressionLists().favorite.get(); }
