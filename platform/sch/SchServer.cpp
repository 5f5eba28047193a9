#include "SchServer.h"
#include "SysUtils.h"

namespace {
HRESULT NoObject(void* out) {
  if (out) *static_cast<void**>(out) = nullptr;
  return E_FAIL;
}
}  // namespace

HRESULT TSchServerModule::QueryInterface(const TGUID& iid, void** out) {
  if (out && iid == ISch_ServerInterface::IID) {
    *out = static_cast<ISch_ServerInterface*>(&server_);
    AddRef();
    return S_OK;
  }
  return THostModule::QueryInterface(iid, out);
}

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
  documents_.push_back(doc);
  if (number) *number = int32_t(documents_.size());
  return doc.Get();
}

HRESULT TSchServer::GetSchDocumentByPath(const WideString& path, ISch_Document** out) {
  return ReturnIntf(Document(WideToUtf8(path)), out);
}

HRESULT TSchServer::SchObjectFactory(int32_t kind, int32_t, ISch_BasicContainer** out) {
  auto object = NewSchObject(kind);
  return object ? ReturnIntf(object.Get(), out) : NoObject(out);
}

HRESULT TSchServer::DestroySchObject(ISch_BasicContainer* object) {
  // The caller's references keep the shell until they go; its children go now.
  if (!object) return E_POINTER;
  if (auto* data = SchData(object)) data->Children().clear();
  ++destroyed_;
  return S_OK;
}

HRESULT TSchServer::ReplicateSchObject(ISch_BasicContainer* object, ISch_BasicContainer** out) {
  auto copy = ::ReplicateSchObject(object);
  return copy ? ReturnIntf(copy.Get(), out) : NoObject(out);
}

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
  library = 0;
  return E_FAIL;
}

HRESULT TSchServer::LoadLibraryComponentById(int32_t library, int32_t component, ISch_Component** out) {
  if (library < 1 || size_t(library) > documents_.size()) return NoObject(out);
  TIntf<ISch_BasicContainer> child;
  if (!Succeeded(documents_[size_t(library - 1)]->GetChild(component, child.Put()))) return NoObject(out);
  // A copy: what the caller changes never reaches the library.
  auto copy = ::ReplicateSchObject(child.Get()).As<ISch_Component>();
  return copy ? ReturnIntf(copy.Get(), out) : NoObject(out);
}

HRESULT TSchServer::LoadLibraryComponent(const WideString& file, const WideString& libRef, ISch_Component** out) {
  int32_t library = 0, component = 0;
  if (!Succeeded(GetLibraryComponentId(file, libRef, library, component))) return NoObject(out);
  return LoadLibraryComponentById(library, component, out);
}
