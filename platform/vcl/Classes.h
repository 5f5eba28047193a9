#pragma once
// String lists and streams of the class library.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "SysUtils.h"
class TReplacingFile;

class TFiler;

class TObject {
public:
  virtual ~TObject() = default;
  // The class's own name, as the messages of the library quote it.
  std::string ClassName() const;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

class EComponentError : public Exception {
  using Exception::Exception;
};
class EReadError : public Exception {
  using Exception::Exception;
};

class TPersistent : public TObject {
public:
  // Copies what it can of source; a class that knows neither side raises
  // EConvertError "Cannot assign a X to a Y".
  virtual void Assign(TPersistent* source);
  // Names the values a form stream holds beyond the published properties
  // (TFiler::DefineProperty, DefineBinaryProperty); the filer reads or writes them.
  virtual void DefineProperties(TFiler* filer);

protected:
  virtual void AssignTo(TPersistent* dest);
};

enum TComponentStateBits : unsigned {
  csLoading = 1u << 0,
  csReading = 1u << 1,
  csWriting = 1u << 2,
  csDestroying = 1u << 3,
  csDesigning = 1u << 4,
  csFreeNotification = 1u << 5
};
using TComponentState = unsigned;
enum TOperation { opInsert, opRemove };
class TComponent;
// Runs after each insertion of a component into an owner (a module's own
// adjustments of what its forms hold). A component given its owner at
// construction is inserted while it is being built: only its TComponent part
// exists then.
using TInsertComponentHook = std::function<void(TComponent* owner, TComponent* component)>;
void SetInsertComponentHook(TInsertComponentHook hook);

// Components own components: an owner frees what it owns, and every
// component told with FreeNotification hears of another's end.
class TComponent : public TPersistent {
public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return int(components_.size()); }
  TComponent* Components(int i) const { return components_.at(size_t(i)); }
  int ComponentIndex() const;
  TComponent* FindComponent(const std::string& name) const;
  const std::string& Name() const { return name_; }
  // Names are identifiers, unique (ignoring case) among the owner's components.
  virtual void SetName(const std::string& name);
  TComponentState ComponentState() const { return state_; }
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  void DestroyComponents();
  // Marks this and what it owns as going away (csDestroying).
  void Destroying();
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);
  // Reading a form's definition ends by calling Loaded on each component.
  void BeginLoading() { state_ |= csLoading; }
  virtual void Loaded() { state_ &= ~csLoading; }
  // A writer marks what it writes (csWriting).
  void BeginWriting() { state_ |= csWriting; }
  void EndWriting() { state_ &= ~csWriting; }
  void SetDesigning(bool designing);
  // A component read from a form stream is placed inside the one it was nested in.
  virtual void SetParentComponent(TComponent*) {}
  // The components written as this one's children: by default, for the
  // root being written, the components it owns.
  virtual void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root);
  // A non-visual component's place on its form's design surface ("Left" and
  // "Top" in form streams): left in the low word, top in the high word.
  int32_t DesignInfo = 0;
  intptr_t Tag = 0;

protected:
  // Told of components inserted into or removed from the owner, and of the
  // end of those this one asked to hear about.
  virtual void Notification(TComponent* component, TOperation operation);
  void DefineProperties(TFiler* filer) override;

private:
  TComponent* owner_ = nullptr;
  std::string name_;
  TComponentState state_ = 0;
  std::vector<TComponent*> components_, notifies_;
};

class EStreamError : public Exception {
  using Exception::Exception;
};
// A file that cannot be created or written.
class EFCreateError : public EStreamError {
  using EStreamError::EStreamError;
};
class EStringListError : public Exception {
  using Exception::Exception;
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };

