#pragma once
// A compiled project as the host's netlister sees it: documents with their
// components (implementations, parameters, pins) and nets (pins and named
// net objects). New operations are appended at the end of an interface.
#include "HostBase.h"

class INet;
class IComponent;
class IDocument;

class IParameter : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{5B8E2D41-9C37-4A16-B2F0-6E1D3A7C9B52}");
  virtual HRESULT GetName(WideString& name) = 0;
  virtual HRESULT GetValue(WideString& value) = 0;
};

class IPin : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{A3C61E78-2F4D-4B95-8E07-D19B5C3A6F24}");
  virtual HRESULT GetName(WideString& name) = 0;
  virtual HRESULT GetPinDesignator(WideString& designator) = 0;
  virtual HRESULT GetOwnerDesignator(WideString& designator) = 0;
  // The point where the pin connects.
  virtual HRESULT GetLocation(int32_t& x, int32_t& y) = 0;
  // A name of the pin's own for its net; empty when it has none.
  virtual HRESULT GetNetName(WideString& name) = 0;
  virtual HRESULT GetNet(INet** out) = 0;
  // The part of a multi-part component that owns the pin; 0 for a pin of every part.
  virtual HRESULT GetOwnerPartId(int32_t& part) {
    part = 0;
    return E_NOTIMPL;
  }
};

// Named net objects, in the host's order of the lists.
enum TNetObjectList : int32_t { nlNetLabels = 0, nlPowerObjects = 1, nlPorts = 2, nlSheetEntries = 3 };

class INet : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{3F9D7B26-E8A1-4C53-9B64-0A2E5C8D1F97}");
  virtual HRESULT GetNetNumber(int32_t& number) = 0;
  virtual HRESULT GetPinCount(int32_t& count) = 0;
  virtual HRESULT GetPin(int32_t index, IPin** out) = 0;
  virtual HRESULT GetNamedObjectCount(int32_t list, int32_t& count) = 0;
  virtual HRESULT GetNamedObjectText(int32_t list, int32_t index, WideString& text) = 0;
};

class IComponentImplementation : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{C74E19A3-5D2B-4F86-A0C3-8B6F2E9D4A15}");
  virtual HRESULT GetModelName(WideString& name) = 0;
  virtual HRESULT GetModelType(WideString& type) = 0;
  virtual HRESULT GetIsCurrent(bool& current) = 0;
  virtual HRESULT GetPortMap(WideString& map) = 0;
  virtual HRESULT GetOwner(IComponent** out) = 0;
  virtual HRESULT GetParameterCount(int32_t& count) = 0;
  virtual HRESULT GetParameter(int32_t index, IParameter** out) = 0;
  // The location of the model file of a link for a model name and file kind.
  virtual HRESULT GetDatafileLocation(int32_t link, const WideString& modelName, const WideString& kind,
                                      WideString& location) = 0;
  // The model-file links the netlister writes: entity (model name) and kind.
  virtual HRESULT GetDatafileLinkCount(int32_t&) { return E_NOTIMPL; }
  virtual HRESULT SetDatafileLinkCount(int32_t) { return E_NOTIMPL; }
  virtual HRESULT GetDatafileLink(int32_t, WideString&, WideString&) { return E_NOTIMPL; }
  virtual HRESULT SetDatafileLink(int32_t, const WideString&, const WideString&) { return E_NOTIMPL; }
};

class IComponent : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{8D2A5F63-1B7C-4E49-9F38-C5E0A4B7D261}");
  virtual HRESULT GetDesignator(WideString& designator) = 0;
  virtual HRESULT GetImplementationCount(int32_t& count) = 0;
  virtual HRESULT GetImplementation(int32_t index, IComponentImplementation** out) = 0;
  virtual HRESULT GetParameterCount(int32_t& count) = 0;
  virtual HRESULT GetParameter(int32_t index, IParameter** out) = 0;
  virtual HRESULT GetPinCount(int32_t& count) = 0;
  virtual HRESULT GetPin(int32_t index, IPin** out) = 0;
  // The document the component lies on.
  virtual HRESULT GetOwnerDocument(IDocument**) { return E_NOTIMPL; }
  // The part placed on the sheet; the pins of the other parts are reported
  // after its own and lie on no net.
  virtual HRESULT GetCurrentPartId(int32_t& part) {
    part = 1;
    return E_NOTIMPL;
  }
};

class IDocument : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{E6B39C14-7A2F-4D58-B1E9-2C4D8F6A3B70}");
  virtual HRESULT GetFileName(WideString& fileName) = 0;
  virtual HRESULT GetComponentCount(int32_t& count) = 0;
  virtual HRESULT GetComponent(int32_t index, IComponent** out) = 0;
  virtual HRESULT GetNetCount(int32_t& count) = 0;
  virtual HRESULT GetNet(int32_t index, INet** out) = 0;
  // A violation of a kind (a host message kind) goes to the messages.
  virtual HRESULT AddViolation(int32_t kind, const WideString& text) = 0;
};
