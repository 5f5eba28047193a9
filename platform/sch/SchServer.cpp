/*
 * Runs the schematic server: the module registers the host's commands and hands out the server
 * object, which reads documents on demand and keeps them in one list. Lookups by path go through
 * Document, so a change made by one call is seen by the next. A library's number is its place in
 * that list, counted from 1. The command methods throw Exception on failure, while the interface
 * methods answer with result codes.
 */
#include "SchServer.h"
#include "HostParameters.h"
#include "SchComponentPainterView.h"
#include "SchPicture.h"
#include "SysUtils.h"

namespace {
// Clears the caller's output and fails in one step, so a method can end with "return
// NoObject(out)". The void pointer lets it take the output of any interface type; a null one is
// skipped.
HRESULT NoObject(void* out) {
  if (out) *static_cast<void**>(out) = nullptr;
  return E_FAIL;
}
}  // namespace

namespace {
// Returns a reference so that the module's constructor and destructor can assign the pointer
// through it.
TSchServerModule*& CurrentModule() {
  static TSchServerModule* module = nullptr;
  return module;
}
}  // namespace

TSchServerModule::TSchServerModule(IClient* client) : THostModule(client, "SCH") {
  // The values a command needs; a missing one is an error of its caller.
  auto value = [](const char* parameters, const char* name) {
    // An empty value counts as missing, so the command methods never get an empty path or
    // reference from here.
    std::string v;
    if (!THostParameters(parameters).Find(name, v) || v.empty())
      throw Exception(std::string("SCH: the parameter ") + name + " is missing");
    return v;
  };
  // value is captured by copy because it is a local of the constructor and is gone by the time a
  // command runs.
  RegisterCommand("SetCurrentComponent", [this, value](IServerView*, const char* p) {
    server_.SetCurrentComponent(value(p, "FileName"), value(p, "LibReference"));
  });
  RegisterCommand("SaveDocument",
                  [this, value](IServerView*, const char* p) { server_.SaveDocument(value(p, "FileName")); });
  RegisterCommand("Snapshot", [this, value](IServerView*, const char* p) {
    server_.Snapshot(value(p, "FileName"), value(p, "LibReference"), value(p, "Picture"));
  });
  // The module constructed last becomes the current one.
  CurrentModule() = this;
}

TSchServerModule::~TSchServerModule() {
  // The comparison keeps a module that goes away from clearing the entry of a newer one.
  if (CurrentModule() == this) CurrentModule() = nullptr;
}
TSchServerModule* TSchServerModule::Current() { return CurrentModule(); }

HRESULT TSchServerModule::QueryInterface(const TGUID& iid, void** out) {
  // server_ is a part of the module, so the reference is counted on the module: whoever holds the
  // server interface keeps the whole module alive.
  if (out && iid == ISch_ServerInterface::IID) {
    *out = static_cast<ISch_ServerInterface*>(&server_);
    AddRef();
    return S_OK;
  }
  return THostModule::QueryInterface(iid, out);
}

// Returns a pointer borrowed from documents_, or null when the file cannot be read; then number
// stays as it was. Paths are compared as exact text, letter case included.
ISch_Document* TSchServer::Document(const std::string& path, int32_t* number) {
  for (size_t i = 0; i < documents_.size(); ++i) {
    WideString f;
    documents_[i]->GetFileName(f);
    if (WideToUtf8(f) == path) {
      if (number) *number = int32_t(i + 1);
      return documents_[i].Get();
    }
  }
  auto doc = ReadSchDocument(path);
  if (!doc) return nullptr;
  // Appending leaves the numbers already given out unchanged: with two documents loaded, the next
  // becomes 3.
  documents_.push_back(doc);
  if (number) *number = int32_t(documents_.size());
  return doc.Get();
}

HRESULT TSchServer::GetSchDocumentByPath(const WideString& path, ISch_Document** out) {
  return ReturnIntf(Document(WideToUtf8(path)), out);
}

