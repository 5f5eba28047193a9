/*
 * Wraps schematic implementations, components and libraries in small objects that answer the
 * host's model interfaces by forwarding to the wrapped object, so edits reach the document's own
 * objects. Implementations and components share one helper for their parameters, which reads the
 * children anew at each call. GetLibraryModel joins the parts: it finds the document, then the
 * component, then its SIM implementation, and returns one wrapper for each.
 */
#include "SchLibraryModels.h"
#include "SchServer.h"
#include "SchTextObjects.h"
#include "SysUtils.h"
#include "WinDialogs.h"

namespace {
std::string LibraryModelText(const WideString& s) { return WideToUtf8(s); }

// The parameter children of an object, by index, as name and value.
class TSchParameterSet {
public:
  explicit TSchParameterSet(ISch_BasicContainer* owner) : owner_(owner) {}
  // An index counts parameters only, not children. With the children pin, parameter A, line,
  // parameter B, A is 0 and B is 1. Since the list is rebuilt at each call, deleting A makes B
  // number 0.
  std::vector<TIntf<ISch_Parameter>> Items() const {
    std::vector<TIntf<ISch_Parameter>> list;
    for (auto& child : SchData(owner_.Get())->Children())
      if (auto p = child.As<ISch_Parameter>()) list.push_back(p);
    return list;
  }
  HRESULT Count(int32_t& n) const {
    n = int32_t(Items().size());
    return S_OK;
  }
  HRESULT Get(int32_t i, WideString& name, WideString& value) const {
    auto list = Items();
    // With two parameters only 0 and 1 pass; on failure name and value stay untouched.
    if (i < 0 || size_t(i) >= list.size()) return E_FAIL;
    list[size_t(i)]->GetName(name);
    return list[size_t(i)]->GetText(value);
  }
  // The parameter of the name (letter case ignored) takes the name as given.
  HRESULT Set(const WideString& name, const WideString& value) {
    // The first match wins and the loop ends there, so a later parameter of the same name keeps
    // its text. Setting "value" where "Value" exists renames it to "value" and adds no second one.
    for (auto& p : Items()) {
      WideString n;
      p->GetName(n);
      if (SameText(LibraryModelText(n), LibraryModelText(name))) {
        p->SetName(name);
        return p->SetText(value);
      }
    }
    // No parameter has the name, so a new one is made. It gets name and text before AddChild, so
    // the owner receives it complete.
    auto object = NewSchObject(eParameter);
    auto p = object.As<ISch_Parameter>();
    p->SetName(name);
    p->SetText(value);
    return owner_->AddChild(object.Get());
  }
  HRESULT Delete(int32_t i) {
    auto list = Items();
    if (i < 0 || size_t(i) >= list.size()) return E_FAIL;
    // The list still holds a reference, so the parameter outlives its removal until this call
    // returns.
    return owner_->RemoveChild(list[size_t(i)].Get());
  }

private:
  TIntf<ISch_BasicContainer> owner_;
};

class TSchModelImplementation : public TInterfacedObject<IModelImplementation> {
public:
  // Both members refer to the same object: impl_ for its own fields, parameters_ for its parameter
  // children.
  explicit TSchModelImplementation(ISch_Implementation* i) : impl_(i), parameters_(i) {}
  HRESULT GetModelName(WideString& v) override { return impl_->GetModelName(v); }
  HRESULT SetModelName(const WideString& v) override { return impl_->SetModelName(v); }
  HRESULT GetDescription(WideString& v) override { return impl_->GetDescription(v); }
  HRESULT SetDescription(const WideString& v) override { return impl_->SetDescription(v); }
  HRESULT GetPortMap(WideString& v) override { return impl_->GetPortMap(v); }
  HRESULT SetPortMap(const WideString& v) override { return impl_->SetPortMap(v); }
  HRESULT GetDatafileLinkCount(int32_t& n) override { return impl_->GetDatafileLinkCount(n); }
  HRESULT GetDatafileLinkLocation(int32_t i, WideString& location) override {
    // GetDatafileLink delivers three values at once; only the location is passed on, and the other
    // two are dropped.
    WideString entity, kind;
    return impl_->GetDatafileLink(i, entity, location, kind);
  }
  HRESULT GetParameterCount(int32_t& n) override { return parameters_.Count(n); }
  HRESULT GetParameter(int32_t i, WideString& n, WideString& v) override { return parameters_.Get(i, n, v); }
  HRESULT SetParameter(const WideString& n, const WideString& v) override { return parameters_.Set(n, v); }
  HRESULT DeleteParameter(int32_t i) override { return parameters_.Delete(i); }

private:
  TIntf<ISch_Implementation> impl_;
  TSchParameterSet parameters_;
};

class TSchLibraryComponent : public TInterfacedObject<ILibraryComponent> {
public:
  TSchLibraryComponent(ISch_Component* c, std::string path) : component_(c), path_(std::move(path)), parameters_(c) {}
  // The library item identifier, else the library reference.
  HRESULT GetIdentifier(WideString& v) override {
    // An empty identifier is overwritten by the library reference, and that second call's result
    // is then the one returned.
    component_->GetLibraryItemId(v);
    return v.empty() ? component_->GetLibReference(v) : S_OK;
  }
  HRESULT GetLibReference(WideString& v) override { return component_->GetLibReference(v); }
  HRESULT GetLibraryPath(WideString& v) override {
    v = Utf8ToWide(path_);
    return S_OK;
  }
  HRESULT GetParameterCount(int32_t& n) override { return parameters_.Count(n); }
  HRESULT GetParameter(int32_t i, WideString& n, WideString& v) override { return parameters_.Get(i, n, v); }
  HRESULT SetParameter(const WideString& n, const WideString& v) override { return parameters_.Set(n, v); }
  HRESULT DeleteParameter(int32_t i) override { return parameters_.Delete(i); }

private:
  TIntf<ISch_Component> component_;
  std::string path_;
  TSchParameterSet parameters_;
};

class TSchLibraryDocument : public TInterfacedObject<ILibraryDocument> {
public:
  explicit TSchLibraryDocument(ISch_Document* d) : document_(d) {}
  HRESULT GetFileName(WideString& v) override { return document_->GetFileName(v); }
  HRESULT GetModelFolder(const WideString& type, WideString& folder) override {
    WideString file;
    document_->GetFileName(file);
    std::string name = LibraryModelText(type);
    // The type becomes a single folder name, so an empty one or one with a slash, backslash or dot
    // is refused: "SIM" passes, "../SIM" fails.
    if (name.empty() || name.find_first_of("/\\.") != std::string::npos) return E_FAIL;
    // ExtractFilePath keeps the trailing separator, so the name is appended directly:
    // "/lib/a.SchLib" with "SIM" gives "/lib/SIM". ExpandFileName makes a relative library path
    // absolute first.
    folder = Utf8ToWide(ExtractFilePath(ExpandFileName(LibraryModelText(file))) + name);
    return S_OK;
  }
  HRESULT BrowseModel(const WideString& type, WideString& modelName, bool& accepted) override {
    TCommonDialogRequest request;
    request.kind = TCommonDialogKind::ModelBrowser;
    request.title = "Browse " + LibraryModelText(type) + " Models";
    // The name passed in is the dialog's starting value. It is replaced only on acceptance; a
    // cancelled dialog and one that could not run both give accepted false with S_OK.
    request.fields = {{"Name", LibraryModelText(modelName)}};
    TCommonDialogAnswer answer;
    std::string error;
    accepted = RunCommonDialog(request, answer, &error) && answer.accepted;
    if (accepted) modelName = Utf8ToWide(answer.fields["Name"]);
    return S_OK;
  }

private:
  TIntf<ISch_Document> document_;
};
}  // namespace

