#pragma once
// The filter expressions a server module remembers: the recent list and the
// favourite list, each kept as a file of the host's options store.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "Classes.h"

// Highlight flags of an entry.
constexpr uint8_t kHighlightMask = 1, kHighlightZoom = 2, kHighlightSelect = 4;
constexpr int kMaxExpressionEntries = 100;

class TRecentExpression : public TObject {
public:
  std::string Expression;  // may hold line breaks
  std::string Description;
  bool AllEntry = false;
  bool ClearExisting = false;
  uint8_t HighlightFlags = 0;
};

// Each string is an expression; its object the owned entry.
class TRecentExpressionList : public TStringList {
public:
  using TChangeListener = std::function<void(TRecentExpressionList*)>;
  TRecentExpressionList();
  ~TRecentExpressionList() override;
  TRecentExpressionList(const TRecentExpressionList&) = delete;
  TRecentExpressionList& operator=(const TRecentExpressionList&) = delete;

  // The creation steps, which call the kind's own operations: the all-entry,
  // the module name, then the stored file or the defaults.
  void Create();
  // Saves, then frees the list.
  static void Destroy(std::unique_ptr<TRecentExpressionList> list);

  virtual std::string GetListKind() const { return "Recent"; }
  virtual void LoadDefaults();
  virtual void AddAllEntry();
  virtual int FirstStoredIndex() const { return 1; }

  // Nothing for an empty expression; a list grown past the limit drops its last entry.
  void AddExpression(const std::string& expression, const std::string& description, bool clearExisting,
                     uint8_t highlightFlags);
  TRecentExpression* GetEntry(int index) const;
  void Delete(int index) override;
  void Move(int from, int to) override;
  void Clear() override;
  void Save();
  void LoadFromFile(const std::string& fileName);

  const std::string& ModuleName() const { return moduleName_; }
  // module + kind + "Filters.Txt" in the user's application-data folder.
  std::string StorageFileName() const;
  std::string ExampleFileName() const;
  std::string SectionName() const;
  void AddChangeListener(TChangeListener listener) { listeners_.push_back(std::move(listener)); }

  // The old format: blocks of non-empty lines, each block ended by an empty line.
  void ReadOldFormat(const std::vector<std::string>& lines);

private:
  std::string moduleName_;
  std::vector<TChangeListener> listeners_;
};

class TFavoriteExpressionList : public TRecentExpressionList {
public:
  std::string GetListKind() const override { return "Favorite"; }
  void LoadDefaults() override {}
  void AddAllEntry() override {}
  int FirstStoredIndex() const override { return 0; }
};

template <class T>
std::unique_ptr<T> NewExpressionList() {
  auto list = std::make_unique<T>();
  list->Create();
  return list;
}

// "|" doubled, then each line break (CR LF, or a lone CR or LF) made one "|",
// so that an expression stays one line of the store.
std::string EncodeExpression(const std::string& expression);
// From the end: "||" gives "|", a lone "|" a CR LF line break.
std::string DecodeExpression(const std::string& stored);
// "Select=...|Zoom=...|Clear=...|Mask=..." with True or False.
std::string HighlightText(uint8_t flags, bool clearExisting);
// Empty gives all flags and clear; the clear flag is "ClearExisting", else "Clear".
void ReadHighlightText(const std::string& text, uint8_t& flags, bool& clearExisting);

// The server module's hooks: each module made after this keeps one recent
// and one favourite list, saved and freed with the module.
void InstallExpressionListHooks();
TRecentExpressionList* GetRecentExpressionList();
TRecentExpressionList* GetFavoriteExpressionList();
