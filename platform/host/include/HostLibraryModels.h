#pragma once
// A library model as the host hands it to the Sim Model dialog: the model's
// implementation, the library component that owns it and the library
// document. Parameters are name and value texts; setting a name that is
// there replaces its value, else adds it. New operations are appended.
#include "HostBase.h"

class IModelImplementation : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{5B1E7C24-93A8-4F61-B2D5-8C04E6A7F319}");
  virtual HRESULT GetModelName(WideString&) = 0;
  virtual HRESULT SetModelName(const WideString&) = 0;
  virtual HRESULT GetDescription(WideString&) = 0;
  virtual HRESULT SetDescription(const WideString&) = 0;
  virtual HRESULT GetPortMap(WideString&) = 0;
  virtual HRESULT SetPortMap(const WideString&) = 0;
  virtual HRESULT GetDatafileLinkCount(int32_t&) = 0;
  // E_FAIL for an index out of range.
  virtual HRESULT GetDatafileLinkLocation(int32_t, WideString&) = 0;
  virtual HRESULT GetParameterCount(int32_t&) = 0;
  virtual HRESULT GetParameter(int32_t, WideString& name, WideString& value) = 0;
  virtual HRESULT SetParameter(const WideString& name, const WideString& value) = 0;
  virtual HRESULT DeleteParameter(int32_t) = 0;
};

class ILibraryComponent : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{A6D2F0B8-1C47-4E95-8B3A-D7E51C2F9064}");
  virtual HRESULT GetIdentifier(WideString&) = 0;
  virtual HRESULT GetLibReference(WideString&) = 0;
  virtual HRESULT GetLibraryPath(WideString&) = 0;
  virtual HRESULT GetParameterCount(int32_t&) = 0;
  virtual HRESULT GetParameter(int32_t, WideString& name, WideString& value) = 0;
  virtual HRESULT SetParameter(const WideString& name, const WideString& value) = 0;
  virtual HRESULT DeleteParameter(int32_t) = 0;
};

class ILibraryDocument : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{3E8C51A9-7D06-4B2F-A4E1-96B0D3C7F25A}");
  virtual HRESULT GetFileName(WideString&) = 0;
  // The folder the library keeps its models of a type in (no trailing separator).
  virtual HRESULT GetModelFolder(const WideString& modelType, WideString& folder) = 0;
  // The library's browser of its models of a type: accepted and the chosen name.
  virtual HRESULT BrowseModel(const WideString& modelType, WideString& modelName, bool& accepted) = 0;
};
