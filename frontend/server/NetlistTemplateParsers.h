/*
 * Declares the parsers that tie the abstract template parser to host objects. Each class keeps its
 * objects in TIntf holders and overrides the same three hooks: one resolves a pin, one resolves a
 * parameter, and one builds a parser of the same class for nested text. The schematic and library
 * classes also carry a flag telling whether the text written so far has real net names; read it
 * after expansion, since resolving pins is what clears it.
 */
#pragma once
// The contexts a template is expanded in: a component on a schematic (with
// real net names or with pin placeholders), a model in a library, and a
// component implementation of a compiled project as the netlister sees it.
#include "HostProject.h"
#include "HostSch.h"
#include "NetlistTemplate.h"

class TNetlistTemplateParser_Sch : public TAbstractNetlistTemplateParser {
public:
  TNetlistTemplateParser_Sch(const std::string& text, ISch_Implementation* implementation, int partId,
                             ISch_Component* component, bool silent, TNetNameMapCallback callback, int32_t callbackData,
                             TStringList* warnings, TStringList* errors);
  bool NetNamesAvailable() override { return netNames_; }
  // Also clears the flag of the enclosing parsers of this class, so the outermost one can be asked
  // about the whole text.
  void ClearNetNamesAvailable();

protected:
  std::unique_ptr<TAbstractNetlistTemplateParser> CreateSubParser(const std::string& text) override;
  std::string ResolveNetName(const std::string& pinId, const TParameterDataList* parameters) override;
  std::string ResolveParameter(const std::string& name) override;
  // Gives an empty holder when the component or implementation is null or no pin matches.
  TIntf<ISch_Pin> FindPin(const std::string& pinId, const TParameterDataList* parameters);

  TIntf<ISch_Implementation> implementation_;
  // Goes into the pin lookup, and on to sub-parsers so that nested text is resolved for the same
  // part.
  int partId_;
  TIntf<ISch_Component> component_;

private:
  // Goes from true to false and is not set back, so a parser serves for one expansion. A template
  // that asks for no pin leaves it true.
  bool netNames_ = true;
};

// Every pin writes "<designator>" of its schematic pin.
class TNetlistTemplateParser_Sch_NoNetNames : public TNetlistTemplateParser_Sch {
public:
  using TNetlistTemplateParser_Sch::TNetlistTemplateParser_Sch;

protected:
  std::unique_ptr<TAbstractNetlistTemplateParser> CreateSubParser(const std::string& text) override;
  std::string ResolveNetName(const std::string& pinId, const TParameterDataList* parameters) override;
};

// Needs no pin objects: placeholders come from the port map text, and the first pin asked for
// clears the net name flag. Parameters of the library component take precedence over those of the
// implementation.
class TNetlistTemplateParser_Model : public TAbstractNetlistTemplateParser {
public:
  TNetlistTemplateParser_Model(const std::string& text, ISch_Implementation* modelImplementation, int partId,
                               ISch_Component* libraryComponent, bool silent, TNetNameMapCallback callback,
                               int32_t callbackData, TStringList* warnings, TStringList* errors);
  bool NetNamesAvailable() override { return netNames_; }
  void ClearNetNamesAvailable();

protected:
  std::unique_ptr<TAbstractNetlistTemplateParser> CreateSubParser(const std::string& text) override;
  std::string ResolveNetName(const std::string& pinId, const TParameterDataList* parameters) override;
  std::string ResolveParameter(const std::string& name) override;

private:
  TIntf<ISch_Implementation> implementation_;
  int partId_;
  TIntf<ISch_Component> component_;
  bool netNames_ = true;
};

// Besides expanding, this class can check a template against its implementation beforehand. Unlike
// its siblings it keeps no net name flag of its own.
class TNetlistTemplateParser_Wksp : public TAbstractNetlistTemplateParser {
public:
  TNetlistTemplateParser_Wksp(const std::string& text, IComponentImplementation* implementation,
                              IInterface* secondObject, bool silent, TNetNameMapCallback callback, int32_t callbackData,
                              TStringList* warnings, TStringList* errors);
  // Lists in the errors the parameters the template needs that the
  // implementation lacks; true when none (needs an errors list).
  bool CheckParameters();
  IComponentImplementation* Implementation() const { return implementation_.Get(); }

protected:
  std::unique_ptr<TAbstractNetlistTemplateParser> CreateSubParser(const std::string& text) override;
  std::string ResolveNetName(const std::string& pinId, const TParameterDataList* parameters) override;
  std::string ResolveParameter(const std::string& name) override;

private:
  // May be given a nested parser; its names are still looked up in this object's implementation.
  void CheckTokens(const TAbstractNetlistTemplateParser& parser);
  void MarkModelUse(const TAbstractNetlistTemplateParser& parser);
  bool HasParameter(const std::string& name) const;
  TIntf<IComponentImplementation> implementation_;
  TIntf<IInterface> second_;
};
