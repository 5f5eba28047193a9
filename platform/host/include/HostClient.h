#pragma once
// The host client and the services it hands out. New operations are appended
// at the end of an interface.
#include "HostServer.h"

using THostWindow = uintptr_t;

class IUserInterfaceManager : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{E1C4A9B2-3D5F-4A17-8C6E-92B0F4D7A513}");
  // Positive panes are texts; negative panes are commands: -1 reset, -3 push,
  // -4 pop, -5 begin progress (text = caption), -6 end progress, -7 advance 1 %.
  virtual HRESULT SetStatusBarText(int32_t pane, const WideString& text) = 0;
  virtual HRESULT GetStatusBarText(int32_t pane, WideString& text) = 0;
  // A key a plug-in offers as one of the host's shortcuts (virtual key code
  // and the modifiers held); taken: the host ran it.
  virtual HRESULT OfferShortcut(uint16_t key, bool shift, bool ctrl, bool alt, bool& taken) = 0;
  // After a shortcut the host took: it brings its commands' states up to date.
  virtual HRESULT AfterShortcut() = 0;
};

class IProcessLauncher : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{4A7D2E91-B6C3-4F58-A0E4-7C1D9B3F2E68}");
  // Runs "Server:Process" with the parameter string in the buffer; answers
  // are written back into the buffer, never beyond its size.
  virtual HRESULT RunProcess(const char* process, char* parameters, int32_t size, IServerView* view) = 0;
};

class IOptionsReader : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{6F2B8C14-9E3A-4D71-B5C2-A8E0D4F17B39}");
  virtual HRESULT ReadString(const WideString& section, const WideString& key, const WideString& def,
                             WideString& value) = 0;
  virtual HRESULT ReadInteger(const WideString& section, const WideString& key, int32_t def, int32_t& value) = 0;
  virtual HRESULT ReadBoolean(const WideString& section, const WideString& key, bool def, bool& value) = 0;
  virtual HRESULT ReadDouble(const WideString& section, const WideString& key, double def, double& value) = 0;
  virtual HRESULT SectionExists(const WideString& section, bool& exists) = 0;
  virtual HRESULT ValueExists(const WideString& section, const WideString& key, bool& exists) = 0;
};

class IOptionsWriter : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{8D3E1A57-2C4B-4F96-A1D8-E6B7C09F5A24}");
  virtual HRESULT WriteString(const WideString& section, const WideString& key, const WideString& value) = 0;
  virtual HRESULT WriteInteger(const WideString& section, const WideString& key, int32_t value) = 0;
  virtual HRESULT WriteBoolean(const WideString& section, const WideString& key, bool value) = 0;
  virtual HRESULT WriteDouble(const WideString& section, const WideString& key, double value) = 0;
  virtual HRESULT EraseSection(const WideString& section) = 0;
};

// The preference store: one settings file per (settings name, file name);
// an empty file name means the settings name's own file.
class IOptionsManager : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{1B9C4E82-7A5D-4C63-9F2E-D0A8B6C31E75}");
  virtual HRESULT GetOptionsReader(const WideString& name, const WideString& fileName, IOptionsReader** out) = 0;
  virtual HRESULT GetOptionsWriter(const WideString& name, const WideString& fileName, IOptionsWriter** out) = 0;
  virtual HRESULT OptionsExist(const WideString& name, const WideString& fileName, bool& exists) = 0;
};

struct TFontSettings {
  bool enabled = false;
  WideString name;
  int32_t size = 0;
  uint32_t style = 0;
  uint32_t color = 0;
  uint8_t charset = 0;
};

class IClient : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{4C11EF71-6297-4E2B-90D1-7F5F1A9E2ADE}");
  virtual HRESULT GetApplicationHandle(THostWindow& handle) = 0;
  virtual HRESULT GetServerModuleCount(int32_t& count) = 0;
  virtual HRESULT GetCurrentView(IServerView** out) = 0;
  virtual HRESULT GetObjectAtPath(const WideString& path, IInterface** out) = 0;
  virtual HRESULT GetMainWindowHandle(THostWindow& handle) = 0;
  virtual HRESULT GetUserInterfaceManager(IUserInterfaceManager** out) = 0;
  virtual HRESULT GetServerModuleByIndex(int32_t index, IServerModule** out) = 0;
  virtual HRESULT GetServerModuleByName(const WideString& name, IServerModule** out) = 0;
  virtual HRESULT GetFreeFormsAtOnce(bool& value) = 0;
  // The kind in capitals ("INTLIBRARY", "NSX"), or a text starting "UNKNOWN".
  virtual HRESULT GetDocumentKind(const WideString& fileName, WideString& kind) = 0;
  virtual HRESULT ShowDocument(IServerDocument* document) = 0;
  virtual HRESULT GetHelpFileOfTopic(const WideString& topic, WideString& helpFile) = 0;
  virtual HRESULT GetFontSettings(int32_t kind, TFontSettings& settings) = 0;
  virtual HRESULT GetNavigation(IInterface** out) = 0;
  virtual HRESULT GetOptionsStore(IOptionsManager** out) = 0;
  // The document open for a path, or none.
  virtual HRESULT GetDocumentByPath(const WideString& path, IServerDocument** out) = 0;
  virtual HRESULT IsDocumentOpen(const WideString& path, bool& open) = 0;
  // Opens (or finds) the document of a kind for a file; hidden: not shown.
  virtual HRESULT OpenDocument(const WideString& kind, const WideString& fileName, bool hidden,
                               IServerDocument** out) = 0;
  virtual HRESULT CloseDocument(IServerDocument* document) = 0;
  // Starts a host server by name ("Sch"); fails for a server the host lacks.
  virtual HRESULT StartServer(const WideString& name) = 0;
  virtual HRESULT GetOptionsManager(IOptionsManager** out) = 0;
};
