#pragma once
// The editor frames of the Sim Model dialog: the contract between the dialog
// and a frame (TSimImplEditor), the shared routines of the frames, the four
// intermediate bases, the process-wide registry of frame classes by kind,
// subkind and qualifier, and the per-dialog manager that makes the frames.
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "Frames.h"
#include "ImplementationData.h"
#include "PortMapping.h"

class TCheckBox;
class TComboBox;
class TCustomXPSpinEdit;
class TCustomEdit;
class TLabel;
class TdxTreeList;

class TSimImplEditor : public TFrame {
public:
  explicit TSimImplEditor(TComponent* owner) : TFrame(owner) {}
  // The virtual constructor's work, run by the registry's factory once the
  // frame is made with its owner: keeps the data, copies the parameters,
  // builds the port mapping, then DefineParameters.
  virtual void Create(const std::string& qualifier, TImplementationData* data);
  virtual void ArrangeControls() {}
  virtual void DefineParameters() { Modified = false; }
  virtual void LoadControls() {}
  virtual void SaveControls() {}
  virtual bool ValidateParameters() = 0;
  virtual void GetSpicePrefix(std::string& prefix) { prefix.clear(); }
  virtual void GetNetlistTemplate(std::string& text) = 0;
  virtual bool CanEditSpicePrefix() { return false; }
  virtual bool CanEditNetlist() { return false; }
  virtual void SetSpicePrefix(const std::string&) {}
  virtual void SetNetlistTemplate(const std::string&) {}
  virtual bool IsModified() { return Modified; }
  virtual bool IsGenericEditor() { return false; }
  virtual bool RequiresModel() { return false; }
  virtual bool PinsFromModel() { return false; }
  virtual void GetModelPins(TStringList& list) { list.Clear(); }

  // Shared routines of the frames.
  void DesignatorAndPins(std::string& text);
  static void ParameterReference(const std::string& name, bool optional, std::string& text);
  static void KeywordAssignment(const std::string& name, const std::string& keyword, std::string& text);
  static void OptionalKeywordAssignment(const std::string& name, const std::string& keyword, std::string& text);
  static void ParameterOrDefault(const std::string& name, const std::string& defaultValue, std::string& text);
  // Names: one a line.
  void RemoveUnknownParameters(const TStringList& names);
  void AddParameter(const std::string& name, const std::string& defaultValue, bool componentLevel);
  void SetParameterValue(const std::string& name, const std::string& value);
  void StoreParameter(const std::string& name, const std::string& value, bool componentLevel);
  void GetParameterValue(const std::string& name, std::string& value);
  void LoadParameter(const std::string& name, std::string& value, TCheckBox* checkBox);
  void LoadEdit(const std::string& name, TCustomEdit* edit, TCheckBox* checkBox);
  void LoadComboBox(const std::string& name, TComboBox* comboBox, TCheckBox* checkBox);
  // The value when it is an integer; otherwise the spin edit keeps what it shows.
  void LoadSpinEdit(const std::string& name, TCustomXPSpinEdit* spinEdit, TCheckBox* checkBox);
  bool CheckValueEdit(TCustomEdit* edit);
  static void PlaceRow(const std::string& caption, TLabel* label, TControl* edit, TCheckBox* checkBox,
                       TLabel* headerLabel, int row, int column, bool narrow);
  void StoreTreeListPairs(const std::string& name, TdxTreeList* treeList, bool componentLevel);
  void LoadTreeListPairs(const std::string& name, TdxTreeList* treeList, TCheckBox* checkBox);
  void RebuildPortMapping();

  std::unique_ptr<TParameterDataList> Parameters;
  TImplementationData* Data = nullptr;
  std::unique_ptr<TPortMapping> PortMapping;
  std::string Qualifier;
  bool Modified = false;
  std::function<void(void*)> OnShowRequest;
  void* OnShowRequestData = nullptr;
  // The controls the focus may leave a checked edit for unchecked: the
  // dialog's OK, whose own checks follow, and Cancel, which checks nothing.
  std::vector<TWinControl*> UncheckedExits;
};

// x upper-cased, in double quotes when it holds a blank or a "-".
std::string QuoteParameterName(const std::string& name);

class TBaseResistorImplEditorFrame : public TSimImplEditor {
public:
  using TSimImplEditor::TSimImplEditor;
  void GetSpicePrefix(std::string& prefix) override { prefix = "R"; }
  void GetModelPins(TStringList& list) override;
};

class TBaseCapacitorImplEditor : public TSimImplEditor {
public:
  using TSimImplEditor::TSimImplEditor;
  void GetSpicePrefix(std::string& prefix) override { prefix = "C"; }
  void GetModelPins(TStringList& list) override;
};

class TBaseDiodeImplEditorFrame : public TSimImplEditor {
public:
  using TSimImplEditor::TSimImplEditor;
  void GetSpicePrefix(std::string& prefix) override { prefix = "D"; }
  void GetModelPins(TStringList& list) override;
  bool RequiresModel() override { return true; }
  void DiodeTemplate(std::string& text);
};

class TBaseSubcircuitImplEditorFrame : public TSimImplEditor {
public:
  using TSimImplEditor::TSimImplEditor;
  void GetSpicePrefix(std::string& prefix) override { prefix = "X"; }
  void GetModelPins(TStringList& list) override;
  bool RequiresModel() override { return true; }
  bool PinsFromModel() override { return true; }
  void DefineParameters() override;
  void GetNetlistTemplate(std::string& text) override;
};

// A frame class: makes a frame with its owner and runs its Create.
using TSimImplEditorClass = std::function<TSimImplEditor*(TComponent* owner)>;
template <class TFrameClass>
TSimImplEditorClass ImplEditorClass() {
  return [](TComponent* owner) -> TSimImplEditor* { return new TFrameClass(owner); };
}

class TEditorKind : public TObject {
public:
  std::string Kind, SubKind;
  TSimImplEditorClass FrameClass;
  std::string Qualifier;
  TSimImplEditor* Frame = nullptr;
};

void RegisterImplEditor(const std::string& kind, const std::string& subKind, TSimImplEditorClass frameClass,
                        const std::string& qualifier);
// The registry, "Kind:SubKind:Qualifier" sorted ignoring case, duplicates kept.
const TStringList& ImplEditorRegistry();

class TSimImplementationEditorManager {
public:
  TSimImplementationEditorManager(TComponent* dialog, TImplementationData* data);
  ~TSimImplementationEditorManager();
  const TStringList& Kinds() const { return kinds_; }
  // Nil for a kind that is not registered.
  const TStringList* SubKindsOf(const std::string& kind) const;
  TSimImplEditor* FindEditor(const std::string& kind, const std::string& subKind, const std::string& qualifier);
  static std::string DefaultKind() { return "General"; }
  static std::string DefaultSubKind() { return "Generic Editor"; }

private:
  TComponent* dialog_;
  TImplementationData* data_;
  TStringList kinds_;
  std::vector<std::unique_ptr<TStringList>> lists_;
  std::vector<TEditorKind*> created_;
};
