#pragma once
// The host's navigation object (IClient::GetNavigation) and its browser views:
// how help and web addresses are resolved, split and opened.
#include "HostServer.h"

class INavigation : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{6A0E3F52-91B7-4C8D-A4E1-2F7C5B9D0E36}");
  // The address in full: blanks trimmed; a local path with "/" separators,
  // made absolute and its "." and ".." folded; a "file:" address turned into
  // its path. Web and other addresses stay as they are.
  virtual HRESULT ResolveAddress(const WideString& address, WideString& resolved) = 0;
  // protocol: "http", "https", "ftp" ... (lower case), or "file" for a local
  // path. file: the local file of a "file" address (the path up to "::", or up
  // to "#" or "?" unless the whole path names a file); empty for any other
  // protocol. location: what follows the file ("::/Topic.htm", "#page=12"),
  // for other protocols everything after the protocol's ":".
  virtual HRESULT SplitAddress(const WideString& address, WideString& protocol, WideString& file,
                               WideString& location) = 0;
  // Opens a local file as the host opens documents: one of a kind the host
  // edits as that document, any other through the shell's "open".
  // result: 1 when it was opened, 0 otherwise.
  virtual HRESULT OpenFile(const WideString& file, int32_t& result) = 0;
};

// A view that has a path of its own, by which it is found again.
class INamedView : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{D2B87C41-3E5A-4F09-8B6D-71A4C0E9F253}");
  virtual HRESULT GetViewPath(WideString& path) = 0;
};

// A view that can take the focus, as it does when it is found again by its path.
class IFocusableView : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{739EE2AB-4221-4E4E-A0F1-0460F6925307}");
  virtual HRESULT FocusView() = 0;
};

// A view showing a web or help address. Its path (INamedView) is the address
// it shows.
class IBrowserView : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{0F4C9A83-6B2E-4D71-9E58-C3A7B1D4062F}");
  // result: 1 when the view went to the address, 0 otherwise.
  virtual HRESULT Navigate(const WideString& address, int32_t& result) = 0;
  virtual HRESULT GetAddress(WideString& address) = 0;
};

// The workspace's full path of the host's task view "PickATask".
inline constexpr char kPickATaskPath[] = "tasks://PickATask";
