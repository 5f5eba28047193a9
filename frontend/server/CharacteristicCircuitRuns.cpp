/*
 * Tries a component or model in a ready-made circuit: the circuit's netlist is loaded, one
 * instance or its model is replaced, and the result is saved under a temporary name that the
 * simulator then runs. Components and library parts go through a symbol copy and its netlist
 * template, while a bare model file only changes text in the netlist. A build has to succeed
 * before SimulateCharacteristicCircuit is called, since that reads the temporary netlist. The
 * batch report repeats both steps over a whole library and writes down what went wrong.
 */
#include "CharacteristicCircuitRuns.h"
#include <functional>
#include <vector>
#include "ClientHolder.h"
#include "HostSim.h"
#include "LibraryReport.h"
#include "MessageBoxes.h"
#include "NetlistTemplateParsers.h"
#include "ParameterData.h"
#include "ParameterList.h"
#include "PortMapping.h"
#include "RunStatus.h"
#include "SchObjects.h"
#include "ServerText.h"
#include "SimCommands.h"
#include "SimLookups.h"
#include "Simulator.h"
#include "SpiceText.h"
#include "StatusBar.h"

namespace {
using server_text::W;

// The result is false in every case, so a caller can store the reason and leave in a single return
// statement.
bool Fail(std::string& error, const std::string& text) {
  error = text;
  return false;
}

// Fail is reached only when SaveAs returns false. The netlist goes to the temporary name, so the
// circuit's own file stays as the starting point for the next run.
bool SaveTemporary(TNetlistFile& netlist, const TCharacteristicCircuit& circuit, std::string& error) {
  return netlist.SaveAs(circuit.TempNetlistFileName()) || Fail(error, "Could not write the temporary netlist");
}

using server_text::UsesModel;

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& n : names) text += (text.empty() ? "" : ",") + n;
  return text;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // is not replaced again and the loop ends. The searched text must not be empty.
  for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
    text.replace(p, from.size(), to);
  return text;
}

// Replaces the model's definition in the netlist by the model file's; fails
// when the netlist has no place for it (and is then left as it was).
bool CopyModel(TNetlistFile& netlist, const TModelFile& models, int start, int end, const std::string& name,
               std::string& error) {
  // All edits are made on a copy that is assigned back at the end, because the old definition is
  // already deleted by the time the models section may turn out to be missing.
  TNetlistFile edited = netlist;
  int oldStart = 0, oldEnd = 0;
  std::string ignored, type;
  if (edited.FindModel(name, oldStart, ignored, type, oldEnd))
    for (int i = oldEnd; i >= oldStart; --i) edited.Delete(i);
  // Looked up after the deletion, which may have moved the section.
  int at = edited.FindModelsSectionLine();
  if (at < 0) return Fail(error, "Models section not found");
  for (int i = start; i <= end; ++i) edited.Insert(at + (i - start), models.Strings(i));
  netlist = edited;
  return true;
}

// Checks the template and the port map before anything is evaluated. When parameters are given,
// both texts come from them, so values that are not yet stored in the implementation can be tried;
// otherwise both come from the implementation.
bool CheckImplementation(ISch_Implementation* implementation, ISch_Component* component, std::string& error,
                         const TParameterDataList* parameters) {
  std::string netlistTemplate =
      parameters ? GetParameterValueText(*parameters, "Netlist") : GetComponentNetlistTemplate(implementation);
  if (netlistTemplate.empty()) return Fail(error, "Missing netlist template");
  WideString map;
  if (!parameters) CheckHost(implementation->GetPortMap(map), "GetPortMap");
  std::string portMap = parameters ? GetParameterValueText(*parameters, "Port Map") : W(map);
  if (portMap.empty()) return Fail(error, "Missing port map");
  // A component that gives no usable part count is treated as having one part.
  int32_t parts = 1;
  if (!Succeeded(component->GetPartCount(parts)) || parts < 1) parts = 1;
  std::string why;
  // The map is checked against the template and the number of parts together, and the reason it
  // gives is added to the message.
  if (!TPortMapping(portMap, nullptr).Validate(netlistTemplate, parts, why))
    return Fail(error, "Error in Port Map, " + why);
  return true;
}

