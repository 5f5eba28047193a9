/*
 * Answers the host's model requests by passing them to free functions, to painter views, or to
 * callbacks that another library registers. The registered callbacks live in function-local
 * statics and stay empty until their setter runs. Out pointers are checked and cleared before the
 * work starts, and most of the work runs inside HostCall, whose result goes back to the host.
 */
#include "SimModelServer.h"
#include "ClientHolder.h"
#include "ComponentNetlister.h"
#include "ModelPainters.h"
#include "ReaderKestraLib.h"
#include "ServerModels.h"
#include "ServerModule.h"

namespace {
TReportInfoFactory& ReportInfoFactory() {
  static TReportInfoFactory f;
  return f;
}
TImplementationEditors& ImplementationEditors() {
  static TImplementationEditors editors;
  return editors;
}
}  // namespace

// Both entries are replaced together, so a later call that fills only one of them leaves the other
// empty.
void SetImplementationEditors(TImplementationEditors editors) { ImplementationEditors() = std::move(editors); }

void SetReportInfoFactory(TReportInfoFactory factory) { ReportInfoFactory() = std::move(factory); }

TIntf<IModelDatafile> ReadModelDatafile(const std::string& fileName) {
  auto datafile = TModelDatafile::Create(fileName);
  // The names are read before the data file is handed out, so if Read throws, the caller gets no
  // half-filled object.
  TReaderKestraLib().Read(*datafile.Get());
  return TIntf<IModelDatafile>(datafile.Get());
}

void* TSimModelServer::Find(const TGUID& iid) {
  // The two bases have different addresses within the object, so each needs its own cast before it
  // becomes a void pointer. No reference is counted here.
  if (iid == ISimModelServer::IID) return static_cast<ISimModelServer*>(this);
  if (iid == IGetLibraryReportInfo::IID) return static_cast<IGetLibraryReportInfo*>(this);
  return nullptr;
}

HRESULT TSimModelServer::ReadModelDatafile(const WideString& fileName, IModelDatafile** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The leading :: picks the free function; without it the name would mean this method. Detach
  // passes the reference on to the host.
  return HostCall([&] { *out = ::ReadModelDatafile(WideToUtf8(fileName)).Detach(); });
}

HRESULT TSimModelServer::GetReportInfo(int32_t library, int32_t component, int32_t, const WideString& modelName,
                                       ILibraryReportInfo** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return HostCall([&] {
    // Without a factory the out pointer stays null, whereas the two editor calls answer E_NOTIMPL
    // when their callback is missing.
    if (ReportInfoFactory()) *out = ReportInfoFactory()(library, component, WideToUtf8(modelName)).Detach();
  });
}

HRESULT TSimModelServer::EditSchImplementation(ISch_Implementation* implementation, ISch_Component* component,
                                               int32_t context, bool& ok) {
  // Cleared first, so a missing editor or a failed call leaves false.
  ok = false;
  if (!ImplementationEditors().EditSch) return E_NOTIMPL;
  return HostCall([&] { ok = ImplementationEditors().EditSch(implementation, component, context); });
}
HRESULT TSimModelServer::NetlistComponent(IInterface* implementation, bool& ok) {
  ok = true;
  return HostCall([&] {
    TIntf<IInterface> object(implementation);
    ok = ::NetlistComponent(object.As<IComponentImplementation>().Get());
  });
}
HRESULT TSimModelServer::GetModelPortNames(IInterface* implementation, IServerModel** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return HostCall([&] {
    TIntf<IInterface> object(implementation);
    // A nil model is no error of its own: the out pointer then stays null.
    if (auto model = ::GetModelPortNames(object.As<IComponentImplementation>().Get())) *out = model.Detach();
  });
}
HRESULT TSimModelServer::CreatePainterView(IInterface** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return HostCall([&] { *out = NewPainterView().Detach(); });
}
HRESULT TSimModelServer::EditModelImplementation(IInterface* model, IInterface* component, IInterface* document,
                                                 bool& ok) {
  ok = false;
  if (!ImplementationEditors().EditModel) return E_NOTIMPL;
  return HostCall([&] { ok = ImplementationEditors().EditModel(model, component, document); });
}
HRESULT TSimModelServer::SetPainterViewModelFile(IInterface* view, const WideString& modelName,
                                                 const WideString& modelFile) {
  // The view arrives as a plain interface, so it is asked for the painter's; another kind of
  // object gets E_NOINTERFACE.
  auto painter = TIntf<IInterface>(view).As<ISimModelPainterView>();
  if (!painter) return E_NOINTERFACE;
  return painter->SetModelFile(modelName, modelFile);
}
HRESULT TSimModelServer::SetPainterViewModel(IInterface* view, IInterface* model, bool& ok) {
  // This tells only whether the view is a painter view. A failure of SetModel itself comes back in
  // the HRESULT, so callers need both.
  ok = true;
  auto painter = TIntf<IInterface>(view).As<ISimModelPainterView>();
  if (!painter) {
    ok = false;
    return E_NOINTERFACE;
  }
  return painter->SetModel(model);
}
HRESULT TSimModelServer::SetPainterViewComponent(IInterface* view, ISch_Component* component,
                                                 ISch_Implementation* implementation, bool& ok) {
  ok = true;
  auto painter = TIntf<IInterface>(view).As<ISimModelPainterView>();
  if (!painter) {
    ok = false;
    return E_NOINTERFACE;
  }
  return painter->SetComponent(component, implementation);
}
