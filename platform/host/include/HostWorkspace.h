#pragma once
// The workspace manager's interfaces: projects and the message panel.
#include "HostProject.h"
#include "HostServer.h"

class IProject : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{3E6A9D28-4B1C-4F7E-8D52-C9A0B1E6F483}");
  virtual HRESULT GetFullPath(WideString& path) = 0;
  virtual HRESULT AddSourceDocument(const WideString& path) = 0;
  virtual HRESULT GetDocumentCount(int32_t& count) = 0;
  virtual HRESULT GetDocumentPath(int32_t index, WideString& path) = 0;
  // The compiled project: its top sheet when it has one, its logical
  // documents (the sheets) and its physical documents.
  virtual HRESULT GetTopLevelDocument(IDocument** out) = 0;
  virtual HRESULT GetLogicalDocumentCount(int32_t& count) = 0;
  virtual HRESULT GetLogicalDocument(int32_t index, IDocument** out) = 0;
  virtual HRESULT GetPhysicalDocumentCount(int32_t& count) = 0;
  virtual HRESULT GetPhysicalDocument(int32_t index, IDocument** out) = 0;
  // Generates the project's output of a kind ("KestraNetlist"): whether it
  // succeeded and the files it wrote, comma-separated.
  virtual HRESULT GenerateOutput(const WideString&, bool& success, WideString& files) {
    success = false;
    files.clear();
    return E_NOTIMPL;
  }
  // The option sets of the project's output of a kind, each a parameter
  // string ("Name=Value|..."); a project without that output has none.
  virtual HRESULT GetOutputOptionSetCount(const WideString&, int32_t& count) {
    count = 0;
    return E_NOTIMPL;
  }
  virtual HRESULT GetOutputOptionSet(const WideString&, int32_t, WideString& parameters) {
    parameters.clear();
    return E_NOTIMPL;
  }
};

class IMessagesManager : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{C5B2E7A4-1D9F-4A36-B8E0-7F4D2C6A9B15}");
  virtual HRESULT AddMessage(const WideString& kind, const WideString& text, const WideString& source,
                             const WideString& document, const WideString& callbackProcess,
                             const WideString& callbackParameters, int32_t imageIndex, int32_t reserved1,
                             int32_t reserved2, int32_t reserved3) = 0;
  virtual HRESULT ClearMessages() = 0;
  virtual HRESULT GetMessageCount(int32_t& count) = 0;
  virtual HRESULT GetMessageText(int32_t index, WideString& text) = 0;
  // The message's kind (its image index).
  virtual HRESULT GetMessageImageIndex(int32_t, int32_t&) { return E_NOTIMPL; }
};

class IWorkspace : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{A8D1F3C6-5E2B-4B97-9C14-E0F6A7B2D358}");
  virtual HRESULT GetMessagesManager(IMessagesManager** out) = 0;
  virtual HRESULT GetProjectCount(int32_t& count) = 0;
  virtual HRESULT GetProject(int32_t index, IProject** out) = 0;
  virtual HRESULT GetFocusedProject(IProject** out) = 0;
  // Full path of a named workspace object ("PickATask"), empty when unknown.
  virtual HRESULT GetObjectFullPath(const WideString& name, WideString& path) = 0;
  // The open project of that file, or none.
  virtual HRESULT GetProjectByPath(const WideString& path, IProject** out) = 0;
  // Opens the project file (created empty when missing) and focuses it.
  virtual HRESULT OpenProject(const WideString& path, IProject** out) = 0;
};

using TGetWorkspace = int32_t (*)(IWorkspace** out);
