#pragma once
// Text helpers that the server's units share: the host's wide texts as UTF-8,
// and what a netlist template asks for.
#include <functional>
#include <string>

#include "ClientHolder.h"
#include "SysUtils.h"

namespace server_text {
inline std::string W(const WideString& s) { return WideToUtf8(s); }

// A host getter's text; a failed call throws naming the operation.
inline std::string Text(const std::function<HRESULT(WideString&)>& get, const char* operation) {
  WideString w;
  CheckHost(get(w), operation);
  return WideToUtf8(w);
}

// A template that names the model (@MODEL or &MODEL, any case) needs a model card.
inline bool UsesModel(const std::string& netlistTemplate) {
  std::string upper = UpperCase(netlistTemplate);
  return upper.find("@MODEL") != std::string::npos || upper.find("&MODEL") != std::string::npos;
}
}  // namespace server_text
