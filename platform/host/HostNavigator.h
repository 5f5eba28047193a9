#pragma once
// The host's navigation object: help and web addresses resolved, split into
// protocol, file and location, and local files opened (see HostNavigation.h).
#include <functional>
#include <string>
#include "HostNavigation.h"

struct TAddressParts {
  std::string protocol, file, location;
};
std::string ResolveNavigationAddress(const std::string& address);
TAddressParts SplitNavigationAddress(const std::string& address);

class TNavigator : public TInterfacedObjectNoRef<INavigation> {
public:
  // open: opens an existing local file for the host; whether it did.
  using TOpenFile = std::function<bool(const std::string& file)>;
  explicit TNavigator(TOpenFile open) : open_(std::move(open)) {}
  HRESULT ResolveAddress(const WideString& address, WideString& resolved) override;
  HRESULT SplitAddress(const WideString& address, WideString& protocol, WideString& file,
                       WideString& location) override;
  HRESULT OpenFile(const WideString& file, int32_t& result) override;

private:
  TOpenFile open_;
};