TIntf<IModelImplementation> NewSchModelImplementation(ISch_Implementation* implementation) {
  // Without data behind the object the result is empty, because TSchParameterSet reads the
  // children through SchData without testing it.
  if (!SchData(implementation)) return {};
  return TIntf<IModelImplementation>(new TSchModelImplementation(implementation));
}
TIntf<ILibraryComponent> NewSchLibraryComponent(ISch_Component* component, const std::string& libraryPath) {
  if (!SchData(component)) return {};
  return TIntf<ILibraryComponent>(new TSchLibraryComponent(component, libraryPath));
}
TIntf<ILibraryDocument> NewSchLibraryDocument(ISch_Document* library) {
  if (!library) return {};
  return TIntf<ILibraryDocument>(new TSchLibraryDocument(library));
}

HRESULT TSchServer::GetLibraryModel(const WideString& file, const WideString& libRef, const WideString& model,
                                    IInterface** implementation, IInterface** component, IInterface** library) {
  // All three outputs are required. They are cleared before any lookup, so each later failure
  // leaves them null.
  if (!implementation || !component || !library) return E_POINTER;
  *implementation = *component = *library = nullptr;
  // Document reads the file if it is not loaded yet and keeps it in the server's list, which is
  // why a plain pointer is enough here.
  ISch_Document* document = Document(LibraryModelText(file));
  if (!document) return E_FAIL;
  TIntf<ISch_Component> found;
  // FindComponent reports a missing component by throwing; this interface call answers with a
  // result code instead.
  try {
    found = FindComponent(document, LibraryModelText(libRef));
  } catch (const Exception&) {
    return E_FAIL;
  }
  for (auto& child : SchData(found.Get())->Children()) {
    auto candidate = child.As<ISch_Implementation>();
    WideString name, type;
    // The order matters: a child that is no implementation leaves candidate empty, and the test
    // stops before using it.
    if (!candidate || !Succeeded(candidate->GetModelName(name)) ||
        !SameText(LibraryModelText(name), LibraryModelText(model)))
      continue;
    candidate->GetModelType(type);
    // A matching name is not enough: an implementation of another type with the same name is
    // passed over and the search goes on.
    if (!SameText(LibraryModelText(type), "SIM")) continue;
    *implementation = NewSchModelImplementation(candidate.Get()).Detach();
    *component = NewSchLibraryComponent(found.Get(), LibraryModelText(file)).Detach();
    *library = NewSchLibraryDocument(document).Detach();
    // Detach gave up the wrappers' own references, so the caller now holds all three and must
    // release them.
    return S_OK;
  }
  return E_FAIL;
}
