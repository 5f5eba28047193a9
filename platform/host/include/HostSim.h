#pragma once
// What the host asks of the simulation server "SIM" about models: model
// editing and files (ISimModelServer) and the library reports' information
// (IGetLibraryReportInfo with its two report interfaces). Slot order is the
// host's. Texts are wide; Boolean answers are out arguments.
#include "HostModels.h"
#include "HostSch.h"

class ISimModelServer : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{2F6A8C31-7D4B-4E19-B05A-93C1E7D2F468}");
  virtual HRESULT EditSchImplementation(ISch_Implementation* implementation, ISch_Component* component, int32_t context,
                                        bool& ok) = 0;
  virtual HRESULT ReadModelDatafile(const WideString& fileName, IModelDatafile** out) = 0;
  virtual HRESULT Reserved3() = 0;
  virtual HRESULT Reserved4() = 0;
  virtual HRESULT NetlistComponent(IInterface* implementation, bool& ok) = 0;
  virtual HRESULT GetModelPortNames(IInterface* implementation, IServerModel** out) = 0;
  virtual HRESULT CreatePainterView(IInterface** out) = 0;
  virtual HRESULT SetPainterViewModelFile(IInterface* view, const WideString& modelName,
                                          const WideString& modelFile) = 0;
  virtual HRESULT Reserved9(const WideString& text, int32_t value, WideString& answer) = 0;
  virtual HRESULT Reserved10(IInterface* first, IInterface* second, int32_t a, int32_t b) = 0;
  virtual HRESULT Reserved11(const WideString& first, const WideString& second) = 0;
  virtual HRESULT Reserved12(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) = 0;
  virtual HRESULT EditModelImplementation(IInterface* modelImplementation, IInterface* libraryComponent,
                                          IInterface* libraryDocument, bool& ok) = 0;
  virtual HRESULT SetPainterViewModel(IInterface* view, IInterface* model, bool& ok) = 0;
  virtual HRESULT SetPainterViewComponent(IInterface* view, ISch_Component* component,
                                          ISch_Implementation* implementation, bool& ok) = 0;
};

// The fields of a library component's model for a library report.
class ILibraryReportInfo : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{8B1D4F27-3A6C-4E95-9D08-C2E7A51B6F34}");
  virtual HRESULT GetFieldCount(int32_t& count) = 0;
  virtual HRESULT GetFieldCaption(int32_t index, WideString& caption) = 0;
  virtual HRESULT GetFieldValue(int32_t index, WideString& value) = 0;
  virtual HRESULT Reserved4(int32_t& value) = 0;
  virtual HRESULT Reserved5(int32_t value, IInterface** out) = 0;
  virtual HRESULT Reserved6(WideString& text) = 0;
  virtual HRESULT Reserved7(IInterface** out) = 0;
};

// The characteristic circuits of the model, with their preview pictures.
class ILibraryReportCircuits : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{4E7C2A93-B15D-4F68-A3E1-0D9B6C8F2A57}");
  virtual HRESULT GetCircuitCount(int32_t& count) = 0;
  virtual HRESULT GetCircuitName(int32_t index, WideString& name) = 0;
  virtual HRESULT PaintCircuitPreview(int32_t index, const WideString& fileName, bool grey, int32_t sizeIndex) = 0;
};

class IGetLibraryReportInfo : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{D61F3B84-2C7E-4A59-8E13-B4A09D6C7F21}");
  virtual HRESULT Reserved1(IInterface** out) = 0;
  // The component is named by the two integers the schematic server gave it.
  virtual HRESULT GetReportInfo(int32_t library, int32_t component, int32_t ignored, const WideString& modelName,
                                ILibraryReportInfo** out) = 0;
  virtual HRESULT Reserved3(IInterface** out) = 0;
  virtual HRESULT Reserved4() = 0;
  virtual HRESULT Reserved5() = 0;
};

// The host's library-report service: whether a server's part of the report
// (its characteristic circuits) is wanted.
class ILibraryReportService : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{7A92C5E1-4D3B-4F06-8C7A-E15B2D9F3A64}");
  virtual HRESULT GetServerAllowed(const WideString& server, bool& allowed) = 0;
};

// The integrated-library server's managers (LibApi_GetModelTypeManager,
// LibApi_GetLibraryManager).
class IModelType : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{C8E3A1F5-6B2D-4E79-91A4-3F7D0B5C2E86}");
  virtual HRESULT GetName(WideString& name) = 0;
  virtual HRESULT GetDescription(WideString& description) = 0;
};

class IModelTypeManager : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{1D5B7E39-A4C2-4F8E-B603-9E2C4A7D1F58}");
  // Null for an unknown type name.
  virtual HRESULT FindModelType(const WideString& name, IModelType** out) = 0;
};

