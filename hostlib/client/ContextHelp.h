#pragma once
// Context help: the topic maps beside each help file, the lookup of a
// control's topic, the ways a topic is shown (dynamic help, integrated help,
// the knowledge-centre panel, popup help) and the opening of help and web
// addresses.
#include <string>
#include <utility>
#include <vector>
#include "Controls.h"

// The ".id" file of a help file: lines "name=value". A value without "," is a
// context number; one with "," refers to a topic of another help file (the
// text after the first ","), kept in References and stored as -1 - its index.
class THelpTopicMap {
public:
  bool Empty() const { return names_.empty(); }
  // Reads the map of helpFile (its ".id" file), when there is one.
  void LoadFor(const std::string& helpFile);
  void Clear();
  // The number stored for a name (ignoring case); false when it is not there.
  bool Find(const std::string& name, int& number) const;
  const std::vector<std::string>& References() const { return references_; }

private:
  std::vector<std::pair<std::string, int>> names_;  // sorted by upper-case name
  std::vector<std::string> references_;
};

// The map file of a help file: the same name with ".id".
std::string HelpTopicMapFile(const std::string& helpFile);

// The context of topic in map (loaded when empty), 0 when none. With a prefix
// the name looked up is "Dlg_" + prefix + "_" + topic. A name that refers to
// another help file is followed there: helpFile and topicName become the
// referenced ones.
int FindHelpContext(const std::string& topic, const std::string& prefix, std::string& topicName, THelpTopicMap& map,
                    std::string& helpFile);

// This library's help files: its own file name with ".chm", resolved; and the
// control help file, that path without extension + "wth.hlp".
std::string LibraryHelpFile();
std::string ControlHelpFile(const std::string& formHelpFile);
inline constexpr const char* kFallbackPopupHelpFile = "orbexmaster.hlp";

// Whether a control is a help container (form, page, page control) and, for a
// page control, the page that stands for it (its active page, or none).
bool IsHelpContainer(TControl* control);
TWinControl* HelpContainerTarget(TWinControl* container);

void ShowHelpTopic(const std::string& helpFile, const std::string& topic, bool asDynamicHelp);
void ShowDynamicHelp(const std::string& address, bool forceUpdate);
// Command 0 shows the knowledge centre and the topic; others go to the HTML
// help library, which this platform lacks: -1.
int HtmlHelpCall(HWND window, const std::string& helpFile, int command, const std::string& data);
// Popup help of context in a ".hlp" file at a screen point.
void ShowPopupHelp(const std::string& helpFile, int context, POINT at);
// 1 when something was opened, 0 when the address was handled without.
int OpenHelpDocument(const std::string& address);
int OpenInPickATaskView(const std::string& address);

// The link labels' entry points, set as process-wide hooks as the library
// loads. A click opens the address as a help document; with Ctrl held it goes
// to the task view instead, unless it names a host process ("OrbexProcess...").
void OpenLink(const std::string& address);
void ShowLinkText(const std::string& text);
void HideLinkText();
void InstallLinkHooks();
void RemoveLinkHooks();

// Module state: the HTML help library's handle (freed at unload).
void ResetContextHelpState();
