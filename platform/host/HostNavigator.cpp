/*
 * Sorts an address into a web-style one, which passes through unchanged, or a local path, which is
 * cut into file and location. Resolving makes the file part absolute and joins the location on
 * again; splitting hands the parts out separately. The TNavigator methods wrap these functions,
 * converting between wide text and UTF-8 and tracing each call.
 */
#include "HostNavigator.h"
#include <cctype>
#include "HostTrace.h"
#include "SysUtils.h"

namespace {
// The protocol of an address ("https" of "https://x"), empty for a path. A
// protocol is two or more letters, digits, "+" or "-" from a letter on,
// then one ":": "C:" is a drive and "Help.chm::/x.htm" a help file's page.
std::string NavigatorProtocolOf(const std::string& address) {
  size_t i = 0;
  while (i < address.size() && (std::isalnum((unsigned char)address[i]) || address[i] == '+' || address[i] == '-')) ++i;
  // "C:/x" stops at i = 1 and "Help.chm::/x.htm" stops at the dot, so both count as paths.
  if (i < 2 || i >= address.size() || !std::isalpha((unsigned char)address[0]) || address[i] != ':') return {};
  if (i + 1 < address.size() && address[i + 1] == ':') return {};
  return LowerCase(address.substr(0, i));
}

int NavigatorHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = char(std::tolower((unsigned char)c));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The path of a "file:" address; false for a file on another machine.
bool NavigatorFileUrlPath(const std::string& address, std::string& path) {
  // The caller has matched the protocol "file", so five characters are there to cut.
  std::string rest = address.substr(5);  // after "file:"
  if (rest.rfind("//", 0) == 0) {
    size_t slash = rest.find('/', 2);
    std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
    if (!host.empty() && !SameText(host, "localhost")) return false;
    rest = slash == std::string::npos ? std::string("/") : rest.substr(slash);
  }
  path.clear();
  for (size_t i = 0; i < rest.size(); ++i) {
    int hi = 0, lo = 0;
    // A "%" without two hex digits after it is copied as it stands.
    if (rest[i] == '%' && i + 2 < rest.size() && (hi = NavigatorHexDigit(rest[i + 1])) >= 0 &&
        (lo = NavigatorHexDigit(rest[i + 2])) >= 0) {
      path += char(hi * 16 + lo);
      i += 2;
    } else path += rest[i];
  }
  return true;
}

// A local path cut into its file and what follows it.
TAddressParts NavigatorSplitPath(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  TAddressParts parts{"file", path, ""};
  size_t cut = path.find("::");
  // "::" cuts first. Otherwise an existing file keeps a "#" or "?" of its own name, and just a
  // path not found whole is cut there: "a.htm#top" gives "a.htm" and "#top".
  if (cut == std::string::npos && !FileExists(path)) cut = path.find_first_of("#?");
  if (cut != std::string::npos) {
    parts.file = path.substr(0, cut);
    parts.location = path.substr(cut);
  }
  return parts;
}
}  // namespace

std::string ResolveNavigationAddress(const std::string& address) {
  std::string a = Trim(address), path;
  if (a.empty()) return a;
  const std::string protocol = NavigatorProtocolOf(a);
  // A file address on another host fails the path test and falls to the next branch, which returns
  // it unchanged.
  if (protocol == "file" && NavigatorFileUrlPath(a, path)) a = path;
  else if (!protocol.empty()) return a;
  TAddressParts parts = NavigatorSplitPath(a);
  // An address such as "#top" names no file, so there is nothing to make absolute.
  if (parts.file.empty()) return a;
  return ExpandFileName(parts.file) + parts.location;
}

TAddressParts SplitNavigationAddress(const std::string& address) {
  std::string a = Trim(address), path;
  const std::string protocol = NavigatorProtocolOf(a);
  if (protocol == "file" && NavigatorFileUrlPath(a, path)) return NavigatorSplitPath(path);
  if (!protocol.empty()) return {protocol, "", a.substr(protocol.size() + 1)};
  return NavigatorSplitPath(a);
}

HRESULT TNavigator::ResolveAddress(const WideString& address, WideString& resolved) {
  std::string r = ResolveNavigationAddress(WideToUtf8(address));
  Trace("navigation resolve " + Quote(WideToUtf8(address)) + " -> " + Quote(r));
  resolved = Utf8ToWide(r);
  return S_OK;
}

HRESULT TNavigator::SplitAddress(const WideString& address, WideString& protocol, WideString& file,
                                 WideString& location) {
  TAddressParts p = SplitNavigationAddress(WideToUtf8(address));
  Trace("navigation split " + Quote(WideToUtf8(address)) + " protocol " + Quote(p.protocol) + " file " + Quote(p.file) +
        " location " + Quote(p.location));
  protocol = Utf8ToWide(p.protocol);
  file = Utf8ToWide(p.file);
  location = Utf8ToWide(p.location);
  return S_OK;
}

HRESULT TNavigator::OpenFile(const WideString& file, int32_t& result) {
  const std::string f = WideToUtf8(file);
  // The order matters: calling an empty std::function throws, so open_ is tested before it is
  // called. A refusal shows in result, while the method still returns S_OK.
  result = FileExists(f) && open_ && open_(f) ? 1 : 0;
  Trace("navigation open " + Quote(f) + " -> " + std::to_string(result));
  return S_OK;
}
