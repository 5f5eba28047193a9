/*
 * Finds the host's current schematic library and builds what a wizard adds to it.
 * NewSimImplementation makes the model link with its parameters, and AddNewComponentToLibrary
 * attaches that to a drawn component and puts the component in the library. The edit bracket is
 * opened before the library is changed and handed to AddNewComponentToLibrary, which closes it.
 * Failed host calls mostly raise through CheckHost, while a missing object gives a null or false
 * result.
 */
#include "SchLibAccess.h"

TIntf<ISch_Lib> CurrentSchLibrary(TIntf<ISch_ServerInterface>& server) {
  server = GetSchServer();
  if (!server) return {};
  TIntf<ISch_Document> document;
  // The call may succeed and still give no document, so both are tested.
  if (!Succeeded(server->GetCurrentSchDocument(document.Put())) || !document) return {};
  return document.As<ISch_Lib>();
}

TIntf<ISch_Component> FindSchLibComponent(ISch_Lib* library, const std::string& libReference) {
  int32_t count = 0;
  CheckHost(library->GetChildCount(count), "GetChildCount");
  for (int32_t i = 0; i < count; ++i) {
    TIntf<ISch_BasicContainer> child;
    // An unreadable child is passed over, so one bad entry does not end the search.
    if (!Succeeded(library->GetChild(i, child.Put()))) continue;
    auto component = child.As<ISch_Component>();
    WideString name;
    if (component && Succeeded(component->GetLibReference(name)) && SameText(WideToUtf8(name), libReference))
      return component;
  }
  return {};
}

TSchLibEditBracket::TSchLibEditBracket(ISch_Lib* library) : library_(library) {
  // If this raises, the object was never constructed and its destructor does not run, so no
  // EndEdit follows a failed BeginEdit.
  CheckHost(library_->BeginEdit(), "BeginEdit");
}

TSchLibEditBracket::~TSchLibEditBracket() {
  // The result is ignored because raising from a destructor, perhaps during another error's
  // unwinding, would end the program.
  if (library_) library_->EndEdit();
}

void TSchLibEditBracket::Close() {
  ISch_Lib* library = library_;
  // Cleared before EndEdit so that the destructor does not end the edit a second time if the check
  // below raises. Close may therefore be called only once.
  library_ = nullptr;
  CheckHost(library->EndEdit(), "EndEdit");
}

void SetNewComponentHead(ISch_Component* component, const std::string& libReference, const WideString& designator,
                         const WideString& description, int32_t& part, int32_t& mode) {
  CheckHost(component->SetPartCount(1), "SetPartCount");
  CheckHost(component->SetDisplayMode(0), "SetDisplayMode");
  CheckHost(component->SetLibReference(Utf8ToWide(libReference)), "SetLibReference");
  CheckHost(component->SetDesignatorText(designator), "SetDesignatorText");
  CheckHost(component->SetDescription(description), "SetDescription");
  CheckHost(component->GetCurrentPartId(part), "GetCurrentPartId");
  CheckHost(component->GetDisplayMode(mode), "GetDisplayMode");
}

bool AddNewComponentToLibrary(ISch_Lib* library, ISch_Component* component, TSchLibEditBracket& bracket,
                              const TIntf<ISch_Implementation>& implementation) {
  // Tested before anything is added; the bracket stays open here and its destructor ends the edit.
  if (!implementation) return false;
  CheckHost(component->AddChild(implementation.Get()), "AddChild");
  CheckHost(library->AddSchComponent(component), "AddSchComponent");
  CheckHost(library->SetCurrentSchComponent(component), "SetCurrentSchComponent");
  // The edit ends before the view is refreshed. No client or no view just skips the refresh, but a
  // failing Refresh raises with the component already in the library.
  bracket.Close();
  TIntf<IServerView> view;
  if (auto client = GetClient(); client && Succeeded(client->GetCurrentView(view.Put())) && view)
    CheckHost(view->Refresh(), "Refresh");
  return true;
}

TIntf<ISch_Implementation> NewSimImplementation(const std::vector<std::pair<std::string, std::string>>& values,
                                                const std::string& portMap, const std::string& modelName,
                                                const std::string& description, const std::string& filePath) {
  TIntf<ISch_ServerInterface> server;
  // The library itself is not used here: the call proves there is one and fills server, the
  // factory for the objects below.
  if (!CurrentSchLibrary(server)) return {};
  auto implementation = NewSchObject<ISch_Implementation>(server.Get(), eImplementation);
  if (!implementation) return {};
  std::vector<TIntf<ISch_Parameter>> parameters;
  // All parameters are made before any property is set, so a failure leaves nothing half filled,
  // and parameters[i] belongs to values[i].
  if (!NewSchObjects(server.Get(), eParameter, values.size(), parameters)) return {};
  CheckHost(implementation->SetModelName(Utf8ToWide(modelName)), "SetModelName");
  CheckHost(implementation->SetDescription(Utf8ToWide(description)), "SetDescription");
  CheckHost(implementation->SetModelType(u"SIM"), "SetModelType");
  CheckHost(implementation->SetPortMap(Utf8ToWide(portMap)), "SetPortMap");
  CheckHost(implementation->AddDatafileLink(Utf8ToWide(modelName), Utf8ToWide(filePath), u"mdl"), "AddDatafileLink");
  // The link is the file given: the host does not look the model up again by name.
  CheckHost(implementation->SetDatalinksLocked(true), "SetDatalinksLocked");
  for (size_t i = 0; i < values.size(); ++i) {
    ISch_Parameter* p = parameters[i].Get();
    CheckHost(p->SetName(Utf8ToWide(values[i].first)), "SetName");
    CheckHost(p->SetText(Utf8ToWide(values[i].second)), "SetText");
    CheckHost(p->SetParamType(0), "SetParamType");
    CheckHost(p->SetReadOnlyState(0), "SetReadOnlyState");
    CheckHost(implementation->AddChild(p), "AddChild");
  }
  return implementation;
}
