#pragma once
// The front end's preference pages: the base that holds the module's
// preferences, and the "SIMetrix" page.
#include "OptionsForms.h"
#include "SimInterfaces.h"

class TLabel;
class TXPCheckBox;
class TXPDirectoryEdit;

class TSimPrefsForm_Base : public TOptionsForm {
public:
  explicit TSimPrefsForm_Base(TComponent* owner);

protected:
  // Taken when the page is created.
  TIntf<ISimPreferences> SimPreferences;
  TIntf<ISIMetrixPreferences> SIMetrixPreferences() const;
};

// Read from the module's TSIMPREFSFORM_SIMETRIX resource
// (SimPrefsForm_SIMetrix.form beside this file).
class TSimPrefsForm_SIMetrix : public TSimPrefsForm_Base {
public:
  explicit TSimPrefsForm_SIMetrix(TComponent* owner);
  void Button_AutoDetectClick(TObject* sender);

protected:
  void LoadControls() override;
  void DoSaveToPreferences() override;
  void DoSetDefaults() override;

private:
  TXPDirectoryEdit* location_ = nullptr;
  TXPCheckBox* clearGraphs_ = nullptr;
  TXPCheckBox* displayGraphs_ = nullptr;
};
