#pragma once
// The model preview on screen: the control that puts a subject (a circuit, a
// library model, a schematic component or a model in a file) into its
// compatible characteristic circuits, runs the current one and draws the
// chart, and the form that holds it with its options button and menu.
#include <memory>
#include <string>
#include <vector>

#include "CharacteristicCircuits.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "ParameterData.h"
#include "SimModelPreview.h"

class TPopupMenu;
class TXPBitBtn;

class TSimModelPainterControl : public TPanel {
public:
  explicit TSimModelPainterControl(TComponent* owner);
  ~TSimModelPainterControl() override;

  void SetCircuit(TCharacteristicCircuit* circuit);
  void SetModel(const TLibraryModel& model);
  void SetComponent(ISch_Component* component, ISch_Implementation* implementation);
  void SetModelFile(const std::string& modelName, const std::string& modelFile);

  // A name already present keeps its first value.
  void AddParameter(const std::string& name, const std::string& value);
  void ClearParameters() { extraParameters_.reset(); }
  int CircuitCount() const { return int(circuits_.size()); }
  TCharacteristicCircuit* CircuitAt(int index) const;
  int CurrentIndex() const { return currentIndex_; }
  // The index stored, or the last one for an index above it (nothing changes then).
  int SetCurrentCircuitIndex(int index);
  // Circuits[CurrentIndex], Circuits[0] while none is chosen, nil without circuits.
  TCharacteristicCircuit* CurrentCircuit() const;
  // Opens the circuit preferences on the current circuit and rebuilds after.
  void ManageCircuits();
  // Message := "No preview available", then the preview is built and run again.
  void RefreshPreview();
  void FitWaveforms();
  // Switches the stored AutoFit preference; on fits, off runs again.
  void ToggleAutoFit();
  // The batch report over the subject's integrated library (the text form).
  void LibraryReport(bool pdf);

  const std::string& Message() const { return message_; }
  IServerDocument* SimDataDocument() const { return run_.SimDataDocument(); }
  IPlotwellChartCollection* ChartCollection() const { return run_.ChartCollection(); }
  bool HasModelOrImplementation() const { return subject_ == TSubject::Model || subject_ == TSubject::Component; }
  bool ShowCircuitChoice = true;

protected:
  void Paint() override;
  void Dispatch(TMessage& m) override;

private:
  enum class TSubject { None, Circuit, Model, Component, ModelFile };
  void ClearSubject(TSubject kind);
  // Rebuilds the circuit list for the subject, keeping the circuit of that
  // title current when the new list has one; then refreshes.
  void ListCircuits(const std::string& keepTitle);
  void Refresh();
  // The subject's integrated library, empty when it has none.
  std::string SubjectLibraryPath() const;

  TSubject subject_ = TSubject::None;
  TCharacteristicCircuit* fixedCircuit_ = nullptr;
  TLibraryModel model_;
  TIntf<ISch_Component> component_;
  TIntf<ISch_Implementation> implementation_;
  std::string previewModelName_, previewModelFile_;
  TSimModelPreviewRun run_;
  std::string message_ = kNoPreviewAvailable;
  std::vector<TCharacteristicCircuit*> circuits_;
  int currentIndex_ = -1;
  std::unique_ptr<TParameterDataList> extraParameters_;
};

// Read from the module's TSIMMODELPAINTERFORM resource
// (Form_SimModelPainter.form beside this file).
class TSimModelPainterForm : public TForm {
public:
  explicit TSimModelPainterForm(TComponent* owner);
  TSimModelPainterControl* Painter() const { return painter_; }
  TPopupMenu* OptionsMenu() const { return menu_; }
  // The options menu as it is at the moment of opening.
  void BuildOptionsMenu();
  void Button_OptionsClick(TObject* sender);

protected:
  void Dispatch(TMessage& m) override;

private:
  TSimModelPainterControl* painter_;
  TXPBitBtn* options_;
  TPopupMenu* menu_;
};