// Turns the template into netlist lines and connects them to the circuit. The parser leaves each
// pin as its designator in angle brackets, and the circuit's pin map then puts the net name there:
// with pin 2 on net OUT, "<2>" becomes "OUT". The brackets keep pin 1 from matching inside pin 12.
bool EvaluateTemplate(const TCharacteristicCircuit& circuit, TStringList& lines, const std::string& netlistTemplate,
                      std::string& error, const TParameterDataList* parameters, ISch_Implementation* implementation,
                      ISch_Component* component) {
  int32_t part = 0;
  component->GetCurrentPartId(part);
  TStringList warnings, errors;
  TNetlistTemplateParser_Sch_NoNetNames parser(netlistTemplate, implementation, part, component, false, nullptr, 0,
                                               &warnings, &errors);
  parser.Parse();
  parser.Evaluate(lines, parameters);
  if (circuit.NetlistPinMap.Pins.empty()) return Fail(error, "Net name map error");
  for (const auto& pin : circuit.NetlistPinMap.Pins) {
    // A pin marked NC gets no net. If the template still writes that pin, its bracketed form
    // remains and the check for leftovers below fails the build.
    if (SameText(pin.NetName, "NC")) continue;
    TStringList designators;
    // Pin names can lead to several designators, and all of them are put on the same net. Without
    // names the pin number is used directly.
    if (!pin.Names.empty()) {
      if (!FindPinsByName(component, pin.Names, designators)) return Fail(error, "No pin named " + Joined(pin.Names));
    } else designators.Add(pin.Number);
    for (int d = 0; d < designators.Count(); ++d)
      for (int i = 0; i < lines.Count(); ++i)
        lines.SetString(i, ReplaceAll(lines.Strings(i), "<" + designators.Strings(d) + ">", pin.NetName));
  }
  // Any line that still holds both brackets has a pin the map did not cover, and the simulator
  // could not connect it.
  for (int i = 0; i < lines.Count(); ++i)
    if (lines.Strings(i).find('<') != std::string::npos && lines.Strings(i).find('>') != std::string::npos)
      return Fail(error, "Error resolving pin mapping");
  // A warning fails the build just as an error does. This comes last, so a pin that could not be
  // mapped is reported by its own message first.
  if (errors.Count() > 0 || warnings.Count() > 0) return Fail(error, "Could not evaluate netlist template");
  return true;
}

bool WriteTempNetlist(const TCharacteristicCircuit& circuit, ISch_Component* component,
                      ISch_Implementation* implementation, std::string& error, const TParameterDataList* parameters,
                      const std::string& modelName, const std::string& modelFile) {
  TNetlistFile netlist(circuit.NetlistFileName);
  netlist.Load();
  int line = netlist.FindInstanceLine(circuit.ReplaceComponent);
  if (line <= 0) return Fail(error, "Old instance not found");
  std::string netlistTemplate = GetComponentNetlistTemplate(implementation);
  if (netlistTemplate.empty()) return false;
  // The new part takes over the designator of the instance it replaces, and this must happen
  // before the template is evaluated, because the template writes the designator into its lines.
  // The component is a copy, so the placed one keeps its own.
  CheckHost(component->SetDesignatorText(Utf8ToWide(circuit.ReplaceComponent)), "SetDesignatorText");
  TStringList lines;
  if (!EvaluateTemplate(circuit, lines, netlistTemplate, error, parameters, implementation, component)) return false;
  netlist.Delete(line);
  for (int i = 0; i < lines.Count(); ++i) netlist.Insert(line + i, lines.Strings(i));
  // A template that names no model needs no model file, so a missing file matters only inside this
  // block.
  if (UsesModel(netlistTemplate)) {
    if (modelFile.empty() || !FileExists(modelFile)) return Fail(error, "Model file missing");
    TModelFile models(modelFile);
    models.Load();
    int start = 0, end = 0;
    std::string type;
    if (!models.FindModel(modelName, start, error, type, end)) return false;
    // A subcircuit is accepted in place of the circuit's own model type, since the instance line
    // comes from the new component's template and fits it. BuildForModelFile keeps the old
    // instance line and has no such exception.
    if (!SameText(type, circuit.ModelType) && !SameText(type, "Subckt")) return Fail(error, "Model of wrong type");
    if (!CopyModel(netlist, models, start, end, modelName, error)) return false;
  }
  return SaveTemporary(netlist, circuit, error);
}