// Components and pins get starting field values; other kinds are returned as NewSchObject makes
// them. The second argument is ignored.
HRESULT TSchServer::SchObjectFactory(int32_t kind, int32_t, ISch_BasicContainer** out) {
  auto object = NewSchObject(kind);
  if (!object) return NoObject(out);
  // What the library editor gives a new object before anyone sets it.
  auto* data = SchData(object.Get());
  if (kind == eSchComponent) {
    data->SetField("PartCount", "1");
    data->SetField("CurrentPartId", "1");
    data->SetField("DisplayMode", "0");
  } else if (kind == ePin) data->SetField("Electrical", "4");
  return ReturnIntf(object.Get(), out);
}

HRESULT TSchServer::GetCurrentSchDocument(ISch_Document** out) {
  // The host's current document, when it is a schematic sheet or library.
  TIntf<IServerView> view;
  TIntf<IServerDocument> document;
  // document stays empty when there is no client, no current view or no owner document, and the
  // next test catches all three.
  if (client_ && Succeeded(client_->GetCurrentView(view.Put())) && view) view->GetOwnerDocument(document.Put());
  WideString kind, file;
  if (!document || !Succeeded(document->GetKind(kind)) || !Succeeded(document->GetFileName(file))) return NoObject(out);
  const std::string k = WideToUtf8(kind);
  if (!SameText(k, "SchLib") && !SameText(k, "Sch") && !SameText(k, "SchDoc")) return NoObject(out);
  // The host's document gives only the kind and path. The object returned comes from the server's
  // own list and is read in if it is not there yet.
  ISch_Document* doc = Document(WideToUtf8(file));
  return doc ? ReturnIntf(doc, out) : NoObject(out);
}

// For the commands, which report by exception: the result is never null, so callers use it without
// a test.
ISch_Document* TSchServer::RequireDocument(const std::string& path) {
  ISch_Document* doc = Document(path);
  if (!doc) throw Exception("SCH: cannot read " + path);
  return doc;
}

// Returns the first component whose reference matches, letter case ignored. It throws instead of
// returning an empty interface, so callers can call Get() on the result directly.
TIntf<ISch_Component> TSchServer::FindComponent(ISch_Document* doc, const std::string& libRef) {
  int32_t count = 0;
  doc->GetChildCount(count);
  for (int32_t i = 0; i < count; ++i) {
    TIntf<ISch_BasicContainer> child;
    doc->GetChild(i, child.Put());
    auto c = child.As<ISch_Component>();
    WideString ref;
    if (c && Succeeded(c->GetLibReference(ref)) && SameText(WideToUtf8(ref), libRef)) return c;
  }
  throw Exception("SCH: no component " + libRef + " in " + WideToUtf8([&] {
                    WideString f;
                    doc->GetFileName(f);
                    return f;
                  }()));
}

void TSchServer::SetCurrentComponent(const std::string& file, const std::string& libRef) {
  ISch_Document* doc = RequireDocument(file);
  auto library = TIntf<ISch_Document>(doc).As<ISch_Lib>();
  if (!library) throw Exception("SCH: " + file + " is no schematic library");
  // The component is looked up before the library is called, so an unknown reference throws and
  // leaves the current component as it was.
  CheckHostCall(library->SetCurrentSchComponent(FindComponent(doc, libRef).Get()), "SetCurrentSchComponent");
}

void TSchServer::SaveDocument(const std::string& file) {
  ISch_Document* doc = RequireDocument(file);
  if (auto library = TIntf<ISch_Document>(doc).As<ISch_Lib>()) {
    int32_t edits = 0;
    // Any edit count other than zero blocks the save; documents that are no library skip this
    // test.
    library->GetEditCount(edits);
    // Half an edit is no library to keep.
    if (edits != 0) throw Exception("SCH: " + file + " is being edited");
  }
  if (!Succeeded(doc->SaveToFile(u""))) throw Exception("SCH: cannot write " + file);
}

