#pragma once
// The generic editor (General / Generic Editor): the netlist template and the
// Spice Prefix as the user writes them, and the parameters as rows of a table
// with name, value, type, the two hidden read-only flags and the
// component-level flag. The model pins are the pin references the template makes.
#include <map>
#include "Frame_SimImplEditor.h"

class TXPBitBtn;
class TXPTreeList;
class TPopupMenu;
class TMenuItem;
class TdxTreeListColumn;
class TdxTreeListNode;
class TdxTreeListPickColumn;

extern const char* const ParameterTypeNames[4];

class TGeneralImplEditorFrame : public TSimImplEditor {
public:
  explicit TGeneralImplEditorFrame(TComponent* owner);
  void Create(const std::string& qualifier, TImplementationData* data) override;
  void DefineParameters() override;
  void LoadControls() override;
  void SaveControls() override;
  bool ValidateParameters() override;
  void GetSpicePrefix(std::string& prefix) override { prefix = prefix_; }
  void GetNetlistTemplate(std::string& text) override { text = template_; }
  bool CanEditSpicePrefix() override { return true; }
  bool CanEditNetlist() override { return true; }
  void SetSpicePrefix(const std::string& text) override { prefix_ = text; }
  void SetNetlistTemplate(const std::string& text) override { template_ = text; }
  bool RequiresModel() override;
  bool IsGenericEditor() override { return true; }
  void GetModelPins(TStringList& list) override;

  void AddParameterButtonClick(TObject* sender);
  void DeleteParameterButtonClick(TObject* sender);
  void ParametersTreelistPopupMenuPopup(TObject* sender);
  void ReadOnlyNameMenuItemClick(TObject* sender);
  void ReadOnlyValueMenuItemClick(TObject* sender);

  TXPTreeList* ParametersTreeList() const { return treeList_; }

private:
  enum TColumnIndex { kName, kReadOnlyName, kValue, kReadOnlyValue, kType, kComponentParameter };
  void ShowParameterRow(TParameterData* parameter, TdxTreeListNode* row);
  void ReadParameterRow(TdxTreeListNode* row);
  void ToggleReadOnly(TMenuItem* item, int column);
  std::string template_, prefix_;
  int additions_ = 0;
  TXPTreeList* treeList_;
  TdxTreeListPickColumn* typeColumn_;
  TPopupMenu* menu_;
  TMenuItem *readOnlyName_, *readOnlyValue_;
  // Each row's record, owned by the parameter list.
  std::map<TdxTreeListNode*, TParameterData*> rowData_;
};

// Enters the frame in the editor registry once (the library's start-up).
void RegisterGeneralImplEditorFrame();

// Adds to list (sorted, no duplicates, ignoring case) every pin reference of
// the text: "%" and a run of letters, digits and "_"; "%%" is a percent
// sign. With "[" or "]" in the text a last I or O of a reference is dropped.
void CollectPinReferences(const std::string& text, TStringList& list);
