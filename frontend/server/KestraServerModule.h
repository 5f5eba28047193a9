#pragma once
// The front end's server module "SIM": it owns the engine binding and the
// preferences, registers the commands and stops a run when the host closes
// the run's data document.
#include <memory>
#include "ServerModule.h"
#include "SimInterfaces.h"
#include "SimModelServer.h"
#include "SimPreferences.h"

// Answers ISimServerModule for the module, counted through it.
class TKestraSimServerModule : public ISimServerModule {
public:
  explicit TKestraSimServerModule(IInterface& owner) : owner_(owner) {}
  HRESULT QueryInterface(const TGUID& iid, void** out) override { return owner_.QueryInterface(iid, out); }
  uint32_t AddRef() override { return owner_.AddRef(); }
  uint32_t Release() override { return owner_.Release(); }
  HRESULT CreateModelPainter(ISimModelPainter** out) override;

private:
  IInterface& owner_;
};

class TKestraServerModule : public TServerModule {
public:
  explicit TKestraServerModule(IClient* client);
  ~TKestraServerModule() override;
  void AfterCreation();
  TSimPreferences& Preferences() { return *preferences_; }
  // Also answers ISimPreferences, by its preferences object, the model
  // interfaces by its model server and ISimServerModule.
  HRESULT QueryInterface(const TGUID& iid, void** out) override;
  void LoadKestraPreferences();
  void SaveKestraPreferences();

protected:
  TIntf<IServerDocument> NewDocument(const std::string&, const std::string&, bool) override { return {}; }
  void DoReceiveNotification(INotification* notification) override;
  void RegisterCommands() override;
  void RegisterPreferencePages() override;
  std::unique_ptr<TCommandLauncher> CreateCommandLauncher() override;
  void DoSavePreferences() override { SaveKestraPreferences(); }
  void DoLoadPreferences() override { LoadKestraPreferences(); }

private:
  std::unique_ptr<TSimPreferences> preferences_;
  TSimModelServer modelServer_{static_cast<IServerModule&>(*this)};
  TKestraSimServerModule simServerModule_{static_cast<IServerModule&>(*this)};
};

TKestraServerModule* KestraServerModule();
// The form class of the "SIMetrix" preference page (SimPrefsForms.cpp, which
// keeps the forms' headers away from the engine's names).
TServerModule::TOptionsFormClass SimPrefsForm_SIMetrixClass();
TServerModule::TOptionsFormClass SimPrefsForm_CharacteristicCircuitsClass();
TSimPreferences& GetServerPreferences();
TIntf<ISimPreferences> GetServerSimPreferences();
// The host's server module "Sim", started when the host has none yet; nil
// without a client.
TIntf<IServerModule> GetSimServer();
TIntf<ISimPreferences> GetSimPreferences();
TIntf<IGetLibraryReportInfo> GetSimLibraryReportInfo();
TIntf<ISimServerModule> GetSimServerModule();
// Creates the module over the host client (what ServerFactory runs).
TIntf<TKestraServerModule> CreateKestraServerModule(IClient* client);