// The model file is found as the caller says: the copy of a placed component
// no longer lies on its sheet, a loaded one is the library's.
bool BuildWith(const TCharacteristicCircuit& circuit, ISch_Component* copy, const std::string& modelName,
               std::string& error, const TParameterDataList* parameters, int partId,
               const std::function<std::string(ISch_Implementation*)>& modelFileOf) {
  // The part is chosen first because EvaluateTemplate reads the current part back from the
  // component.
  CheckHost(copy->SetCurrentPartId(partId), "SetCurrentPartId");
  auto implementation = TCharacteristicCircuit::FindSimImplementation(modelName, copy);
  if (!implementation) return Fail(error, "New model implementation not found");
  if (!CheckImplementation(implementation.Get(), copy, error, parameters)) return false;
  std::string modelFile = modelFileOf(implementation.Get());
  return WriteTempNetlist(circuit, copy, implementation.Get(), error, parameters, modelName, modelFile);
}

// The copy goes back to the schematic server on every path.
struct TReleased {
  // The destructor's body runs before the member is released, so the reference is still held while
  // the server destroys the object.
  TIntf<ISch_Component> component;
  ~TReleased() {
    if (component)
      if (auto server = GetSchServer()) server->DestroySchObject(component.Get());
  }
};
}  // namespace

// Finds the model name by the instance's first letter, in either case. For A and X it is the last
// word, as their number of nodes varies; for the other listed letters it stands at a fixed place.
// "Q1 1 2 3 QX" gives the fifth word, QX. Letters without a known place return false and leave the
// name empty.
bool ExtractModelNameFromInstanceLine(const std::string& line, std::string& modelName) {
  modelName.clear();
  if (line.empty()) return false;
  const char letter = char(std::toupper((unsigned char)line[0]));
  std::string rest = line, token;
  if (letter == 'A') {
    LastSpiceToken(rest, true, modelName);
    return true;
  }
  if (letter == 'X') {
    // The parameters are cut off first, or the last word would be one of them: "X1 1 2 3 AMP
    // PARAMS: GAIN=12" is shortened so that AMP comes last.
    size_t params = UpperCase(rest).find("PARAMS:");
    if (params != std::string::npos) rest.erase(params);
    LastSpiceToken(rest, true, modelName);
    return true;
  }
  int position = 0;
  switch (letter) {
    case 'D': position = 4; break;
    case 'J':
    case 'Q':
    case 'U':
    case 'Z': position = 5; break;
    case 'M':
    case 'O': position = 6; break;
    default: return false;
  }
  for (int i = 0; i < position; ++i) NextSpiceToken(rest, true, token);
  modelName = token;
  return true;
}

// Builds the netlist from a replica of a placed component, so that changing the part and the
// designator does not touch the sheet.
bool BuildForComponent(const TCharacteristicCircuit& circuit, ISch_Component* component,
                       ISch_Implementation* implementation, std::string& error, const TParameterDataList* parameters,
                       int partId) {
  auto server = GetSchServer();
  if (!server) return Fail(error, "New symbol not found");
  if (!FileExists(circuit.NetlistFileName)) return Fail(error, "Netlist missing");
  TIntf<ISch_BasicContainer> replica;
  CheckHost(server->ReplicateSchObject(component, replica.Put()), "ReplicateSchObject");
  TReleased copy{replica ? replica.As<ISch_Component>() : TIntf<ISch_Component>()};
  if (!copy.component) {
    // TReleased can only give back an object held as a component. A replica without that interface
    // is therefore destroyed here by hand.
    if (replica) server->DestroySchObject(replica.Get());
    return Fail(error, "New symbol not found");
  }
  WideString name;
  CheckHost(implementation->GetModelName(name), "GetModelName");
  return BuildWith(circuit, copy.component.Get(), W(name), error, parameters, partId, [&](ISch_Implementation*) {
    return circuit.GetComponentModelFileLocation(component, implementation);
  });
}

// Builds the netlist from a component freshly loaded from its library. That object belongs to this
// call and is given back on return, so each call can change it freely.
bool BuildForLibraryPart(const TCharacteristicCircuit& circuit, const TLibraryModel& model, int partId,
                         std::string& error, const TParameterDataList* parameters) {
  if (!FileExists(circuit.NetlistFileName)) return Fail(error, "Netlist missing");
  TReleased loaded{TCharacteristicCircuit::LoadLibraryComponent(model)};
  if (!loaded.component) return Fail(error, "New symbol not found");
  return BuildWith(circuit, loaded.component.Get(), model.ModelName, error, parameters, partId,
                   [&](ISch_Implementation* i) { return circuit.GetModelFileLocation(model, i); });
}