std::vector<std::string> TSchServer::ModifiedDocuments() const {
  std::vector<std::string> paths;
  for (const auto& doc : documents_)
    if (SchDocumentModified(doc.Get())) paths.push_back(SchData(doc.Get())->DocumentPath);
  return paths;
}

void TSchServer::Snapshot(const std::string& file, const std::string& libRef, const std::string& png) {
  std::string error;
  // The reference FindComponent returns lives until the whole expression ends, which keeps the
  // component alive while the picture is written.
  if (!WriteSchComponentPicture(FindComponent(RequireDocument(file), libRef).Get(), png, error))
    throw Exception("SCH: " + error);
}

HRESULT TSchServer::DestroySchObject(ISch_BasicContainer* object) {
  // The caller's references keep the shell until they go; its children go now.
  if (!object) return E_POINTER;
  // An object without data has no children to clear but is still counted as destroyed.
  if (auto* data = SchData(object)) data->Children().clear();
  ++destroyed_;
  return S_OK;
}

HRESULT TSchServer::ReplicateSchObject(ISch_BasicContainer* object, ISch_BasicContainer** out) {
  // The leading :: picks the free function; without it the name would mean this method.
  auto copy = ::ReplicateSchObject(object);
  return copy ? ReturnIntf(copy.Get(), out) : NoObject(out);
}

// library counts from 1, but component is the index from 0 among all children, not just
// components. A component at child index 3 of the second loaded document gives 2 and 3. Since
// component 0 is a valid answer, callers must go by the result code.
HRESULT TSchServer::GetLibraryComponentId(const WideString& file, const WideString& libRef, int32_t& library,
                                          int32_t& component) {
  library = component = 0;
  ISch_Document* doc = Document(WideToUtf8(file), &library);
  int32_t count = 0;
  if (!doc || !Succeeded(doc->GetChildCount(count))) return E_FAIL;
  for (int32_t i = 0; i < count; ++i) {
    TIntf<ISch_BasicContainer> child;
    doc->GetChild(i, child.Put());
    auto c = child.As<ISch_Component>();
    WideString ref;
    if (c && Succeeded(c->GetLibReference(ref)) && SameText(WideToUtf8(ref), WideToUtf8(libRef))) {
      component = i;
      return S_OK;
    }
  }
  // Document has already filled in the number, so it is taken back when the component is not
  // found.
  library = 0;
  return E_FAIL;
}

HRESULT TSchServer::LoadLibraryComponentById(int32_t library, int32_t component, ISch_Component** out) {
  // Numbers start at 1, so with two documents loaded 1 and 2 pass and 0 and 3 do not; entry 2 is
  // documents_[1].
  if (library < 1 || size_t(library) > documents_.size()) return NoObject(out);
  TIntf<ISch_BasicContainer> child;
  if (!Succeeded(documents_[size_t(library - 1)]->GetChild(component, child.Put()))) return NoObject(out);
  // A copy: what the caller changes never reaches the library.
  auto copy = ::ReplicateSchObject(child.Get()).As<ISch_Component>();
  // copy is also empty when the child at that index is not a component, and the caller then gets
  // null and a failure.
  return copy ? ReturnIntf(copy.Get(), out) : NoObject(out);
}

HRESULT TSchServer::LoadLibraryComponent(const WideString& file, const WideString& libRef, ISch_Component** out) {
  int32_t library = 0, component = 0;
  // Finding the numbers reads the file in if needed, so the lookup by number that follows has its
  // document in the list.
  if (!Succeeded(GetLibraryComponentId(file, libRef, library, component))) return NoObject(out);
  return LoadLibraryComponentById(library, component, out);
}

HRESULT TSchServer::CreateComponentPainterView(IInterface** out) {
  if (!out) return E_POINTER;
  // Detach passes the only reference on to the caller, who must release it. The pointer is the
  // external form side of the view; a component is set through ISch_ComponentPainterView, which
  // the same object implements.
  TIntf<IExternalForm> view(new TSchComponentPainterView);
  *out = view.Detach();
  return S_OK;
}
