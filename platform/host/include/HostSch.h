#pragma once
// The schematic server's object interfaces, as far as the plug-ins use them.
// Every schematic object is a container of child objects in its own order.
// New operations are appended at the end of an interface.
#include "HostBase.h"

// Object kinds of the schematic server.
constexpr int32_t eParameter = 25;

class ISch_BasicContainer : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{9629AA6C-4EB6-4BBA-87FD-5B167D5140B0}");
  virtual HRESULT GetObjectId(int32_t& kind) = 0;
  virtual HRESULT GetChildCount(int32_t& count) = 0;
  // E_FAIL and null for an index out of range.
  virtual HRESULT GetChild(int32_t index, ISch_BasicContainer** out) = 0;
};

class ISch_GraphicalObject : public ISch_BasicContainer {
public:
  static constexpr TGUID IID = MakeGUID("{2A899F4F-D364-486C-9C9A-366407A9E656}");
};

class ISch_Component : public ISch_GraphicalObject {
public:
  static constexpr TGUID IID = MakeGUID("{964B8ACA-424D-47DD-B3EE-F614947BD5FA}");
};

class ISch_Parameter : public ISch_GraphicalObject {
public:
  static constexpr TGUID IID = MakeGUID("{9E668BC4-9530-4DCA-8073-D550B0F7C58D}");
  virtual HRESULT GetName(WideString& name) = 0;
  virtual HRESULT GetText(WideString& text) = 0;
};

class ISch_Pin : public ISch_GraphicalObject {
public:
  static constexpr TGUID IID = MakeGUID("{F608D179-9116-466E-ADE4-533592D0A13C}");
  virtual HRESULT GetDesignator(WideString& designator) = 0;
  virtual HRESULT GetName(WideString& name) = 0;
};

class ISch_Implementation : public ISch_GraphicalObject {
public:
  static constexpr TGUID IID = MakeGUID("{261697A9-FCBE-4D12-AA9D-B9C393BFC5CC}");
};

// The schematic server: the host server module "SCH" answers it.
class ISch_ServerInterface : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{9107CBBF-69A4-4ACC-8603-515C2CF6EE0A}");
};
