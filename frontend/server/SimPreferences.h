/*
 * Keeps option values in plain public fields and exposes the SIMetrix ones through COM-style
 * getters and setters. Both preference classes hand reference counting and foreign interface
 * queries to one shared controller, so neither frees itself. The SIMetrix part is a member of the
 * larger object and lives exactly as long as it does.
 */
#pragma once
// The front end's preferences in the host's store, server "SIM": the SIMetrix
// installation and options, the model preview's fit, and the layout of the
// characteristic-circuit page.
#include <string>
#include "HostClient.h"
#include "SimInterfaces.h"
#include "SysUtils.h"

// Aggregated into its controller (the server module): the counts and the
// interface queries are the controller's.
template <class I>
class TAggregatedObject : public I {
public:
  explicit TAggregatedObject(IInterface* controller) : controller_(controller) {}
  HRESULT QueryInterface(const TGUID& iid, void** out) override {
    // I's own IID is answered here, and every other query goes to the controller, so the aggregate
    // keeps one identity.
    if (iid == I::IID && out) {
      *out = static_cast<I*>(this);
      AddRef();
      return S_OK;
    }
    if (controller_) return controller_->QueryInterface(iid, out);
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  // Without a controller the count is a constant 1 and Release deletes nothing; the containing
  // object decides the lifetime.
  uint32_t AddRef() override { return controller_ ? controller_->AddRef() : 1; }
  uint32_t Release() override { return controller_ ? controller_->Release() : 1; }

protected:
  ~TAggregatedObject() = default;

private:
  // Takes no reference, so the controller has to outlive this object.
  IInterface* controller_;
};

class TSIMetrixPreferences final : public TAggregatedObject<ISIMetrixPreferences> {
public:
  explicit TSIMetrixPreferences(IInterface* controller) : TAggregatedObject(controller) { SetDefaults(); }
  HRESULT GetInstallPath(WideString& path) override {
    path = Utf8ToWide(InstallPath);
    return S_OK;
  }
  HRESULT SetInstallPath(const WideString& path) override {
    InstallPath = WideToUtf8(path);
    return S_OK;
  }
  HRESULT GetClearGraphs(bool& value) override {
    value = ClearGraphs;
    return S_OK;
  }
  HRESULT SetClearGraphs(bool value) override {
    ClearGraphs = value;
    return S_OK;
  }
  HRESULT GetDisplayGraphs(bool& value) override {
    value = DisplayGraphs;
    return S_OK;
  }
  HRESULT SetDisplayGraphs(bool value) override {
    DisplayGraphs = value;
    return S_OK;
  }
  void SetDefaults();
  void Read(IOptionsReader& reader);
  void Write(IOptionsWriter& writer) const;
  std::string InstallPath;
  bool ClearGraphs = true;
  bool DisplayGraphs = false;
};

class TSimPreferences final : public TAggregatedObject<ISimPreferences> {
public:
  // The nested part gets the same controller, so a reference to it counts on the whole.
  explicit TSimPreferences(IInterface* controller) : TAggregatedObject(controller), SIMetrix(controller) {
    SetDefaults();
  }
  HRESULT GetSIMetrixPreferences(ISIMetrixPreferences** out) override {
    return ReturnIntf<ISIMetrixPreferences>(&SIMetrix, out);
  }
  void SetDefaults();
  void Read(IOptionsReader& reader);
  void Write(IOptionsWriter& writer) const;
  TSIMetrixPreferences SIMetrix;
  bool AutoFit = false;
  // The page applies a width above zero; -1 leaves the designed one.
  int32_t SplitterLeft = -1;
  bool SymbolCollapsed = true;
  bool PreviewCollapsed = false;
};
