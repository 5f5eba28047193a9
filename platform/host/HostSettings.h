#pragma once
// The host's own settings that the plug-ins read through its exports, set by
// the script's `host-setting NAME VALUE` (and some by the plug-ins'
// ClientAPI_Set* calls).
#include <string>
#include <vector>

struct THostSettings {
  bool IntegratedHelpSystem = false;
  bool UseExternalWebBrowser = false;
  bool UseLocalizedDialogs = false;
  bool HideFloatingPanels = false;
  bool UseSystemLocaleLanguage = false;
  // The face the host gives the plug-ins' fonts when they ask for their
  // localized form (ClientAPI_UpdateFont); empty: fonts stay as they are.
  std::string LocalizedFontFace;
  // The keys the host takes as its shortcuts when a plug-in offers them,
  // as the script's key names ("Shift+F1").
  std::vector<std::string> Shortcuts;
  std::string Translations;  // the translation table's file, empty for none
  std::string HelpTopics;    // the table of the help files of topics, empty for none
};
THostSettings& HostSettings();
void ResetHostSettings();

// Sets a setting by its name (ignoring case). Switches take True or False
// (also 1/0, On/Off); Translations and HelpTopics take a file, which is
// read at once (an empty value drops the table); LocalizedFontFace a face
// name; Shortcuts key names separated by commas. False with the reason for
// an unknown name, a bad value or a table that cannot be read.
bool SetHostSetting(const std::string& name, const std::string& value, std::string& error);
// A switch set by a plug-in's call: traced as a script's setting is.
void SetHostSwitch(const std::string& name, bool& setting, bool value);
