/*
 * Supplies the answers a netlist template asks for while it expands: the net name behind a pin and
 * the text behind a parameter name. Each parser class reads them from a different host object,
 * through its overrides of ResolveNetName and ResolveParameter, and CreateSubParser hands the same
 * objects, callback and message lists to a parser for nested text. Pins are found through the
 * implementation's port map or the one in a passed parameter list. An absent pin object or
 * parameter gives empty text rather than a failure. The compiled-project parser can also walk the
 * token tree without expanding it, to list missing parameters and note use of the model.
 */
#include "NetlistTemplateParsers.h"
#include <functional>
#include "ClientHolder.h"
#include "ParameterData.h"
#include "ProjectLookups.h"
#include "SchObjects.h"
#include "ServerText.h"
#include "SimLookups.h"
#include "SpiceText.h"

namespace {
using server_text::Text;

std::string SchParameterValue(ISch_Parameter* p) {
  return p ? Text([&](WideString& w) { return p->GetText(w); }, "GetText") : std::string();
}

// Returns the first parameter whose name matches without regard to case, or an empty holder, which
// callers test or pass on to SchParameterValue as null.
TIntf<ISch_Parameter> FindSchComponentParameter(ISch_Component* component, const std::string& name) {
  for (auto& p : GetComponentParameters(component))
    if (SameText(Text([&](WideString& w) { return p->GetName(w); }, "GetName"), name)) return p;
  return {};
}

std::string SchModelName(ISch_Implementation* i) {
  return Text([&](WideString& w) { return i->GetModelName(w); }, "GetModelName");
}

// The count is read first so that link 0 is requested only when it exists. Further links are
// ignored, and an implementation with none gives empty text.
std::string SchFirstLinkLocation(ISch_Implementation* i) {
  int32_t links = 0;
  CheckHost(i->GetDatafileLinkCount(links), "GetDatafileLinkCount");
  if (links <= 0) return {};
  WideString entity, location, kind;
  CheckHost(i->GetDatafileLink(0, entity, location, kind), "GetDatafileLink");
  return WideToUtf8(location);
}

// A given list replaces the implementation's own port map entirely: if the list has no "Port Map"
// entry the result is empty, with no fallback to the implementation.
std::string PortMapOf(ISch_Implementation* i, const TParameterDataList* parameters) {
  if (parameters) return GetParameterValueText(*parameters, "Port Map");
  return i ? Text([&](WideString& w) { return i->GetPortMap(w); }, "GetPortMap") : std::string();
}

std::string Bracketed(const std::string& designator) { return "<" + designator + ">"; }
}  // namespace

// --- schematic component ---

TNetlistTemplateParser_Sch::TNetlistTemplateParser_Sch(const std::string& text, ISch_Implementation* implementation,
                                                       int partId, ISch_Component* component, bool silent,
                                                       TNetNameMapCallback callback, int32_t callbackData,
                                                       TStringList* warnings, TStringList* errors)
    : TAbstractNetlistTemplateParser(text, silent, std::move(callback), callbackData, warnings, errors),
      implementation_(implementation),
      partId_(partId),
      component_(component) {}

// Messages from nested text land in the same warnings and errors lists as those of the outer text.
// The net name flag is not passed on: the new parser starts with its own, set to true.
std::unique_ptr<TAbstractNetlistTemplateParser> TNetlistTemplateParser_Sch::CreateSubParser(const std::string& text) {
  return std::make_unique<TNetlistTemplateParser_Sch>(text, implementation_.Get(), partId_, component_.Get(), silent_,
                                                      callback_, callbackData_, warnings_, errors_);
}

// Clears the flag here and in each enclosing parser, because a pin met in nested text must also
// change the answer of the outer parser that the caller holds. The cast also accepts the
// NoNetNames subclass and skips parsers of other classes.
void TNetlistTemplateParser_Sch::ClearNetNamesAvailable() {
  for (TAbstractNetlistTemplateParser* p = this; p; p = p->Parent())
    if (auto* sch = dynamic_cast<TNetlistTemplateParser_Sch*>(p)) sch->netNames_ = false;
}

