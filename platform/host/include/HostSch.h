#pragma once
// The schematic server's object interfaces, as far as the plug-ins use them.
// Every schematic object is a container of child objects in its own order.
// New operations are appended at the end of an interface; an appended
// operation that an object does not serve answers E_NOTIMPL.
#include "HostBase.h"

// Object kinds of the schematic server (the factory's codes).
constexpr int32_t eRectangle = 4;
constexpr int32_t eLine = 5;
constexpr int32_t eEllipse = 14;
constexpr int32_t ePolyline = 17;
constexpr int32_t eSchComponent = 24;
constexpr int32_t eParameter = 25;
constexpr int32_t ePin = 35;
constexpr int32_t eImplementation = 44;
// Sheet objects that make and name nets.
constexpr int32_t eWire = 27;
constexpr int32_t eNetLabel = 26;
constexpr int32_t ePowerObject = 7;
constexpr int32_t ePort = 6;
constexpr int32_t eSheetEntry = 15;

class ISch_BasicContainer : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{9629AA6C-4EB6-4BBA-87FD-5B167D5140B0}");
  virtual HRESULT GetObjectId(int32_t& kind) = 0;
  virtual HRESULT GetChildCount(int32_t& count) = 0;
  // E_FAIL and null for an index out of range.
  virtual HRESULT GetChild(int32_t index, ISch_BasicContainer** out) = 0;
  // The object takes a reference to the child; removing drops it.
  virtual HRESULT AddChild(ISch_BasicContainer*) { return E_NOTIMPL; }
  virtual HRESULT RemoveChild(ISch_BasicContainer*) { return E_NOTIMPL; }
  // The file of the sheet or library the object lies on; empty for a new object.
  virtual HRESULT GetOwnerDocumentPath(WideString&) { return E_NOTIMPL; }
};

class ISch_GraphicalObject : public ISch_BasicContainer {
public:
  static constexpr TGUID IID = MakeGUID("{2A899F4F-D364-486C-9C9A-366407A9E656}");
};

class ISch_Component : public ISch_GraphicalObject {
public:
  static constexpr TGUID IID = MakeGUID("{964B8ACA-424D-47DD-B3EE-F614947BD5FA}");
  virtual HRESULT GetLibReference(WideString&) { return E_NOTIMPL; }
  virtual HRESULT GetDesignatorText(WideString&) { return E_NOTIMPL; }
  virtual HRESULT GetDescription(WideString&) { return E_NOTIMPL; }
  virtual HRESULT GetPartCount(int32_t&) { return E_NOTIMPL; }
  // New children take the current part and display mode as their owner's.
  virtual HRESULT GetCurrentPartId(int32_t&) { return E_NOTIMPL; }
  virtual HRESULT GetDisplayMode(int32_t&) { return E_NOTIMPL; }
  virtual HRESULT GetLibraryIdentifierKind(uint8_t&) { return E_NOTIMPL; }
  virtual HRESULT GetSourceLibraryName(WideString&) { return E_NOTIMPL; }
  virtual HRESULT GetLibraryIdentifier(WideString&) { return E_NOTIMPL; }
  virtual HRESULT GetLibraryItemId(WideString&) { return E_NOTIMPL; }
  virtual HRESULT SetDesignatorText(const WideString&) { return E_NOTIMPL; }
  virtual HRESULT SetCurrentPartId(int32_t) { return E_NOTIMPL; }
};

class ISch_Parameter : public ISch_GraphicalObject {
public:
  static constexpr TGUID IID = MakeGUID("{9E668BC4-9530-4DCA-8073-D550B0F7C58D}");
  virtual HRESULT GetName(WideString& name) = 0;
  virtual HRESULT GetText(WideString& text) = 0;
  virtual HRESULT SetName(const WideString&) { return E_NOTIMPL; }
  virtual HRESULT SetText(const WideString&) { return E_NOTIMPL; }
  virtual HRESULT GetParamType(int32_t&) { return E_NOTIMPL; }
  virtual HRESULT SetParamType(int32_t) { return E_NOTIMPL; }
  virtual HRESULT GetReadOnlyState(int32_t&) { return E_NOTIMPL; }
  virtual HRESULT SetReadOnlyState(int32_t) { return E_NOTIMPL; }
};

