/*
 * Reads a component implementation's "Netlist" parameter, runs it through the template parser and
 * turns what the parser gathers into host messages, a model-file link or a list of pin names. The
 * parser is given the caller's error and warning lists, so each caller must keep them alive while
 * it uses the parser. NetlistComponent reads the error list twice, once after Parse and once after
 * CheckParameters.
 */
#include "ComponentNetlister.h"
#include "ClientHolder.h"
#include "NetlistTemplateParsers.h"
#include "ProjectLookups.h"

namespace {
std::string ModelNameOf(IComponentImplementation* implementation) {
  WideString name;
  CheckHost(implementation->GetModelName(name), "GetModelName");
  return WideToUtf8(name);
}

// Gives an empty text when the implementation has no owner; messages then begin with ": ".
std::string OwnerDesignator(IComponentImplementation* implementation) {
  TIntf<IComponent> owner;
  CheckHost(implementation->GetOwner(owner.Put()), "GetOwner");
  WideString designator;
  if (owner) CheckHost(owner->GetDesignator(designator), "GetDesignator");
  return WideToUtf8(designator);
}

// The message is attached to the document that holds the owning component; without an owner or a
// document nothing is recorded.
void AddViolation(IComponentImplementation* implementation, int32_t kind, const std::string& text) {
  TIntf<IComponent> owner;
  CheckHost(implementation->GetOwner(owner.Put()), "GetOwner");
  TIntf<IDocument> document;
  if (owner) CheckHost(owner->GetOwnerDocument(document.Put()), "GetOwnerDocument");
  if (document) CheckHost(document->AddViolation(kind, Utf8ToWide(text)), "AddViolation");
}

void ReportModelMessage(IComponentImplementation* implementation, const std::string& text, int32_t kind) {
  AddViolation(implementation, kind, OwnerDesignator(implementation) + ": " + text);
}

// For designator Q1 and model BC547 the message reads: Q1: Error in parameter 'Netlist' for model
// 'BC547'[text].
void ReportParameterError(IComponentImplementation* implementation, const std::string& parameter,
                          const std::string& text) {
  AddViolation(implementation, kMessageKindParameterError,
               OwnerDesignator(implementation) + ": Error in parameter '" + parameter + "' for model '" +
                   ModelNameOf(implementation) + "'[" + text + "]");
}

// The stored text, unchanged: the check sees what the netlister reads.
bool StoredTemplate(IComponentImplementation* implementation, std::string& text) {
  // False means the parameter is missing, which is not the same as an empty value:
  // NetlistComponent reports the first and accepts the second.
  auto parameter = FindImplementationParameter(implementation, "Netlist");
  if (!parameter) return false;
  WideString value;
  CheckHost(parameter->GetValue(value), "GetValue");
  text = WideToUtf8(value);
  return true;
}
}  // namespace

// The empty prefix returns before its first character is read.
std::string GetDesignatorPrefix(IComponentImplementation* implementation) {
  std::string prefix = GetComponentSpicePrefix(implementation);
  if (prefix.empty()) return {};
  return prefix[0] == 'X' || prefix[0] == 'x' ? "CKT" : "MDL";
}

// Returns false once a problem has been reported; a null implementation has nothing to check and
// passes.
bool NetlistComponent(IComponentImplementation* implementation) {
  if (!implementation) return true;
  const std::string model = ModelNameOf(implementation);
  std::string text;
  if (!StoredTemplate(implementation, text)) {
    ReportModelMessage(implementation, "Missing Netlist Template for model '" + model + "'",
                       kMessageKindMissingTemplate);
    return false;
  }
  // An empty template passes before the link code below, so existing links stay as they are.
  if (text.empty()) return true;
  bool ok = true;
  TStringList errors, warnings;
  TNetlistTemplateParser_Wksp parser(text, implementation, nullptr, false, nullptr, 0, &warnings, &errors);
  parser.Parse();
  for (int i = 0; i < errors.Count(); ++i) ReportParameterError(implementation, "Netlist", errors.Strings(i));
  if (errors.Count() > 0) ok = false;
  // CheckParameters fills the same list with the names of missing parameters; without clearing it,
  // syntax errors would be reported again as missing names.
  errors.Clear();
  if (!parser.CheckParameters()) {
    for (int i = 0; i < errors.Count(); ++i)
      ReportModelMessage(implementation,
                         " Missing parameter named '" + errors.Strings(i) + "' for model '" + model + "'",
                         kMessageKindMissingTemplate);
    ok = false;
  }
  // The link is updated even when errors were found above. Link 0 is created if there is none, and
  // further links are kept.
  if (parser.ModelUsed()) {
    int32_t links = 0;
    CheckHost(implementation->GetDatafileLinkCount(links), "GetDatafileLinkCount");
    if (links == 0) CheckHost(implementation->SetDatafileLinkCount(1), "SetDatafileLinkCount");
    // A model named "SIMetrix_D1" gets "LB"; another gets "CKT" or "MDL" by its prefix.
    bool library = StartsText("SIMetrix_", model) || StartsText("SIMPLIS_", model);
    CheckHost(implementation->SetDatafileLink(0, Utf8ToWide(model),
                                              Utf8ToWide(library ? "LB" : GetDesignatorPrefix(implementation))),
              "SetDatafileLink");
  } else CheckHost(implementation->SetDatafileLinkCount(0), "SetDatafileLinkCount");
  return ok;
}

// An empty template still gives a model, with no names in it. Parse errors are not reported here;
// NetlistComponent does that.
TIntf<TServerModel> GetModelPortNames(IComponentImplementation* implementation) {
  std::string text;
  if (!implementation || !StoredTemplate(implementation, text)) return {};
  auto model = TServerModel::Create(ModelNameOf(implementation), 1, 0);
  if (!text.empty()) {
    TStringList errors, warnings;
    TNetlistTemplateParser_Wksp parser(text, implementation, nullptr, false, nullptr, 0, &warnings, &errors);
    parser.Parse();
    // Names are cut to 255 bytes, so one of 300 bytes loses its last 45.
    for (int i = 0; i < parser.Pins().Count(); ++i) model->AddName(parser.Pins().Strings(i).substr(0, 255));
  }
  return model;
}