// Looks in three places in turn: the implementation's parameters, the built-in names Designator,
// MODEL and MODELLOCATION, then the component's parameters. If the implementation has no "Value"
// and the component has "Value" = "10k", the result is "10k". A component parameter called MODEL
// is not reached, since the built-in name returns first.
std::string TNetlistTemplateParser_Sch::ResolveParameter(const std::string& name) {
  if (!component_ || !implementation_) return {};
  auto p = FindSchImplementationParameter(implementation_.Get(), name);
  if (!p) {
    if (SameText(name, "Designator")) {
      std::string prefix = GetSchSpicePrefix(implementation_.Get());
      // Without a prefix no designator can be built, so the result is empty; silent mode drops
      // only the message.
      if (prefix.empty()) {
        if (!silent_) AddError("No Spice Prefix specified in SIM implementation");
        return {};
      }
      std::string error;
      return SpiceDesignator(
          prefix, Text([&](WideString& w) { return component_->GetDesignatorText(w); }, "GetDesignatorText"), error);
    }
    if (SameText(name, "MODEL")) {
      // Reached only when the implementation has no parameter of its own called MODEL, so the use
      // is noted just when the real model name goes into the text.
      SetModelUsed();
      return SchModelName(implementation_.Get());
    }
    if (SameText(name, "MODELLOCATION")) return SchFirstLinkLocation(implementation_.Get());
    p = FindSchComponentParameter(component_.Get(), name);
  }
  return SchParameterValue(p.Get());
}

// Shared with the NoNetNames subclass, so both find the same pin and differ only in what they
// write for it.
TIntf<ISch_Pin> TNetlistTemplateParser_Sch::FindPin(const std::string& pinId, const TParameterDataList* parameters) {
  if (!component_ || !implementation_) return {};
  return FindSchPinByPortMap(component_.Get(), implementation_.Get(), partId_, pinId, parameters);
}

std::string TNetlistTemplateParser_Sch::ResolveNetName(const std::string& pinId, const TParameterDataList* parameters) {
  auto pin = FindPin(pinId, parameters);
  if (!pin) return {};
  // Starts as true, so the flags are cleared only when the lookup reports a pin without a net. A
  // pin that is not found returns earlier and leaves them as they were.
  bool hasNet = true;
  std::string name;
  GetSchPinNetName(pin.Get(), hasNet, name);
  if (!hasNet) ClearNetNamesAvailable();
  return name;
}

// Overridden so that nested text keeps writing pin placeholders; the inherited version would build
// a plain Sch parser, which writes net names.
std::unique_ptr<TAbstractNetlistTemplateParser> TNetlistTemplateParser_Sch_NoNetNames::CreateSubParser(
    const std::string& text) {
  return std::make_unique<TNetlistTemplateParser_Sch_NoNetNames>(text, implementation_.Get(), partId_, component_.Get(),
                                                                 silent_, callback_, callbackData_, warnings_, errors_);
}

std::string TNetlistTemplateParser_Sch_NoNetNames::ResolveNetName(const std::string& pinId,
                                                                  const TParameterDataList* parameters) {
  // Cleared before the pin is looked up, so even a pin id that matches nothing marks the result as
  // lacking net names.
  ClearNetNamesAvailable();
  auto pin = FindPin(pinId, parameters);
  return pin ? Bracketed(Text([&](WideString& w) { return pin->GetDesignator(w); }, "GetDesignator")) : std::string();
}

// --- library model ---

TNetlistTemplateParser_Model::TNetlistTemplateParser_Model(const std::string& text,
                                                           ISch_Implementation* modelImplementation, int partId,
                                                           ISch_Component* libraryComponent, bool silent,
                                                           TNetNameMapCallback callback, int32_t callbackData,
                                                           TStringList* warnings, TStringList* errors)
    : TAbstractNetlistTemplateParser(text, silent, std::move(callback), callbackData, warnings, errors),
      implementation_(modelImplementation),
      partId_(partId),
      component_(libraryComponent) {}

std::unique_ptr<TAbstractNetlistTemplateParser> TNetlistTemplateParser_Model::CreateSubParser(const std::string& text) {
  return std::make_unique<TNetlistTemplateParser_Model>(text, implementation_.Get(), partId_, component_.Get(), silent_,
                                                        callback_, callbackData_, warnings_, errors_);
}

// Walks up through the enclosing parsers as the schematic version does, here changing those of the
// Model class.
void TNetlistTemplateParser_Model::ClearNetNamesAvailable() {
  for (TAbstractNetlistTemplateParser* p = this; p; p = p->Parent())
    if (auto* model = dynamic_cast<TNetlistTemplateParser_Model*>(p)) model->netNames_ = false;
}