class ISch_Pin : public ISch_GraphicalObject {
public:
  static constexpr TGUID IID = MakeGUID("{F608D179-9116-466E-ADE4-533592D0A13C}");
  virtual HRESULT GetDesignator(WideString& designator) = 0;
  virtual HRESULT GetName(WideString& name) = 0;
  virtual HRESULT GetOwnerPartId(int32_t&) { return E_NOTIMPL; }
  virtual HRESULT GetLength(int32_t&) { return E_NOTIMPL; }
  virtual HRESULT GetLocation(int32_t&, int32_t&) { return E_NOTIMPL; }
  // 0 right, 1 up, 2 left, 3 down: where the pin points from its location.
  virtual HRESULT GetOrientation(int32_t&) { return E_NOTIMPL; }
};

class ISch_Implementation : public ISch_GraphicalObject {
public:
  static constexpr TGUID IID = MakeGUID("{261697A9-FCBE-4D12-AA9D-B9C393BFC5CC}");
  virtual HRESULT GetModelName(WideString&) { return E_NOTIMPL; }
  virtual HRESULT SetModelName(const WideString&) { return E_NOTIMPL; }
  virtual HRESULT GetModelType(WideString&) { return E_NOTIMPL; }
  virtual HRESULT GetDescription(WideString&) { return E_NOTIMPL; }
  virtual HRESULT SetDescription(const WideString&) { return E_NOTIMPL; }
  virtual HRESULT GetPortMap(WideString&) { return E_NOTIMPL; }
  virtual HRESULT SetPortMap(const WideString&) { return E_NOTIMPL; }
  virtual HRESULT GetIsCurrent(bool&) { return E_NOTIMPL; }
  virtual HRESULT GetUseComponentLibrary(bool&) { return E_NOTIMPL; }
  virtual HRESULT SetUseComponentLibrary(bool) { return E_NOTIMPL; }
  virtual HRESULT GetDatafileLinkCount(int32_t&) { return E_NOTIMPL; }
  virtual HRESULT GetDatafileLink(int32_t, WideString&, WideString&, WideString&) { return E_NOTIMPL; }
  virtual HRESULT ClearDatafileLinks() { return E_NOTIMPL; }
  virtual HRESULT AddDatafileLink(const WideString&, const WideString&, const WideString&) { return E_NOTIMPL; }
};

// A schematic sheet or library: its children are its components.
class ISch_Document : public ISch_BasicContainer {
public:
  static constexpr TGUID IID = MakeGUID("{C3A7E2D4-5B19-4F6E-8A02-7D4E1B9C6F53}");
  virtual HRESULT GetFileName(WideString& fileName) = 0;
  virtual HRESULT GetIsLibrary(bool& library) = 0;
};

// The schematic server: the host server module "SCH" answers it.
class ISch_ServerInterface : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{9107CBBF-69A4-4ACC-8603-515C2CF6EE0A}");
  // The document of a .SchLib or .SchDoc file, read once; null when unreadable.
  virtual HRESULT GetSchDocumentByPath(const WideString&, ISch_Document**) { return E_NOTIMPL; }
  // A new object of a kind (creation mode 0), not yet placed.
  virtual HRESULT SchObjectFactory(int32_t, int32_t, ISch_BasicContainer**) { return E_NOTIMPL; }
  virtual HRESULT DestroySchObject(ISch_BasicContainer*) { return E_NOTIMPL; }
  // A copy of an object with copies of its children.
  virtual HRESULT ReplicateSchObject(ISch_BasicContainer*, ISch_BasicContainer**) { return E_NOTIMPL; }
  // The two integers that name a library component, for the library reports.
  virtual HRESULT GetLibraryComponentId(const WideString&, const WideString&, int32_t&, int32_t&) { return E_NOTIMPL; }
  // A library component as a new object: changes to it never reach the library.
  virtual HRESULT LoadLibraryComponent(const WideString&, const WideString&, ISch_Component**) { return E_NOTIMPL; }
  virtual HRESULT LoadLibraryComponentById(int32_t, int32_t, ISch_Component**) { return E_NOTIMPL; }
};