// Tries a model with no symbol at hand: the instance line keeps its nodes and parameters, and only
// the model name in it changes. That is why the model's type has to equal the circuit's type
// exactly.
bool BuildForModelFile(const TCharacteristicCircuit& circuit, const std::string& modelName,
                       const std::string& modelFile, std::string& error) {
  if (!FileExists(circuit.NetlistFileName)) return Fail(error, "Netlist missing");
  if (!FileExists(modelFile)) return Fail(error, "Model file missing");
  TNetlistFile netlist(circuit.NetlistFileName);
  TModelFile models(modelFile);
  netlist.Load();
  models.Load();
  int start = 0, end = 0;
  std::string type;
  if (!models.FindModel(modelName, start, error, type, end)) return false;
  if (!SameText(type, circuit.ModelType)) return Fail(error, "Model of wrong type");
  if (!CopyModel(netlist, models, start, end, modelName, error)) return false;
  // Searched after CopyModel, because removing and inserting model lines can move the instance.
  int line = netlist.FindInstanceLine(circuit.ReplaceComponent);
  if (line <= 0) return Fail(error, "Old instance not found");
  std::string old;
  if (ExtractModelNameFromInstanceLine(netlist.Strings(line), old)) {
    // Only the model-name word changes: a parameter of the same name stays.
    std::vector<std::string> words;
    std::string text = netlist.Strings(line), rebuilt;
    int last = -1;
    for (size_t p = 0; p < text.size();) {
      size_t start = text.find_first_not_of(" \t", p);
      if (start == std::string::npos) break;
      size_t stop = text.find_first_of(" \t", start);
      words.push_back(text.substr(start, stop == std::string::npos ? std::string::npos : stop - start));
      p = stop == std::string::npos ? text.size() : stop;
    }
    // The search begins behind the instance name and stops at the parameters, and the last match
    // wins because nodes come before the model. In "Q1 QX 2 3 QX" with QX as the old name, word 4
    // is changed and the node in word 1 stays.
    for (size_t i = 1; i < words.size() && !SameText(words[i], "PARAMS:"); ++i)
      if (SameText(words[i], old)) last = int(i);
    if (last > 0) words[size_t(last)] = modelName;
    // The words are joined with single blanks, so tabs and wider gaps in the line are not kept.
    for (const auto& w : words) rebuilt += (rebuilt.empty() ? "" : " ") + w;
    netlist.SetString(line, rebuilt);
  } else error = "Error extracting model name";  // still written: the run may show why
  return SaveTemporary(netlist, circuit, error);
}

// An empty text means that the run counts as good. This covers warnings and an interrupted run as
// well as plain success, while a status without its own case gets the general message.
std::string CharacteristicRunError(int32_t status) {
  switch (status) {
    case rsExportsMissing: return "Pellar could not locate Kestra.dll";
    case rsNoEngineHeap: return "Pellar could not allocate required memory";
    case rsNoNetlist: return "Pellar could not locate the netlist file";
    case rsNetlistNotOpened: return "Pellar could not open the netlist file";
    case rsListingNotOpened: return "Pellar could not open the sim output file";
    case rsErrorFileNotOpened: return "Pellar could not open the error output file";
    case rsInterrupted:
    case rsSuccess:
    case rsWarnings: return {};
    case rsNoViewer: return "Pellar could not locate Plotwell server";
    case kStatusNotBound: return "Pellar could not be loaded: " + EngineLoadPath() + " (" + EngineLoadFailure() + ")";
    default: return "Pellar simulation errors occurred";
  }
}