// The built-in names are tried only when the implementation has no such parameter, and they return
// at once. For other names, and for names the implementation does define, a component parameter
// replaces the value found: "Value" = "1k" on the implementation and "2k" on the component gives
// "2k". This is the reverse of the schematic parser, where the implementation comes first.
std::string TNetlistTemplateParser_Model::ResolveParameter(const std::string& name) {
  if (!implementation_) return {};
  auto p = FindSchImplementationParameter(implementation_.Get(), name);
  if (!p) {
    if (SameText(name, "Designator")) {
      std::string error;
      // No placed component stands behind a library model, so a placeholder takes the place of the
      // real designator. A reported error gives empty text, and silent mode suppresses only the
      // message.
      std::string designator = SpiceDesignator(GetSchSpicePrefix(implementation_.Get()), kDesignatorPlaceholder, error);
      if (!error.empty()) {
        if (!silent_) AddError(error);
        return {};
      }
      return designator;
    }
    if (SameText(name, "MODEL")) {
      SetModelUsed();
      return SchModelName(implementation_.Get());
    }
    if (SameText(name, "MODELLOCATION")) return SchFirstLinkLocation(implementation_.Get());
  }
  // The library component's parameter wins, even with an empty value.
  if (auto q = FindSchComponentParameter(component_.Get(), name)) p = q;
  return SchParameterValue(p.Get());
}

std::string TNetlistTemplateParser_Model::ResolveNetName(const std::string& pinId,
                                                         const TParameterDataList* parameters) {
  // Precedes the null check, so asking for a pin is enough to mark net names as unavailable,
  // whatever the lookup gives.
  ClearNetNamesAvailable();
  if (!implementation_ || !component_) return {};
  // The designator comes straight from the port map text without fetching a pin object; a pin id
  // mapped to 3 is written as "<3>".
  return Bracketed(GetPortMapDesignator(PortMapOf(implementation_.Get(), parameters), pinId));
}

// --- compiled project ---

TNetlistTemplateParser_Wksp::TNetlistTemplateParser_Wksp(const std::string& text,
                                                         IComponentImplementation* implementation,
                                                         IInterface* secondObject, bool silent,
                                                         TNetNameMapCallback callback, int32_t callbackData,
                                                         TStringList* warnings, TStringList* errors)
    : TAbstractNetlistTemplateParser(text, silent, std::move(callback), callbackData, warnings, errors),
      implementation_(implementation),
      second_(secondObject) {}

std::unique_ptr<TAbstractNetlistTemplateParser> TNetlistTemplateParser_Wksp::CreateSubParser(const std::string& text) {
  return std::make_unique<TNetlistTemplateParser_Wksp>(text, implementation_.Get(), second_.Get(), silent_, callback_,
                                                       callbackData_, warnings_, errors_);
}

// Tries the implementation's parameters, then the built-in names, then the owning component. The
// built-in names return early only when the implementation does not define them itself.
std::string TNetlistTemplateParser_Wksp::ResolveParameter(const std::string& name) {
  auto* impl = implementation_.Get();
  if (!impl) return {};
  auto p = FindImplementationParameter(impl, name);
  if (!p) {
    if (SameText(name, "Designator")) {
      std::string error, designator;
      GetImplementationSpiceDesignator(impl, error, designator);
      if (!error.empty()) {
        if (!silent_) AddError(error);
        return {};
      }
      return designator;
    }
    std::string model = Text([&](WideString& w) { return impl->GetModelName(w); }, "GetModelName");
    if (SameText(name, "MODEL")) {
      SetModelUsed();
      return model;
    }
    // The prefix decides which kind of file is asked for: one that starts with X, the SPICE letter
    // for subcircuits, asks for "CKT", and another such as "Q" asks for "MDL".
    if (SameText(name, "MODELLOCATION"))
      return GetModelFileLocation(impl, StartsText("X", GetComponentSpicePrefix(impl)) ? "CKT" : "MDL");
  }
  // Runs even when the implementation already supplied a value, because the owner's parameter of
  // the same name overrides it. With "1k" on the implementation and "2k" on the owner the result
  // is "2k"; without an owner, or without a match there, "1k" stays.
  TIntf<IComponent> owner;
  CheckHost(impl->GetOwner(owner.Put()), "GetOwner");
  if (owner) {
    int32_t n = 0;
    CheckHost(owner->GetParameterCount(n), "GetParameterCount");
    for (int32_t i = 0; i < n; ++i) {
      TIntf<IParameter> q;
      CheckHost(owner->GetParameter(i, q.Put()), "GetParameter");
      if (q && SameText(Text([&](WideString& w) { return q->GetName(w); }, "GetName"), name)) {
        p = q;
        // The first match in the owner's order wins over later duplicates.
        break;
      }
    }
  }
  return p ? Text([&](WideString& w) { return p->GetValue(w); }, "GetValue") : std::string();
}

