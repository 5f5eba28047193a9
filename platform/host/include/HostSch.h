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
constexpr int32_t ePolygon = 16;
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

// Coordinates are the library's integer units, y up; colours are Windows
// colour values (red in the lowest byte).
class ISch_GraphicalObject : public ISch_BasicContainer {
public:
  static constexpr TGUID IID = MakeGUID("{2A899F4F-D364-486C-9C9A-366407A9E656}");
  // A pin's end at the body (it reaches Length out in its orientation), a
  // rectangle's or line's first corner, an ellipse's centre, a polyline's
  // first vertex.
  virtual HRESULT GetLocation(int32_t&, int32_t&) { return E_NOTIMPL; }
  virtual HRESULT SetLocation(int32_t, int32_t) { return E_NOTIMPL; }
  // The part and display mode of its component the object is drawn in.
  virtual HRESULT GetOwnerPartId(int32_t&) { return E_NOTIMPL; }
  virtual HRESULT SetOwnerPartId(int32_t) { return E_NOTIMPL; }
  virtual HRESULT GetOwnerPartDisplayMode(int32_t&) { return E_NOTIMPL; }
  virtual HRESULT SetOwnerPartDisplayMode(int32_t) { return E_NOTIMPL; }
  // Drawing settings of the primitives (rectangles, lines, ellipses,
  // polylines, polygons); the other objects answer E_NOTIMPL.
  virtual HRESULT GetColor(int32_t&) { return E_NOTIMPL; }
  virtual HRESULT SetColor(int32_t) { return E_NOTIMPL; }
  virtual HRESULT GetAreaColor(int32_t&) { return E_NOTIMPL; }
  virtual HRESULT SetAreaColor(int32_t) { return E_NOTIMPL; }
  // 0 smallest, 1 small, 2 medium, 3 large.
  virtual HRESULT GetLineWidth(int32_t&) { return E_NOTIMPL; }
  virtual HRESULT SetLineWidth(int32_t) { return E_NOTIMPL; }
  // 0 solid, 1 dashed, 2 dotted.
  virtual HRESULT GetLineStyle(int32_t&) { return E_NOTIMPL; }
  virtual HRESULT SetLineStyle(int32_t) { return E_NOTIMPL; }
  // Filled with the area colour; drawn without hiding what lies below.
  virtual HRESULT GetIsSolid(bool&) { return E_NOTIMPL; }
  virtual HRESULT SetIsSolid(bool) { return E_NOTIMPL; }
  virtual HRESULT GetTransparent(bool&) { return E_NOTIMPL; }
  virtual HRESULT SetTransparent(bool) { return E_NOTIMPL; }
};

class ISch_Rectangle : public ISch_GraphicalObject {
public:
  static constexpr TGUID IID = MakeGUID("{6B0C3E52-9D47-4F18-A2C6-31E8D5A97B04}");
  // The corner opposite the location.
  virtual HRESULT GetCorner(int32_t&, int32_t&) { return E_NOTIMPL; }
  virtual HRESULT SetCorner(int32_t, int32_t) { return E_NOTIMPL; }
};

class ISch_Line : public ISch_GraphicalObject {
public:
  static constexpr TGUID IID = MakeGUID("{0E97A4D1-3C5B-4A62-B8F0-7D21C6E4A935}");
  // The second end; the location is the first.
  virtual HRESULT GetCorner(int32_t&, int32_t&) { return E_NOTIMPL; }
  virtual HRESULT SetCorner(int32_t, int32_t) { return E_NOTIMPL; }
};

class ISch_Ellipse : public ISch_GraphicalObject {
public:
  static constexpr TGUID IID = MakeGUID("{C4F28B17-6E0A-4D93-9B5C-E803A71F2D66}");
  // Half the width and half the height; the location is the centre.
  virtual HRESULT GetRadius(int32_t&) { return E_NOTIMPL; }
  virtual HRESULT SetRadius(int32_t) { return E_NOTIMPL; }
  virtual HRESULT GetSecondaryRadius(int32_t&) { return E_NOTIMPL; }
  virtual HRESULT SetSecondaryRadius(int32_t) { return E_NOTIMPL; }
};

// Vertices are numbered from 0; setting the count keeps the first vertices
// and adds new ones at (0, 0). Vertex 0 is the location.
class ISch_Polyline : public ISch_GraphicalObject {
public:
  static constexpr TGUID IID = MakeGUID("{8D5E61A3-F20C-4B7E-95D4-2A6C0B38E1F7}");
  virtual HRESULT GetVerticesCount(int32_t&) { return E_NOTIMPL; }
  virtual HRESULT SetVerticesCount(int32_t) { return E_NOTIMPL; }
  // E_FAIL for an index outside the vertices.
  virtual HRESULT GetVertex(int32_t, int32_t&, int32_t&) { return E_NOTIMPL; }
  virtual HRESULT SetVertex(int32_t, int32_t, int32_t) { return E_NOTIMPL; }
};

