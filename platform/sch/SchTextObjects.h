#pragma once
// The schematic server's objects, each a kind, its fields ("Key=Value", the
// value to the end of its line, so "|" and any byte survive) and its
// children. Documents are read from text: a line naming a kind starts an
// object, the "Key=Value" lines after it are its fields.
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "HostSch.h"

class TSchObjectData {
public:
  virtual ~TSchObjectData() = default;
  std::string Field(const std::string& key) const;
  int IntField(const std::string& key) const;
  void SetField(const std::string& key, const std::string& value) { fields_[key] = value; }
  std::vector<TIntf<ISch_BasicContainer>>& Children() { return children_; }
  std::string DocumentPath;

protected:
  HRESULT Get(const char* key, WideString& out) const;
  HRESULT Int(const char* key, int32_t& out) const;
  HRESULT Put(const char* key, const WideString& value);
  std::map<std::string, std::string> fields_;
  std::vector<TIntf<ISch_BasicContainer>> children_;
};

// The object of a kind code (eSchComponent, ePin, ...); null for a kind the
// server does not make.
TIntf<ISch_BasicContainer> NewSchObject(int32_t kind);
TSchObjectData* SchData(ISch_BasicContainer* object);
// A copy with copies of the children, on no document.
TIntf<ISch_BasicContainer> ReplicateSchObject(ISch_BasicContainer* object);

// A sheet or library read from its text file; null when it cannot be read.
TIntf<ISch_Document> ReadSchDocument(const std::string& path);