// Has the workspace compile the circuit's project and generate its netlist, then checks that the
// file is really there. The answer is true only if both the generation and the file check succeed.
bool ProjectNetlistExists(const TCharacteristicCircuit& circuit) {
  const std::string& path = circuit.ProjectFileName;
  if (!FileExists(path)) return false;
  auto client = GetClient();
  TIntf<IServerDocument> opened;
  bool open = false;
  if (client) CheckHost(client->IsDocumentOpen(Utf8ToWide(path), open), "IsDocumentOpen");
  // A host that cannot show the project still lets the workspace compile it.
  if (client && !open) client->OpenDocument(Utf8ToWide(GetDocumentKindOf(path)), Utf8ToWide(path), false, opened.Put());
  // Closes the project document on every way out, but only if this call opened it: for one that
  // was already open, the document pointer stays null and nothing is closed.
  struct TClosed {
    IClient* client;
    IServerDocument* document;
    ~TClosed() {
      if (client && document) client->CloseDocument(document);
    }
  } closed{client.Get(), opened.Get()};
  TIntf<IWorkspace> workspace;
  if (!Succeeded(GetWorkspaceInterface(workspace)) || !workspace) return false;
  TIntf<IProject> project;
  const WideString wide = Utf8ToWide(path);
  // A project the workspace already has is used as it is; it is opened only when the lookup gives
  // none.
  if (!Succeeded(workspace->GetProjectByPath(wide, project.Put())) || !project)
    CheckHost(workspace->OpenProject(wide, project.Put()), "OpenProject");
  if (!project) return false;
  int32_t documents = 0;
  CheckHost(project->GetLogicalDocumentCount(documents), "GetLogicalDocumentCount");  // compiles it
  bool success = false;
  WideString files;
  CheckHost(project->GenerateOutput(kKestraNetlistOutput, success, files), "GenerateOutput");
  // The output may name several files separated by commas, and the first is the one checked.
  // Without a comma, find gives npos and substr returns the whole text.
  const std::string list = W(files);
  return success && FileExists(list.substr(0, list.find(',')));
}

// Runs the temporary netlist that one of the build functions wrote. The error text is cleared
// first, so afterwards it belongs to this run alone, and an empty text is what makes the result
// true.
bool SimulateCharacteristicCircuit(const TCharacteristicCircuit& circuit, std::string& error) {
  error.clear();
  if (RunFlags().IsSimulationRunning) return Fail(error, "A simulation is running");
  // The flag is cleared on every way out, exceptions included. The object is made only after the
  // check above, so a refused call does not clear the flag of the simulation that is still
  // running.
  struct TRunning {
    TRunning() { RunFlags().IsSimulationRunning = true; }
    ~TRunning() { RunFlags().IsSimulationRunning = false; }
  } running;
  std::vector<char> block(kEngineBlockSize, 0);
  SetParameterValue(block.data(), block.size(), "NetlistFilename", circuit.TempNetlistFileName());
  auto client = GetClient();
  TIntf<IServerDocument> data;
  // The results document has the temporary netlist's name with another extension, and it is opened
  // before the engine starts.
  const std::string sdf = ChangeFileExt(circuit.TempNetlistFileName(), ".sdf");
  if (client) CheckHost(client->OpenDocument(u"SimData", Utf8ToWide(sdf), false, data.Put()), "OpenDocument");
  // Declared after the running flag and so destroyed before it: the results document is closed
  // while the flag is still set.
  struct TClosed {
    IClient* client;
    IServerDocument* document;
    ~TClosed() {
      if (client && document) client->CloseDocument(document);
    }
  } closed{client.Get(), data.Get()};
  error = CharacteristicRunError(CallEngineStart(block.data()));
  return error.empty();
}

