#pragma once
// The "Characteristic Circuits" preference page: lists, adds, removes and
// edits the circuits of the store, each pointed at a host project, one of
// its schematics and the placeholder component there.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "CircuitInfo.h"
#include "HostProject.h"
#include "SimPrefsForms.h"

class TComboBox;
class TCustomXPEdit;
class TdxTreeListNode;
class TPanel;
class TXPBitBtn;
class TXPCollapseSection;
class TXPEdit;
class TXPFileNameEdit;
class TXPTreeList;

// The views the page embeds, when the modules that draw them provide them:
// the model preview of a circuit, and the placeholder's symbol.
class ICharacteristicCircuitPreview {
public:
  virtual ~ICharacteristicCircuitPreview() = default;
  // Nil shows none. The page calls this before it frees what the view holds.
  virtual void SetCircuit(TCharacteristicCircuit* circuit) = 0;
  virtual void SetVisible(bool visible) = 0;
};
class ICharacteristicCircuitSymbolView {
public:
  virtual ~ICharacteristicCircuitSymbolView() = default;
  virtual void SetComponent(ISch_Component* component) = 0;
  virtual void SetVisible(bool visible) = 0;
};
using TCharacteristicCircuitPreviewFactory =
    std::function<std::unique_ptr<ICharacteristicCircuitPreview>(TWinControl* parent)>;
using TCharacteristicCircuitSymbolFactory =
    std::function<std::unique_ptr<ICharacteristicCircuitSymbolView>(TWinControl* parent)>;
void SetCharacteristicCircuitPreviewFactory(TCharacteristicCircuitPreviewFactory factory);
void SetCharacteristicCircuitSymbolFactory(TCharacteristicCircuitSymbolFactory factory);

// Read from the module's TSIMPREFSFORM_CHARACTERISTICCIRCUITS resource
// (SimPrefsForm_CharacteristicCircuits.form beside this file).
class TSimPrefsForm_CharacteristicCircuits : public TSimPrefsForm_Base {
public:
  explicit TSimPrefsForm_CharacteristicCircuits(TComponent* owner);
  ~TSimPrefsForm_CharacteristicCircuits() override;
  HRESULT GetModified(bool& modified) override;

  void Button_AddClick(TObject* sender);
  void Button_RemoveClick(TObject* sender);
  void Button_GenerateNetlistClick(TObject* sender);
  void Button_DefaultPinMapClick(TObject* sender);
  void Button_AddSchPinsFromCurrentPartClick(TObject* sender);

  TCircuitInfo* CurrentRow() const;
  // The grid as the stored pin-map text.
  std::string GridPinMapText() const;

protected:
  void LoadControls() override;
  void DoSaveToPreferences() override;
  void DoSetDefaults() override;

private:
  struct TPlaceholder {
    TIntf<IComponent> component;
    TIntf<IComponentImplementation> implementation;
    std::string designator;  // D: the designator with the Spice prefix in front
  };
  void FillDeviceFunctions();
  void DeviceFunctionChanged();
  void FillCircuitList(const std::string& key);
  TdxTreeListNode* AddNode(TCircuitInfo* row);
  void SelectNode(TdxTreeListNode* node);
  void StoreControls();
  void FillControls();
  void ClearControls();
  void RefreshRowView();
  void ShowPreview();
  // The one way the view is handed a circuit, so the page knows what it holds.
  void HandPreview(TCharacteristicCircuit* circuit);
  bool FindPlaceholder(TPlaceholder& placeholder);
  std::string DefaultPinMap(const TPlaceholder& placeholder);
  void FillGrid(const std::string& pinMapText);
  void DetailChanged(bool refill);
  void ApplyPageSettings();
  void StorePageSettings();

  TComboBox *deviceFunctions_, *schematics_, *components_;
  TXPTreeList *circuits_, *pinMap_;
  TXPFileNameEdit* project_;
  TXPEdit *title_, *netlist_, *deviceFunction_;
  TXPBitBtn *remove_, *addPins_;
  TPanel *listPanel_, *symbolPanel_, *previewPanel_;
  TXPCollapseSection *symbolSection_, *previewSection_;

  std::unique_ptr<TCircuitInfoManager> rows_;
  std::vector<std::unique_ptr<TCircuitInfo>> removed_;
  std::map<TdxTreeListNode*, TCircuitInfo*> nodeRows_;
  TdxTreeListNode* current_ = nullptr;
  TCharacteristicCircuitSubject subject_;
  std::unique_ptr<ICharacteristicCircuitPreview> preview_;
  TCharacteristicCircuit* previewCircuit_ = nullptr;
  std::unique_ptr<ICharacteristicCircuitSymbolView> symbol_;
  bool loading_ = false, selecting_ = false;
};
