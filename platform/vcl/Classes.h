#pragma once
// String lists and streams of the class library.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "SysUtils.h"

class TObject {
public:
  virtual ~TObject() = default;
};

class EStreamError : public Exception {
  using Exception::Exception;
};
class EStringListError : public Exception {
  using Exception::Exception;
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TObject {
public:
  int Count() const { return int(items_.size()); }
  const std::string& Strings(int i) const { return items_.at(size_t(i)).text; }
  void SetString(int i, const std::string& s);
  TObject* Objects(int i) const { return items_.at(size_t(i)).object; }
  int Add(const std::string& s) { return AddObject(s, nullptr); }
  int AddObject(const std::string& s, TObject* object);
  void Insert(int i, const std::string& s);
  void Delete(int i);
  void Clear() { items_.clear(); }
  int IndexOf(const std::string& s) const;
  // Sorted lists: binary search; answers whether found and the insert index.
  bool Find(const std::string& s, int& index) const;
  int IndexOfName(const std::string& name) const;
  std::string Names(int i) const;
  std::string ValueFromIndex(int i) const;
  std::string Values(const std::string& name) const;
  void SetValue(const std::string& name, const std::string& value);
  std::string Text() const;  // lines joined with "\n", each ended
  void SetText(const std::string& text);
  bool LoadFromFile(const std::string& path);
  bool SaveToFile(const std::string& path) const;
  bool Sorted = false;
  bool CaseSensitive = false;
  TDuplicates Duplicates = TDuplicates::dupIgnore;
  void Sort();

private:
  struct Item {
    std::string text;
    TObject* object;
  };
  int Compare(const std::string& a, const std::string& b) const;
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
  TFileStream(const std::string& path, unsigned mode);  // EStreamError when it cannot open
  ~TFileStream() override;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;

private:
  int fd_ = -1;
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