class ILibraryManager : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{E49A2C67-8F1B-4D35-A7C9-2B6E0F4D8A13}");
  virtual HRESULT GetComponentCount(const WideString& library, int32_t& count) = 0;
  virtual HRESULT GetComponentName(const WideString& library, int32_t index, WideString& name) = 0;
  // The component's schematic library and library reference.
  virtual HRESULT GetComponentSource(const WideString& library, int32_t index, WideString& schLib,
                                     WideString& libRef) = 0;
  virtual HRESULT GetModelCount(const WideString& library, int32_t index, const WideString& modelType,
                                int32_t& count) = 0;
  virtual HRESULT GetModelName(const WideString& library, int32_t index, const WideString& modelType, int32_t model,
                               WideString& name) = 0;
  // The full path of a model's file (kind "MDL", "CKT", "LB"), empty when none is found.
  virtual HRESULT LocateModelFile(const WideString& library, const WideString& modelName, const WideString& kind,
                                  WideString& location) = 0;
  // The component library a library identifier names; empty when none is found.
  virtual HRESULT FindComponentLibrary(uint8_t, const WideString&, const WideString&, WideString&) { return E_NOTIMPL; }
  // The file of a model taken from a component's library (kind, identifier,
  // item, model name, model type); empty when none is found.
  virtual HRESULT GetModelFileFromComponentLibrary(uint8_t, const WideString&, const WideString&, const WideString&,
                                                   const WideString&, WideString&) {
    return E_NOTIMPL;
  }
  // A model located by location kind (0 any, 2 a file name, 3 a full path),
  // location, model name, file kind ("MDL", "CKT", "LB") and whether a
  // library is being edited: where it was found (display form), and the
  // file's full path; both empty when not found.
  virtual HRESULT LocateModelFoundIn(uint8_t, const WideString&, const WideString&, const WideString&, bool,
                                     WideString&) {
    return E_NOTIMPL;
  }
  virtual HRESULT LocateModelPath(uint8_t, const WideString&, const WideString&, const WideString&, bool, WideString&) {
    return E_NOTIMPL;
  }
  // The full path of a library or model file by location kind and name (item empty).
  virtual HRESULT FindLibraryFile(uint8_t, const WideString&, const WideString&, WideString&) { return E_NOTIMPL; }
  // The model browser: library kind and identifier, model name, the accepted
  // file kinds (one a line) and a flag; accepted, the chosen name and path.
  virtual HRESULT BrowseModel(uint8_t, const WideString&, const WideString&, const WideString&, int32_t, bool&,
                              WideString&, WideString&) {
    return E_NOTIMPL;
  }
};

// The model preview as a metafile file, for the host's library documentation.
class ISimModelPainter : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{15FA5F33-F4C3-446E-BDDF-3DC9296EBB00}");
  virtual HRESULT SetComponent(ISch_Component* component, ISch_Implementation* implementation) = 0;
  virtual HRESULT PaintToFile(int32_t circuitIndex, bool grey, int32_t sizeIndex, const WideString& fileName) = 0;
};

// The front end's model preview view (an external form), as the host and the
// Sim Model dialog drive it. A circuit is the front end's own record.
class TCharacteristicCircuit;
class ISimModelPainterView : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{8AD809C7-47E5-45DC-A45F-80D144A3260A}");
  virtual HRESULT AddParameter(const WideString& name, const WideString& value) = 0;
  virtual HRESULT ClearParameters() = 0;
  virtual HRESULT ManageCircuits() = 0;
  virtual HRESULT CircuitCount(int32_t& count) = 0;
  virtual HRESULT CircuitAt(int32_t index, TCharacteristicCircuit*& circuit) = 0;
  virtual HRESULT CurrentCircuitIndex(int32_t& index) = 0;
  virtual HRESULT SetCurrentCircuitIndex(int32_t index, int32_t& answer) = 0;
  virtual HRESULT SetCircuit(TCharacteristicCircuit* circuit) = 0;
  virtual HRESULT SetModelFile(const WideString& modelName, const WideString& modelFile) = 0;
  // The library model, reached through its library component.
  virtual HRESULT SetModel(IInterface* model) = 0;
  virtual HRESULT SetComponent(ISch_Component* component, ISch_Implementation* implementation) = 0;
  virtual HRESULT HideCircuitChoice() = 0;
};

// The front end's server module, to its libraries and the host.
class ISimServerModule : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{A3D57E19-6C28-4B0F-9E41-7F2B8C05D6E3}");
  // A new model preview painter the caller owns.
  virtual HRESULT CreateModelPainter(ISimModelPainter** out) = 0;
};