// A closed polyline, filled when solid. It does not answer ISch_Polyline.
class ISch_Polygon : public ISch_Polyline {
public:
  static constexpr TGUID IID = MakeGUID("{84021242-90F1-4E18-90F0-99EA8E38E575}");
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
  virtual HRESULT SetLibReference(const WideString&) { return E_NOTIMPL; }
  virtual HRESULT SetDescription(const WideString&) { return E_NOTIMPL; }
  // The number of parts and the display mode shown (0 normal); a new
  // component has one part, part 1 current, display mode 0.
  virtual HRESULT SetPartCount(int32_t) { return E_NOTIMPL; }
  virtual HRESULT SetDisplayMode(int32_t) { return E_NOTIMPL; }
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
  virtual HRESULT GetLength(int32_t&) { return E_NOTIMPL; }
  // 0 right, 1 up, 2 left, 3 down: where the pin points from its location.
  virtual HRESULT GetOrientation(int32_t&) { return E_NOTIMPL; }
  virtual HRESULT SetDesignator(const WideString&) { return E_NOTIMPL; }
  virtual HRESULT SetName(const WideString&) { return E_NOTIMPL; }
  virtual HRESULT SetLength(int32_t) { return E_NOTIMPL; }
  virtual HRESULT SetOrientation(int32_t) { return E_NOTIMPL; }
  // The symbols drawn inside and outside the body edge (0 none) and the
  // electrical type (4 passive, the default).
  virtual HRESULT GetSymbolInner(int32_t&) { return E_NOTIMPL; }
  virtual HRESULT SetSymbolInner(int32_t) { return E_NOTIMPL; }
  virtual HRESULT GetSymbolOuter(int32_t&) { return E_NOTIMPL; }
  virtual HRESULT SetSymbolOuter(int32_t) { return E_NOTIMPL; }
  virtual HRESULT GetElectrical(int32_t&) { return E_NOTIMPL; }
  virtual HRESULT SetElectrical(int32_t) { return E_NOTIMPL; }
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
  virtual HRESULT SetModelType(const WideString&) { return E_NOTIMPL; }
  virtual HRESULT SetIsCurrent(bool) { return E_NOTIMPL; }
  // The data-file links are the ones given, never looked up again by name.
  virtual HRESULT GetDatalinksLocked(bool&) { return E_NOTIMPL; }
  virtual HRESULT SetDatalinksLocked(bool) { return E_NOTIMPL; }
};

// A schematic sheet or library: its children are its components.
class ISch_Document : public ISch_BasicContainer {
public:
  static constexpr TGUID IID = MakeGUID("{C3A7E2D4-5B19-4F6E-8A02-7D4E1B9C6F53}");
  virtual HRESULT GetFileName(WideString& fileName) = 0;
  virtual HRESULT GetIsLibrary(bool& library) = 0;
  // Writes the document as text to a path (empty: its own file), through a
  // temporary file, so that a failure leaves the old file whole.
  virtual HRESULT SaveToFile(const WideString&) { return E_NOTIMPL; }
};

// A schematic library: its current component and the edit bracket that
// encloses every change made from outside. The bracket is counted; each
// BeginEdit needs its EndEdit, and an EndEdit without one answers E_FAIL.
class ISch_Lib : public ISch_Document {
public:
  static constexpr TGUID IID = MakeGUID("{E20CA9EE-7306-4739-91A1-677BD59C2F04}");
  // The first component until another is made current; null when empty.
  virtual HRESULT GetCurrentSchComponent(ISch_Component**) { return E_NOTIMPL; }
  // E_FAIL for a component that is not in the library.
  virtual HRESULT SetCurrentSchComponent(ISch_Component*) { return E_NOTIMPL; }
  // Appends the component; it becomes the current one.
  virtual HRESULT AddSchComponent(ISch_Component*) { return E_NOTIMPL; }
  virtual HRESULT BeginEdit() { return E_NOTIMPL; }
  virtual HRESULT EndEdit() { return E_NOTIMPL; }
  virtual HRESULT GetEditCount(int32_t&) { return E_NOTIMPL; }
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
  // The schematic document of the host's current document (a .SchLib or a
  // .SchDoc); null when the current document is neither.
  virtual HRESULT GetCurrentSchDocument(ISch_Document**) { return E_NOTIMPL; }
  // A new external form that draws a component's current part; it answers
  // ISch_ComponentPainterView.
  virtual HRESULT CreateComponentPainterView(IInterface**) { return E_NOTIMPL; }
  // A library model as the model editor takes it: the SIM implementation
  // named model of the library's component libRef, that component and the
  // library (IModelImplementation, ILibraryComponent, ILibraryDocument).
  virtual HRESULT GetLibraryModel(const WideString&, const WideString&, const WideString&, IInterface**, IInterface**,
                                  IInterface**) {
    return E_NOTIMPL;
  }
};

// The component painter view: it holds the component it draws until given another or none.
class ISch_ComponentPainterView : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{6F1D3B82-9A4C-4E57-B0C8-2E93D7A14F65}");
  virtual HRESULT SetComponent(ISch_Component* component) = 0;
};