// Runs every part of every simulation model in a library through each circuit that fits it. A run
// that leaves neither messages nor an error writes nothing, so the report lists only trouble,
// followed by the components without models and the models without circuits.
void TCharacteristicCircuitManager::BatchReport(const std::string& libraryFileName, int reportKind,
                                                const TParameterDataList* parameters) {
  if (reportKind != 0) {
    ShowErrorBox("Only text report is currently supported");
    return;
  }
  auto report = CreateLibraryReport(reportKind, libraryFileName);
  report->BeginReport();
  PushStatusBar();
  auto manager = GetLibraryManager().As<ILibraryManager>();
  const WideString library = Utf8ToWide(libraryFileName);
  // Without a library manager the count stays 0, so the loop that uses the manager is never
  // entered and the report is still begun and ended properly.
  int32_t count = 0;
  if (manager) CheckHost(manager->GetComponentCount(library, count), "GetComponentCount");
  TIntf<IMessagesManager> messages;
  TIntf<IWorkspace> workspace;
  if (Succeeded(GetWorkspaceInterface(workspace)) && workspace) workspace->GetMessagesManager(messages.Put());
  std::vector<std::string> withoutModels, withoutCircuits;
  for (int32_t i = 0; i < count; ++i) {
    SetStatusBarText(
        3, Utf8ToWide("Comp " + std::to_string(i + 1) + " of " + std::to_string(count) + "   (ESC to abort)"));
    WideString name, schLib, libRef;
    CheckHost(manager->GetComponentName(library, i, name), "GetComponentName");
    CheckHost(manager->GetComponentSource(library, i, schLib, libRef), "GetComponentSource");
    int32_t models = 0;
    CheckHost(manager->GetModelCount(library, i, u"SIM", models), "GetModelCount");
    if (models == 0) withoutModels.push_back(W(name));
    for (int32_t m = 0; m < models; ++m) {
      WideString modelName;
      CheckHost(manager->GetModelName(library, i, u"SIM", m, modelName), "GetModelName");
      TLibraryModel model{W(schLib), W(libRef), W(modelName), libraryFileName};
      std::vector<TCharacteristicCircuit*> circuits;
      FindForModel(model, circuits);
      if (circuits.empty()) {
        withoutCircuits.push_back(W(name) + " - " + model.ModelName);
        continue;
      }
      // This copy only supplies the number of parts and the implementation for the exclusion
      // check. BuildForLibraryPart loads another one for each run, because it changes what it
      // loads.
      TReleased loaded{TCharacteristicCircuit::LoadLibraryComponent(model)};
      int32_t parts = 1;
      // A component that cannot be loaded still counts as one part, so the build below is tried
      // once per circuit and its failure reaches the report.
      if (!loaded.component || !Succeeded(loaded.component->GetPartCount(parts)) || parts < 1) parts = 1;
      auto implementation = loaded.component
                                ? TCharacteristicCircuit::FindSimImplementation(model.ModelName, loaded.component.Get())
                                : TIntf<ISch_Implementation>();
      for (auto* circuit : circuits)
        for (int32_t p = 1; p <= parts; ++p) {
          if (implementation && IsSchPartExcluded(implementation.Get(), p)) continue;
          // Cleared before each run, so the messages gathered afterwards belong to this circuit
          // and part.
          if (messages) messages->ClearMessages();
          std::string error;
          // The simulation is started only after a successful build; otherwise the error keeps the
          // build's reason and is reported below.
          if (BuildForLibraryPart(*circuit, model, p, error, parameters))
            SimulateCharacteristicCircuit(*circuit, error);
          std::vector<std::string> collected;
          int32_t n = 0;
          if (messages) messages->GetMessageCount(n);
          for (int32_t k = 0; k < n; ++k) {
            WideString text;
            messages->GetMessageText(k, text);
            collected.push_back(circuit->Title + " - Workspace message - " + W(text));
          }
          if (!error.empty()) collected.push_back(circuit->Title + " - " + error);
          if (collected.empty()) continue;
          report->BeginSection(W(name) + " part " + std::to_string(p) + " of " + std::to_string(parts) + " - " +
                               model.ModelName);
          for (const auto& line : collected) report->WriteLine(line);
          report->EndSection();
        }
    }
    // Escape is looked at once per component, after all of its runs, so the component in progress
    // is finished and included in the number. The loop is left by break, so the two lists below
    // are still written for what was processed.
    if (IsEscapeDown()) {
      std::string text =
          "Report aborted... Only " + std::to_string(i + 1) + " of " + std::to_string(count) + " components processed.";
      report->WriteLine(text);
      ShowWarningBox(text);
      break;
    }
  }
  // An empty list writes no section at all, not even its title.
  auto list = [&](const std::vector<std::string>& items, const std::string& title) {
    if (items.empty()) return;
    report->BeginSection(title);
    for (const auto& item : items) report->WriteLine(item);
    report->EndSection();
  };
  list(withoutModels, "No Simulation models found for " + std::to_string(withoutModels.size()) + " components :");
  list(withoutCircuits, "No compatible circuits found for " + std::to_string(withoutCircuits.size()) + " models :");
  // Undoes the PushStatusBar from the start. The loop has no return in it, so an aborted report
  // comes through here as well.
  PopStatusBar();
  report->EndReport();
}