std::string TNetlistTemplateParser_Wksp::ResolveNetName(const std::string& pinId,
                                                        const TParameterDataList* parameters) {
  if (!implementation_) return {};
  auto pin = FindProjectPinByPortMap(implementation_.Get(), pinId, parameters);
  return pin ? GetNetItemName(pin.Get()) : std::string();
}

bool TNetlistTemplateParser_Wksp::HasParameter(const std::string& name) const {
  return ImplementationHasParameter(implementation_.Get(), name);
}

// The result rests on the total count, so messages already in the list also make it false; pass an
// empty list. Without a list the walk still marks model use, but the result is false.
bool TNetlistTemplateParser_Wksp::CheckParameters() {
  CheckTokens(*this);
  return errors_ && errors_->Count() == 0;
}

// Recurses into the parts of conditional tokens, while names are checked against this object's
// implementation at each depth.
void TNetlistTemplateParser_Wksp::CheckTokens(const TAbstractNetlistTemplateParser& parser) {
  auto add = [&](const std::string& name) {
    if (errors_) errors_->Add(name);
  };
  for (int i = 0; i < parser.Count(); ++i) {
    const auto& token = parser.Token(i);
    switch (token.Kind) {
      case ntValue:
      case ntOptionalValue:
        // The mark goes to the parser recorded in the token, which may be a nested one rather than
        // this object.
        if (SameText(token.Text, "MODEL")) token.Parser->SetModelUsed();
        if (!HasParameter(token.Text)) add(token.Text);
        break;
      case ntIfDefined:
      case ntIfDefinedElse:
      case ntIfUndefined:
      case ntIfUndefinedElse: {
        bool has = HasParameter(token.Text);
        if (!has) add(token.Text);
        // The part that expansion takes when the parameter counts as defined
        // exactly when it exists.
        bool defined = token.Kind == ntIfDefined || token.Kind == ntIfDefinedElse;
        // Equal flags select the first part. For ntIfDefined with a missing name, has is false and
        // defined is true, so the second part is taken; for ntIfUndefined both are false, so the
        // first is. The chosen part may be null, hence the test before the recursion.
        const TAbstractNetlistTemplateParser* part = has == defined ? token.First.get() : token.Second.get();
        if (part) CheckTokens(*part);
        break;
      }
      case ntRestIfDefined:
      case ntRestIfNotBlank:
        // Only the "defined" form lists its own name. Both parts are then walked whatever the
        // outcome, and both must be present because they are dereferenced directly.
        if (token.Kind == ntRestIfDefined && !HasParameter(token.Text)) add(token.Text);
        CheckTokens(*token.First);
        CheckTokens(*token.Second);
        break;
      // Names inside bracket groups are passed over; a model named there
      // still keeps the model's file link.
      case ntFirstGroup:
      case ntSecondGroup: MarkModelUse(*token.First); break;
      default: break;
    }
  }
}

// Unlike CheckTokens it follows both parts of each token without weighing conditions, and adds
// nothing to the errors. A MODEL in a branch that would not be expanded is therefore marked as
// well.
void TNetlistTemplateParser_Wksp::MarkModelUse(const TAbstractNetlistTemplateParser& parser) {
  for (int i = 0; i < parser.Count(); ++i) {
    const auto& token = parser.Token(i);
    if ((token.Kind == ntValue || token.Kind == ntOptionalValue) && SameText(token.Text, "MODEL"))
      token.Parser->SetModelUsed();
    for (const auto* part : {token.First.get(), token.Second.get()})
      if (part) MarkModelUse(*part);
  }
}
