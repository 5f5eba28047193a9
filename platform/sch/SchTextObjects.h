#pragma once
// The schematic server's objects, each a kind, its fields ("Key=Value", the
// value to the end of its line, so "|" and any byte survive) and its
// children. Documents are read from text: a line naming a kind starts an
// object, the "Key=Value" lines after it are its fields. A component's
// objects follow it; an implementation's parameters follow it up to the
// line "EndImplementation" (or the next object that is no parameter).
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
  const std::map<std::string, std::string>& Fields() const { return fields_; }
  std::string DocumentPath;
  // An object of a kind this server does not keep: its lines as they were
  // read, written back as they stand.
  std::string Verbatim;
  // Of a document: its text as last read from or written to its file.
  std::string SavedText;

protected:
  HRESULT Get(const char* key, WideString& out) const;
  HRESULT Int(const std::string& key, int32_t& out) const;
  HRESULT SetInt(const std::string& key, int32_t value);
  HRESULT Put(const char* key, const WideString& value);
  // Flags are "True" and "False".
  HRESULT Flag(const char* key, bool& out) const;
  HRESULT SetFlag(const char* key, bool value);
  std::map<std::string, std::string> fields_;
  std::vector<TIntf<ISch_BasicContainer>> children_;
};

// The object of a kind code (eSchComponent, ePin, ...); null for a kind the
// server does not make.
TIntf<ISch_BasicContainer> NewSchObject(int32_t kind);
TSchObjectData* SchData(ISch_BasicContainer* object);
// A copy with copies of the children, on no document.
TIntf<ISch_BasicContainer> ReplicateSchObject(ISch_BasicContainer* object);

constexpr const char* kEndImplementation = "EndImplementation";
// The kind code of an object kept as it was read (no kind of the host's).
constexpr int32_t eSchKeptAsRead = -2;

// A sheet or library read from its text file; null when it cannot be read.
// A .SchLib file makes a library (ISch_Lib), any other a sheet.
TIntf<ISch_Document> ReadSchDocument(const std::string& path);
// Writes the document in the form ReadSchDocument reads, through a temporary
// file beside the target: E_FAIL and nothing written for a field whose
// value holds a line break, and when the file cannot be written; the old
// file stays whole either way.
HRESULT WriteSchDocument(ISch_BasicContainer* document, const std::string& path);
// The document's text as WriteSchDocument writes it.
std::string SchDocumentText(ISch_BasicContainer* document);
// Whether it differs from what its file held when last read or written.
bool SchDocumentModified(ISch_BasicContainer* document);
// The kind's name in the text files; empty for a kind the server does not keep.
std::string SchKindName(int32_t kind);
