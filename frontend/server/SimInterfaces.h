#pragma once
// Interfaces the front end answers to the host and to other libraries.
#include "HostBase.h"
#include "HostSim.h"

class ISIMetrixPreferences : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{6C2E91A4-3B7D-4F08-A5C1-D94E2B7F1A36}");
  virtual HRESULT GetInstallPath(WideString& path) = 0;
  virtual HRESULT SetInstallPath(const WideString& path) = 0;
  virtual HRESULT GetClearGraphs(bool& value) = 0;
  virtual HRESULT SetClearGraphs(bool value) = 0;
  virtual HRESULT GetDisplayGraphs(bool& value) = 0;
  virtual HRESULT SetDisplayGraphs(bool value) = 0;
};

class ISimPreferences : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{0F4B7D2C-8E19-4A63-B2D5-7C3A1E9F4B80}");
  virtual HRESULT GetSIMetrixPreferences(ISIMetrixPreferences** out) = 0;
};

// ISimServerModule, the module's service to the front end's libraries and
// the host (a new model preview painter), is the host's: HostSim.h.
