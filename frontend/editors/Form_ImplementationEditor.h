#pragma once
// The Sim Model dialog: the kind and subkind of a simulation model, its model
// name, description and location, the editor frame of the kind, the port map
// per part and excluded parts, the netlist template, its preview and the
// model file. Nothing reaches the host before OK and its checks.
#include <memory>
#include <string>
#include "FormBases.h"
#include "Frame_SimImplEditor.h"
#include "ImplementationData.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TExternalFormComponent;
class TGroupBox;
class TLabel;
class TListBox;
class TPanel;
class TRadioButton;
class TTextEditor;
class TXPBitBtn;
class TXPPageControl;
class TXPSplitter;
class TXPTabSet;
class TXPTabSheet;
class TXPTreeList;
class TPellarWizardManager;

class TImplementationEditorDialog : public TServerDialog {
public:
  TImplementationEditorDialog(std::unique_ptr<TImplementationData> data, int context);
  ~TImplementationEditorDialog() override;
  // Fills the controls from the data; once, before the dialog shows.
  void Fill();
  // After OK: the controls' values through the data's setters, then Save.
  void WriteBack();

  virtual void GetModelLocation(std::string& location);
  virtual bool BrowseModel(std::string& modelName, std::string& path) = 0;

  TImplementationData* Data() const { return data_.get(); }
  TSimImplEditor* Frame() const { return frame_; }
  TSimImplementationEditorManager* Manager() const { return manager_.get(); }
  int CurrentPart() const { return currentPart_; }
  // The OK checks; false keeps the dialog open.
  bool CheckOK();
  // A piecewise-linear source's model: its location where one can be
  // verified, else time-value pairs in its preview. Shows its own boxes.
  bool CheckPiecewiseLinear();
  // The lines of the netlist preview, with the errors and then the warnings.
  void BuildPreview(TStringList& lines, TStringList& messages);

  // Event handlers the form definition names or the constructor binds.
  void KindChange(TObject*);
  void SubKindClick(TObject*);
  void ModelNameChange(TObject*);
  void LocationEditChange(TObject*);
  void LocationRadioClick(TObject*);
  void SpicePrefixChange(TObject*);
  void NetlistChange(TObject*);
  void CommonTabChange(TObject*);
  void PreviousPartClick(TObject*);
  void NextPartClick(TObject*);
  void ExcludePartClick(TObject*);
  void BrowseModelClick(TObject*);
  void CreateModelClick(TObject*);
  void ChooseClick(TObject*);
  void OKClick(TObject*);
  void MainPageChange(TObject*);
  void CharacteristicCircuitsClick(TObject*);
  void CircuitRowChange(TObject*);

protected:
  void Dispatch(TMessage& m) override;
  // A library model: the location is the library's.
  bool LibraryContext() const { return context_ == 2; }
  bool FrameRequiresModel() const;
  std::string ModelFileKind();
  // The preview: the painter view's subject and the template parser.
  virtual void SetPreviewSubject(IInterface* view) = 0;
  virtual std::unique_ptr<class TAbstractNetlistTemplateParser> NewTemplateParser(const std::string& text,
                                                                                  TStringList* warnings,
                                                                                  TStringList* errors) = 0;
  // The component the part image draws, a copy of the caller's: the image
  // sets its current part.
  virtual TIntf<ISch_Component> NewPartPicture() = 0;

private:
  void SelectFrame();
  // The kind's subkinds, the one named selected (else the first, or none).
  void ListSubKinds(const std::string& kind, const std::string& subKind, bool firstWhenAbsent = true);
  void ApplyLocationChoice();
  void RefreshModelFile(bool force);
  void RebuildPortMap();
  void ShowPartImage();
  void FillPinGrid();
  void ReadPinGrid();
  void RefreshBottomTab();
  void ShowModelFile();
  void RefreshCompatibility();
  void RefreshModelPreview();
  void BuildCircuitList();
  void FillPreviewParameters(TParameterDataList& list);
  std::string NetlistEditorText();
  void SetNetlistEditorText(const std::string& text);
  void ShowFoundIn();
  void SetEditEnabled(TEdit* edit, bool enabled);
  bool SelectedRadio(TRadioButton* radio) const;

