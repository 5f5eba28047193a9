#pragma once
// The front end's server module "SIM": it owns the engine binding and the
// preferences, registers the commands and stops a run when the host closes
// the run's data document.
#include <memory>
#include "ServerModule.h"
#include "SimModelServer.h"
#include "SimPreferences.h"

class TKestraServerModule : public TServerModule {
public:
  explicit TKestraServerModule(IClient* client);
  ~TKestraServerModule() override;
  void AfterCreation();
  TSimPreferences& Preferences() { return *preferences_; }
  // Also answers ISimPreferences, by its preferences object, and the model
  // interfaces by its model server.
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
// Creates the module over the host client (what ServerFactory runs).
TIntf<TKestraServerModule> CreateKestraServerModule(IClient* client);
