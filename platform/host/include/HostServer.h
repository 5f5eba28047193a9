#pragma once
// Server modules, their documents, views, commands and notifications.
// New operations are appended at the end of an interface.
#include "HostBase.h"

class IClient;
class IServerModule;
class IServerDocument;

class IServerView : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{9C41B6E2-27A1-4C2B-9E1F-5A0C7D3B8E11}");
  virtual HRESULT GetOwnerDocument(IServerDocument** out) = 0;
  virtual HRESULT GetViewName(WideString& name) = 0;
  // Asks the view to refresh its state (after a command ran).
  virtual HRESULT Refresh() = 0;
};

class IServerDocument : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{5E0A4D71-8B3C-4F2A-A7D6-1C9E2B4F6A02}");
  virtual HRESULT GetFileName(WideString& fileName) = 0;
  virtual HRESULT GetKind(WideString& kind) = 0;
  virtual HRESULT GetServerModule(IServerModule** out) = 0;
  // The document's own tear-down, called before the module drops it.
  virtual HRESULT TearDown() = 0;
  // Bracket around rewriting the document's file from outside.
  virtual HRESULT BeginExternalChange() = 0;
  virtual HRESULT EndExternalChange() = 0;
  // Reads the document's file again.
  virtual HRESULT Reload() = 0;
  virtual HRESULT GetModified(bool& modified) = 0;
  // Saves the document under a path (empty: its own) as a document kind.
  virtual HRESULT SaveAs(const WideString& fileName, const WideString& kind) = 0;
};

class INotification : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{2D8F1C33-6A4E-4B7D-8E25-F3A1C6D9B704}");
  virtual HRESULT GetCode(int32_t& code) = 0;
};

class IDocumentNotification : public INotification {
public:
  static constexpr TGUID IID = MakeGUID("{7B3E9A15-C4D2-4E8F-9A61-0D5B2C8E4F37}");
  virtual HRESULT GetDocument(IServerDocument** out) = 0;
};

class ICommandLauncher : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{B3F5F50A-C728-462B-8C35-0AF07AEFE6D5}");
  // The parameter text is a host parameter string in a buffer of the size given.
  virtual HRESULT LaunchCommand(const char* command, char* parameters, int32_t size, IServerView* view) = 0;
  virtual HRESULT GetCommandState(const char* command, const char* parameters, IServerView* view, int32_t& enabled,
                                  int32_t& checked, int32_t& visible, uint8_t& first, uint8_t& second) = 0;
};

class IProcessControl : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{BAF46BDA-19A1-4848-BFAC-2BEC078C8911}");
  virtual HRESULT GetCounter(int32_t& value) = 0;
  virtual HRESULT Decrement() = 0;
  virtual HRESULT Increment() = 0;
  virtual HRESULT SetCounter(int32_t value) = 0;
};

class IServerModule : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{CF7702C4-5044-49E3-BE46-37B9F8FB8203}");
  virtual HRESULT ApplicationIdle() = 0;
  virtual HRESULT ReceiveNotification(INotification* notification) = 0;
  virtual HRESULT CreateServerDocument(const WideString& kind, const WideString& fileName, IServerDocument** out) = 0;
  virtual HRESULT DestroyDocument(IServerDocument* document) = 0;
  virtual HRESULT GetClient(IClient** out) = 0;
  virtual HRESULT GetCommandLauncher(ICommandLauncher** out) = 0;
  virtual HRESULT GetDocumentCount(int32_t& count) = 0;
  virtual HRESULT GetDocument(int32_t index, IServerDocument** out) = 0;
  virtual HRESULT GetHandle(void*& module) = 0;
  virtual HRESULT GetModuleName(WideString& name) = 0;
  virtual HRESULT GetProcessControl(IProcessControl** out) = 0;
  virtual HRESULT GetViewCount(int32_t& count) = 0;
  virtual HRESULT GetView(int32_t index, IServerView** out) = 0;
  virtual HRESULT CreateDocumentOptionsView(const WideString& name, IInterface** out) = 0;
  virtual HRESULT ReservedQuery1(IInterface* argument, IInterface** out) = 0;
  virtual HRESULT ReservedQuery2(IInterface* first, IInterface* second, IInterface** out) = 0;
  virtual HRESULT RemoveView(IServerView* view) = 0;
  virtual HRESULT AddView(IServerView* view) = 0;
  virtual HRESULT CreateDocumentWithFlag(const WideString& kind, const WideString& fileName, bool load,
                                         IServerDocument** out) = 0;
};

class IServerModulePreferences : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{37898B64-0BA4-498D-8C2F-9355A98BAA40}");
  virtual HRESULT CreateOptionsPage(const WideString& pageName, IInterface** out) = 0;
  virtual HRESULT SavePreferences() = 0;
  virtual HRESULT LoadPreferences() = 0;
};

// The plug-in entry every server library exports.
using TServerFactory = int32_t (*)(IClient* client, IServerModule** out);
