#pragma once
// The server module's answers to the host about models: ISimModelServer
// (model files, netlisting, previews, the Sim Model dialog) and IGetLibraryReportInfo. Counted through the
// module.
#include <functional>
#include "HostSim.h"

// Builds the report information of a library component's model; the
// editors' library provides it (it loads the component's implementation).
using TReportInfoFactory =
    std::function<TIntf<ILibraryReportInfo>(int32_t library, int32_t component, const std::string& modelName)>;
void SetReportInfoFactory(TReportInfoFactory factory);

// The Sim Model dialog's two entries; the editors' library provides them.
struct TImplementationEditors {
  std::function<bool(ISch_Implementation*, ISch_Component*, int32_t context)> EditSch;
  std::function<bool(IInterface* model, IInterface* component, IInterface* document)> EditModel;
};
void SetImplementationEditors(TImplementationEditors editors);

// A new data file for the file, filled with the names the file defines.
TIntf<IModelDatafile> ReadModelDatafile(const std::string& fileName);

class TSimModelServer : public ISimModelServer, public IGetLibraryReportInfo {
public:
  explicit TSimModelServer(IInterface& owner) : owner_(owner) {}
  HRESULT QueryInterface(const TGUID& iid, void** out) override { return owner_.QueryInterface(iid, out); }
  uint32_t AddRef() override { return owner_.AddRef(); }
  uint32_t Release() override { return owner_.Release(); }
  // The interfaces this object answers for its owner; null for others.
  void* Find(const TGUID& iid);

  HRESULT EditSchImplementation(ISch_Implementation*, ISch_Component*, int32_t, bool& ok) override;
  HRESULT ReadModelDatafile(const WideString& fileName, IModelDatafile** out) override;
  HRESULT Reserved3() override { return S_OK; }
  HRESULT Reserved4() override { return S_OK; }
  HRESULT NetlistComponent(IInterface*, bool& ok) override;
  HRESULT GetModelPortNames(IInterface*, IServerModel** out) override;
  HRESULT CreatePainterView(IInterface** out) override;
  HRESULT SetPainterViewModelFile(IInterface* view, const WideString& modelName, const WideString& modelFile) override;
  HRESULT Reserved9(const WideString&, int32_t, WideString& answer) override {
    answer.clear();
    return S_OK;
  }
  HRESULT Reserved10(IInterface*, IInterface*, int32_t, int32_t) override { return S_OK; }
  HRESULT Reserved11(const WideString&, const WideString&) override { return S_OK; }
  HRESULT Reserved12(int32_t, int32_t, int32_t, int32_t, int32_t) override { return S_OK; }
  HRESULT EditModelImplementation(IInterface*, IInterface*, IInterface*, bool& ok) override;
  HRESULT SetPainterViewModel(IInterface*, IInterface*, bool& ok) override;
  HRESULT SetPainterViewComponent(IInterface*, ISch_Component*, ISch_Implementation*, bool& ok) override;

  HRESULT Reserved1(IInterface** out) override { return Nil(out); }
  HRESULT GetReportInfo(int32_t library, int32_t component, int32_t, const WideString& modelName,
                        ILibraryReportInfo** out) override;
  HRESULT Reserved3(IInterface** out) override { return Nil(out); }
  // Reserved4 above serves both interfaces' slot.
  HRESULT Reserved5() override { return S_OK; }

private:
  static HRESULT Nil(IInterface** out) {
    if (out) *out = nullptr;
    return S_OK;
  }
  IInterface& owner_;
};