// A list of lines with an object each, whose storage a subclass provides by
// overriding the storage operations (Get, GetCount, Insert, Delete, Clear,
// and where it keeps them GetObject and PutObject); the rest is built on
// them and may be overridden too. OnChange fires after a change made
// outside BeginUpdate/EndUpdate, and once at the end of an update bracket
// that changed something; SetUpdateState hears the bracket open and close.
class TStrings : public TPersistent {
public:
  int Count() const { return GetCount(); }
  std::string Strings(int i) const { return Get(i); }
  void SetString(int i, const std::string& s) { Put(i, s); }
  TObject* Objects(int i) const { return GetObject(i); }
  void SetObject(int i, TObject* object) { PutObject(i, object); }
  int Add(const std::string& s) { return AddObject(s, nullptr); }
  virtual int AddObject(const std::string& s, TObject* object);
  void InsertObject(int i, const std::string& s, TObject* object) { InsertItem(i, s, object); }
  virtual void Insert(int i, const std::string& s) = 0;
  virtual void Delete(int i) = 0;
  virtual void Clear() = 0;
  virtual void Exchange(int a, int b);
  virtual void Move(int from, int to);
  virtual int IndexOf(const std::string& s) const;
  int IndexOfObject(TObject* object) const;
  // "Name=Value" lines.
  int IndexOfName(const std::string& name) const;
  std::string Names(int i) const;
  std::string ValueFromIndex(int i) const;
  std::string Values(const std::string& name) const;
  void SetValue(const std::string& name, const std::string& value);  // an empty value deletes the line
  std::string Text() const;                                          // lines joined with "\n", each ended
  // Lines split at CR, LF or CR LF, replacing these in one update.
  void SetText(const std::string& text);
  bool LoadFromFile(const std::string& path);
  bool SaveToFile(const std::string& path) const;
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }
  // From another list: its lines and objects replace these, in one update.
  void Assign(TPersistent* source) override;
  TNotifyEvent OnChange;

protected:
  virtual std::string Get(int i) const = 0;
  virtual int GetCount() const = 0;
  virtual TObject* GetObject(int i) const {
    (void)i;
    return nullptr;
  }
  // By default a replaced line is deleted and inserted again with its object.
  virtual void Put(int i, const std::string& s);
  virtual void PutObject(int i, TObject* object) { (void)i, (void)object; }
  // By default Insert, then PutObject.
  virtual void InsertItem(int i, const std::string& s, TObject* object);
  virtual void SetUpdateState(bool updating) { (void)updating; }
  // Ignoring case by default.
  virtual int CompareStrings(const std::string& a, const std::string& b) const;
  // Subclasses call it after each change of their storage.
  void Changed();

private:
  int updateCount_ = 0;
  bool changedInUpdate_ = false;
};

// A list that keeps its own lines, optionally sorted (Add then finds the
// place, and Duplicates says what a line already there does).
class TStringList : public TStrings {
public:
  // The list's own storage answers a reference, which callers may keep
  // while they do not change the list.
  const std::string& Strings(int i) const { return items_.at(size_t(i)).text; }
  int AddObject(const std::string& s, TObject* object) override;
  void Insert(int i, const std::string& s) override;  // clamped to 0 .. Count
  void Delete(int i) override;                        // out of range: nothing
  void Clear() override;
  void Exchange(int a, int b) override;
  int IndexOf(const std::string& s) const override;
  // Sorted lists: binary search; answers whether found and the insert index.
  bool Find(const std::string& s, int& index) const;
  bool Sorted = false;
  bool CaseSensitive = false;
  TDuplicates Duplicates = TDuplicates::dupIgnore;
  void Sort();

protected:
  std::string Get(int i) const override { return Strings(i); }
  int GetCount() const override { return int(items_.size()); }
  TObject* GetObject(int i) const override { return items_.at(size_t(i)).object; }
  void Put(int i, const std::string& s) override;
  void PutObject(int i, TObject* object) override;
  void InsertItem(int i, const std::string& s, TObject* object) override;
  int CompareStrings(const std::string& a, const std::string& b) const override;

private:
  struct Item {
    std::string text;
    TObject* object;
  };
  std::vector<Item> items_;
};

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TStream : public TObject {
public:
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t p) { Seek(p, soBeginning); }
  int64_t Size();
  void ReadBuffer(void* buffer, int64_t count);  // EStreamError when short
  void WriteBuffer(const void* buffer, int64_t count);
  int64_t CopyFrom(TStream& source, int64_t count);  // count 0: the whole source
};

enum : unsigned { fmOpenRead = 0, fmOpenWrite = 1, fmOpenReadWrite = 2, fmCreate = 0xFF00 };

class TFileStream : public TStream {
public:
  // EStreamError when it cannot open. fmCreate writes a new file that takes
  // the name when the stream is destroyed; the other modes never open a link
  // for writing.
  TFileStream(const std::string& path, unsigned mode);
  ~TFileStream() override;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;

private:
  int fd_ = -1;
  std::unique_ptr<TReplacingFile> created_;  // fmCreate: fd_ is its descriptor
};

class TMemoryStream : public TStream {
public:
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t size) {
    data_.resize(size_t(size));
    if (pos_ > size) pos_ = size;
  }
  const uint8_t* Memory() const { return data_.data(); }
  void Clear() {
    data_.clear();
    pos_ = 0;
  }
  bool LoadFromFile(const std::string& path);
  bool SaveToFile(const std::string& path) const;

private:
  std::vector<uint8_t> data_;
  int64_t pos_ = 0;
};