  std::unique_ptr<TImplementationData> data_;
  std::unique_ptr<TSimImplementationEditorManager> manager_;
  std::unique_ptr<TPellarWizardManager> wizards_;
  TSimImplEditor* frame_ = nullptr;
  int context_ = 0, currentPart_ = 1;
  std::string currentKind_, currentSubKind_;
  bool loading_ = false, fillingNetlist_ = false, fillingPrefix_ = false, fillingExclude_ = false;
  TIntf<IInterface> modelView_;
  TPanel* partImage_ = nullptr;
  TExternalFormComponent* partHolder_ = nullptr;  // the dialog owns it
  TIntf<IInterface> partView_;
  TIntf<ISch_Component> partPicture_;

  TXPPageControl* pages_;
  TXPTabSheet *generalPage_, *parametersPage_, *portMapPage_, *circuitsPage_;
  TComboBox *kind_, *prefix_;
  TListBox* subKinds_;
  TEdit *modelName_, *description_, *fileName_, *fullPath_;
  TXPBitBtn *browse_, *create_, *choose_, *previous_, *next_, *circuitsButton_, *ok_, *cancel_;
  TRadioButton *any_, *inFile_, *fullPathRadio_, *useRavelin_;
  TLabel *foundIn_, *foundInPath_, *incompatibilities_, *partId_;
  TPanel *editorHolder_, *modelPreview_, *previewPanel_;
  TXPTreeList *pinGrid_, *circuits_;
  TCheckBox* excludePart_;
  TXPTabSet* commonTabs_;
  TTextEditor *netlistEditor_, *previewEditor_, *previewErrors_, *modelEditor_;
  TXPSplitter* previewSplitter_;
};

class TImplementationEditorDialog_Sch : public TImplementationEditorDialog {
public:
  TImplementationEditorDialog_Sch(ISch_Implementation* implementation, ISch_Component* component, int context);
  bool BrowseModel(std::string& modelName, std::string& path) override;

protected:
  void SetPreviewSubject(IInterface* view) override;
  std::unique_ptr<TAbstractNetlistTemplateParser> NewTemplateParser(const std::string& text, TStringList* warnings,
                                                                    TStringList* errors) override;
  TIntf<ISch_Component> NewPartPicture() override;

private:
  TImplementationData_Sch& Sch() const { return static_cast<TImplementationData_Sch&>(*Data()); }
};

class TImplementationEditorDialog_Model : public TImplementationEditorDialog {
public:
  TImplementationEditorDialog_Model(IModelImplementation* model, ILibraryComponent* component,
                                    ILibraryDocument* document);
  void GetModelLocation(std::string& location) override;
  bool BrowseModel(std::string& modelName, std::string& path) override;

protected:
  void SetPreviewSubject(IInterface* view) override;
  std::unique_ptr<TAbstractNetlistTemplateParser> NewTemplateParser(const std::string& text, TStringList* warnings,
                                                                    TStringList* errors) override;
  TIntf<ISch_Component> NewPartPicture() override;

private:
  TImplementationData_Model& Model() const { return static_cast<TImplementationData_Model&>(*Data()); }
  // The library component as the schematic server loads it by its library
  // reference and file, and its SIM implementation of the dialog's model.
  TIntf<ISch_Component> LoadLibraryComponent();
  TIntf<ISch_Implementation> LibraryModelOf(ISch_Component* component);
};

bool ExecuteSchImplementationEditor(ISch_Implementation* implementation, ISch_Component* component, int context);
bool ExecuteModelImplementationEditor(IModelImplementation* model, ILibraryComponent* component,
                                      ILibraryDocument* document);
