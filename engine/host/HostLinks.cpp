// PROVISIONAL: stands in for the host client library until it is merged.
#include "HostLinks.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace {
std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  // Text of blanks only has no first character to keep and gives an empty string; otherwise both
  // ends are inclusive, hence the + 1.
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}
// Folds only A to Z, by adding 32, so the result doesn't depend on the locale and other bytes must
// match exactly.
bool SameAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}
char decimalSeparator = '.';
}  // namespace

bool PostHostPanelMessages(const std::vector<THostPanelMessage>&) { return false; }
bool HostWorkspaceAvailable() { return false; }
void ShowHostWarningBox(const std::string&) {}
void ShowHostErrorBox(const std::string&) {}

std::string GetComputerNameText() {
  // Zero-filled and one byte longer than the length passed on, so the text is terminated even when
  // a long name is cut.
  char buf[257] = {};
  return gethostname(buf, 256) == 0 ? std::string(buf) : std::string();
}
std::string GetUserNameText() {
  // Looks up the effective user; an id without a password entry gives empty text.
  if (passwd* pw = getpwuid(geteuid())) return pw->pw_name;
  return {};
}

// Searches a list of name=value items separated by bars, ignoring the case of names and blanks
// around both parts. In "Name=R1| Value = 10k", asking for "value" gives "10k". The first match
// wins, and without one the value is left empty.
bool HostGetParameterValue(const char* parameters, const std::string& name, std::string& value) {
  value.clear();
  if (!parameters) return false;
  std::string all = parameters;
  std::size_t pos = 0;
  // A position equal to the size is still valid for substr: after a trailing bar it yields one
  // empty item, which has no equals sign and is passed over.
  while (pos <= all.size()) {
    std::size_t bar = all.find('|', pos);
    std::string item = all.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos);
    // Splits at the first equals sign, so a value may itself contain others.
    std::size_t eq = item.find('=');
    if (eq != std::string::npos && SameAscii(Trim(item.substr(0, eq)), Trim(name))) {
      value = Trim(item.substr(eq + 1));
      return true;
    }
    if (bar == std::string::npos) break;
    pos = bar + 1;
  }
  return false;
}

void HostSetParameterValue(std::string& parameters, const std::string& name, const std::string& value) {
  if (!parameters.empty()) parameters += "|";
  // An empty value is written as one blank, which HostGetParameterValue trims back to empty.
  parameters += name + "=" + (value.empty() ? std::string(" ") : value);
}

std::string HostReadIniString(const std::string&, const std::string&, const std::string&,
                              const std::string& defaultValue) {
  return defaultValue;
}
int HostReadIniInteger(const std::string&, const std::string&, const std::string&, int defaultValue) {
  return defaultValue;
}

char HostDecimalSeparator() { return decimalSeparator; }
void HostSetDecimalSeparator(char separator) { decimalSeparator = separator; }

std::string HostExtractFileName(const std::string&) { return {}; }
int HostNaturalCompare(const std::string& a, const std::string& b, bool) { return a < b ? -1 : a > b ? 1 : 0; }
std::string HostUserAppDataFolder() { return {}; }
std::string HostTempFolder() {
  const char* t = std::getenv("TMPDIR");
  // A TMPDIR that is set but empty counts as unset.
  return t && *t ? t : "/tmp";
}

THostDocumentUpdate::THostDocumentUpdate(const std::string&) {}
THostDocumentUpdate::~THostDocumentUpdate() = default;
