#pragma once
// The workspace manager stand-in: the message panel (every message kept and
// appended to messages.log in the run folder) and the open projects with
// their documents.
#include <string>
#include <vector>
#include "HostWorkspace.h"

struct TWorkspaceMessage {
  std::string Kind, Text, Source, Document, CallbackProcess, CallbackParameters;
  int32_t ImageIndex = 0;
};

// The host hears of every message as it arrives (it has no panel to show).
using TMessageListener = void (*)(const char* kind, const char* text, const char* document,
                                  const char* callbackParameters);

class TMessagesManager : public TInterfacedObjectNoRef<IMessagesManager> {
public:
  HRESULT AddMessage(const WideString& kind, const WideString& text, const WideString& source,
                     const WideString& document, const WideString& callbackProcess,
                     const WideString& callbackParameters, int32_t imageIndex, int32_t, int32_t, int32_t) override;
  HRESULT ClearMessages() override;
  HRESULT GetMessageCount(int32_t& count) override {
    count = int32_t(messages_.size());
    return S_OK;
  }
  HRESULT GetMessageText(int32_t index, WideString& text) override;
  HRESULT GetMessageImageIndex(int32_t index, int32_t& kind) override {
    bool inside = index >= 0 && size_t(index) < messages_.size();
    kind = inside ? messages_[size_t(index)].ImageIndex : 0;
    return inside ? S_OK : E_FAIL;
  }
  const std::vector<TWorkspaceMessage>& Messages() const { return messages_; }
  void SetListener(TMessageListener listener) { listener_ = listener; }
  // The log file: messages.log in the run folder.
  static std::string LogFileName();

private:
  std::vector<TWorkspaceMessage> messages_;
  bool logFailed_ = false;  // the last write of the log failed, and that was said
  TMessageListener listener_ = nullptr;
};

// A project file keeps its documents relative to its folder, one section
// "Document<n>" with the key "DocumentPath" each, and the option sets of
// its outputs, one section "OptionSet<n>" each with the output's "Kind" and
// the set's "Parameters" ("Name=Value|..."); both numbered from 1.
class TProject : public TInterfacedObject<IProject> {
public:
  explicit TProject(std::string path);
  HRESULT GetFullPath(WideString& path) override;
  HRESULT AddSourceDocument(const WideString& path) override;
  HRESULT GetDocumentCount(int32_t& count) override {
    count = int32_t(documents_.size());
    return S_OK;
  }
  HRESULT GetDocumentPath(int32_t index, WideString& path) override;
  // A flat project: no top sheet; its sheets are the logical documents,
  // compiled when first asked for; there are no physical documents.
  HRESULT GetTopLevelDocument(IDocument** out) override { return ReturnIntf<IDocument>(nullptr, out); }
  HRESULT GetLogicalDocumentCount(int32_t& count) override;
  HRESULT GetLogicalDocument(int32_t index, IDocument** out) override;
  HRESULT GetPhysicalDocumentCount(int32_t& count) override {
    count = 0;
    return S_OK;
  }
  HRESULT GetPhysicalDocument(int32_t, IDocument** out) override {
    if (out) *out = nullptr;
    return E_FAIL;
  }
  // The netlist output answers the project's .nsx document.
  HRESULT GenerateOutput(const WideString& kind, bool& success, WideString& files) override;
  HRESULT GetOutputOptionSetCount(const WideString& kind, int32_t& count) override;
  HRESULT GetOutputOptionSet(const WideString& kind, int32_t index, WideString& parameters) override;
  const std::string& Path() const { return path_; }
  const std::vector<std::string>& Documents() const { return documents_; }
  bool Save() const;

private:
  std::string path_;
  const std::vector<TIntf<IDocument>>& Compiled();
  std::vector<std::string> documents_;  // full paths, in the order added
  struct TOptionSet {
    std::string Kind, Parameters;
  };
  std::vector<TOptionSet> optionSets_;  // as the file holds them; the host edits them, not we
  std::vector<const TOptionSet*> OptionSetsOf(const WideString& kind) const;
  std::vector<TIntf<IDocument>> compiled_;
  bool isCompiled_ = false;
};

class TWorkspace : public TInterfacedObjectNoRef<IWorkspace> {
public:
  HRESULT GetMessagesManager(IMessagesManager** out) override { return ReturnIntf<IMessagesManager>(&messages_, out); }
  HRESULT GetProjectCount(int32_t& count) override {
    count = int32_t(projects_.size());
    return S_OK;
  }
  HRESULT GetProject(int32_t index, IProject** out) override;
  HRESULT GetFocusedProject(IProject** out) override { return ReturnIntf<IProject>(focused_.Get(), out); }
  HRESULT GetObjectFullPath(const WideString& name, WideString& path) override;
  HRESULT GetProjectByPath(const WideString& path, IProject** out) override;
  HRESULT OpenProject(const WideString& path, IProject** out) override;
  TProject* FindProject(const std::string& path) const;
  // The project that holds the document, else the focused one.
  TProject* ProjectOfDocument(const std::string& document) const;
  TMessagesManager& Messages() { return messages_; }
  void CloseAll();

private:
  TMessagesManager messages_;
  std::vector<TIntf<TProject>> projects_;
  TIntf<TProject> focused_;
};

TWorkspace& Workspace();
