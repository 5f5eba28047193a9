#pragma once
// What a library report shows of a library component's simulation model:
// seven fields, and the model's characteristic circuits.
#include <memory>
#include <string>
#include <vector>
#include "HostSim.h"
#include "ImplementationData.h"

class TSimModelReportInfo : public TInterfacedObject<ILibraryReportInfo, ILibraryReportCircuits> {
public:
  // The component named by the two integers, and its SIM implementation of
  // the model's name (none: every field is empty).
  TSimModelReportInfo(int32_t library, int32_t component, const std::string& modelName);
  ~TSimModelReportInfo() override;

  HRESULT GetFieldCount(int32_t& count) override;
  HRESULT GetFieldCaption(int32_t index, WideString& caption) override;
  HRESULT GetFieldValue(int32_t index, WideString& value) override;
  HRESULT Reserved4(int32_t& value) override {
    value = 0;
    return S_OK;
  }
  HRESULT Reserved5(int32_t, IInterface** out) override;
  HRESULT Reserved6(WideString& text) override {
    text.clear();
    return S_OK;
  }
  HRESULT Reserved7(IInterface** out) override;

  HRESULT GetCircuitCount(int32_t& count) override;
  HRESULT GetCircuitName(int32_t index, WideString& name) override;
  HRESULT PaintCircuitPreview(int32_t index, const WideString& fileName, bool grey, int32_t sizeIndex) override;

  const TImplementationData_Sch* Implementation() const { return implementation_.get(); }

private:
  std::string FieldValue(int32_t index) const;
  TIntf<ISch_Component> component_;
  std::unique_ptr<TImplementationData_Sch> implementation_;
  // The titles of the characteristic circuits that fit, found on first use.
  std::vector<std::string> circuits_;
  bool circuitsBuilt_ = false;
};

// The model type's description from the library server; "Simulation"
// without the server or the type.
std::string SimModelTypeDescription();
