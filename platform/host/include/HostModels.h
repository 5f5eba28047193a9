#pragma once
// Model descriptions a plug-in hands to the host: a model with its names, and
// a model data file with the models it holds. New operations are appended at
// the end of an interface.
#include "HostBase.h"

class IServerModel : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{34A0D24B-8159-45D9-8E49-778B3A9ADCD3}");
  virtual HRESULT GetModelName(WideString& name) = 0;
  virtual HRESULT GetFlag(uint8_t& flag) = 0;
  virtual HRESULT GetValue(uint8_t& value) = 0;
  virtual HRESULT GetNameCount(int32_t& count) = 0;
  // A zero-terminated text owned by the model, valid while it lives; null
  // and E_FAIL for an index out of range.
  virtual HRESULT GetName(int32_t index, const char*& name) = 0;
};

class IModelDatafile : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{4E4E9685-518C-44DA-8D1D-9B8FCD5C79F0}");
  virtual HRESULT GetFileName(WideString& fileName) = 0;
  virtual HRESULT GetModelCount(int32_t& count) = 0;
  // Empty and E_FAIL for an index out of range.
  virtual HRESULT GetModelName(int32_t index, WideString& name) = 0;
};
