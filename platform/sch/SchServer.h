#pragma once
// The schematic server stand-in: host module "SCH" answering
// ISch_ServerInterface over documents read from text files.
#include <vector>
#include "HostModule.h"
#include "SchTextObjects.h"

class TSchServer : public ISch_ServerInterface {
public:
  // The client tells which document the host has current; none in tests.
  TSchServer(IInterface& owner, IClient* client) : owner_(owner), client_(client) {}
  HRESULT QueryInterface(const TGUID& iid, void** out) override { return owner_.QueryInterface(iid, out); }
  uint32_t AddRef() override { return owner_.AddRef(); }
  uint32_t Release() override { return owner_.Release(); }

  HRESULT GetSchDocumentByPath(const WideString& path, ISch_Document** out) override;
  HRESULT SchObjectFactory(int32_t kind, int32_t mode, ISch_BasicContainer** out) override;
  HRESULT DestroySchObject(ISch_BasicContainer* object) override;
  HRESULT ReplicateSchObject(ISch_BasicContainer* object, ISch_BasicContainer** out) override;
  HRESULT GetLibraryComponentId(const WideString& file, const WideString& libRef, int32_t& library,
                                int32_t& component) override;
  HRESULT LoadLibraryComponent(const WideString& file, const WideString& libRef, ISch_Component** out) override;
  HRESULT LoadLibraryComponentById(int32_t library, int32_t component, ISch_Component** out) override;
  HRESULT GetCurrentSchDocument(ISch_Document** out) override;
  HRESULT CreateComponentPainterView(IInterface** out) override;
  HRESULT GetLibraryModel(const WideString& file, const WideString& libRef, const WideString& model,
                          IInterface** implementation, IInterface** component, IInterface** library) override;
  int DestroyedCount() const { return destroyed_; }

  // The host's commands of the stand-in (module "SCH"), each raising an
  // error when it cannot do its work: make a library's component current,
  // write a document back to its file, draw a library component as PNG.
  void SetCurrentComponent(const std::string& file, const std::string& libRef);
  void SaveDocument(const std::string& file);
  void Snapshot(const std::string& file, const std::string& libRef, const std::string& png);
  // The paths of the documents whose objects differ from their files.
  std::vector<std::string> ModifiedDocuments() const;

private:
  // The document of a path, read on first use; its number is its place + 1.
  ISch_Document* Document(const std::string& path, int32_t* number = nullptr);
  ISch_Document* RequireDocument(const std::string& path);
  TIntf<ISch_Component> FindComponent(ISch_Document* doc, const std::string& libRef);
  IInterface& owner_;
  IClient* client_;
  std::vector<TIntf<ISch_Document>> documents_;
  int destroyed_ = 0;
};

class TSchServerModule : public THostModule {
public:
  explicit TSchServerModule(IClient* client);
  ~TSchServerModule() override;
  // The module the host made (one per process), or null.
  static TSchServerModule* Current();
  HRESULT QueryInterface(const TGUID& iid, void** out) override;
  TSchServer& Server() { return server_; }

private:
  TSchServer server_{static_cast<IServerModule&>(*this), Client()};
};
