#pragma once
// The wizards' way into the host's current schematic library: the library
// itself, new objects from the server's factory asked for their interface,
// and the library's edit bracket.
#include "ClientHolder.h"
#include "HostSch.h"
#include "SchObjects.h"
#include "SysUtils.h"

// The host's current schematic library; null when there is no schematic
// server or its current document is not a library. server: the server found.
TIntf<ISch_Lib> CurrentSchLibrary(TIntf<ISch_ServerInterface>& server);

// An object of a kind from the server's factory, as its interface; null when
// the host makes none or it does not answer.
template <class T>
TIntf<T> NewSchObject(ISch_ServerInterface* server, int32_t kind) {
  TIntf<ISch_BasicContainer> object;
  CheckHost(server->SchObjectFactory(kind, 0, object.Put()), "SchObjectFactory");
  return object.template As<T>();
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
