#pragma once
// The wizards' way into the host's current schematic library: the library
// itself, new objects from the server's factory asked for their interface,
// and the library's edit bracket.
#include <string>
#include <utility>
#include <vector>

#include "ClientHolder.h"
#include "HostSch.h"
#include "SchObjects.h"
#include "SysUtils.h"

// The host's current schematic library; null when there is no schematic
// server or its current document is not a library. server: the server found.
TIntf<ISch_Lib> CurrentSchLibrary(TIntf<ISch_ServerInterface>& server);

// The library's component whose library reference is libReference (letter
// case ignored, as the library's lookups compare them); null when none.
TIntf<ISch_Component> FindSchLibComponent(ISch_Lib* library, const std::string& libReference);

// An object of a kind from the server's factory, as its interface; null when
// the host makes none or it does not answer.
template <class T>
TIntf<T> NewSchObject(ISch_ServerInterface* server, int32_t kind) {
  TIntf<ISch_BasicContainer> object;
  CheckHost(server->SchObjectFactory(kind, 0, object.Put()), "SchObjectFactory");
  return object.template As<T>();
}

// Adds count new objects of a kind to objects; false as soon as the host
// makes one not.
template <class T>
bool NewSchObjects(ISch_ServerInterface* server, int32_t kind, size_t count, std::vector<TIntf<T>>& objects) {
  for (size_t i = 0; i < count; ++i) {
    objects.push_back(NewSchObject<T>(server, kind));
    if (!objects.back()) return false;
  }
  return true;
}

// The library's edit bracket, closed on every way out; a failing close is
// raised only on the way that did not fail already.
class TSchLibEditBracket {
public:
  explicit TSchLibEditBracket(ISch_Lib* library);
  ~TSchLibEditBracket();
  TSchLibEditBracket(const TSchLibEditBracket&) = delete;
  TSchLibEditBracket& operator=(const TSchLibEditBracket&) = delete;
  void Close();

private:
  ISch_Lib* library_;
};

// A new component's head: one part in display mode 0, its library reference,
// designator and description; part and mode as the component then gives them.
void SetNewComponentHead(ISch_Component* component, const std::string& libReference, const WideString& designator,
                         const WideString& description, int32_t& part, int32_t& mode);

// The end of drawing a new component in the library: the implementation added
// to it, the component added to the library and made current, the bracket
// closed and the host's current view refreshed. False, with nothing added,
// when there is no implementation.
bool AddNewComponentToLibrary(ISch_Lib* library, ISch_Component* component, TSchLibEditBracket& bracket,
                              const TIntf<ISch_Implementation>& implementation);

// The SIM implementation of a wizard's model in the current library, not yet
// added anywhere: model name, description, type "SIM", the port map, the
// model file as its data-file link, and the parameters (name, text) in order,
// each of type 0 and not read-only. Null without a current library or when an
// object does not answer to its interface.
TIntf<ISch_Implementation> NewSimImplementation(const std::vector<std::pair<std::string, std::string>>& parameters,
                                                const std::string& portMap, const std::string& modelName,
                                                const std::string& description, const std::string& filePath);
