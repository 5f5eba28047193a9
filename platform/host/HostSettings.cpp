/*
 * Turns a setting's name and text into a change of one shared THostSettings record. SetHostSetting
 * tries the switch table first, then the font face, the shortcuts and the two file tables; a
 * success is traced, a refusal comes back as a reason in error. The file tables live in objects of
 * their own, so a reset has to clear them besides the record.
 */
#include "HostSettings.h"
#include "HostHelpTopics.h"
#include "HostKeys.h"
#include "HostTrace.h"
#include "HostTranslations.h"
#include "SysUtils.h"

namespace {
struct HostSettingsSwitch {
  const char* name;
  bool THostSettings::*field;
};
// Each row ties a name to a member pointer, so a further switch needs a row here and its name
// added by hand to the unknown-name message in SetHostSetting.
constexpr HostSettingsSwitch kHostSettingsSwitches[] = {
    {"IntegratedHelpSystem", &THostSettings::IntegratedHelpSystem},
    {"UseExternalWebBrowser", &THostSettings::UseExternalWebBrowser},
    {"UseLocalizedDialogs", &THostSettings::UseLocalizedDialogs},
    {"HideFloatingPanels", &THostSettings::HideFloatingPanels},
    {"UseSystemLocaleLanguage", &THostSettings::UseSystemLocaleLanguage},
};

// Leaves value untouched when the text is none of the six words.
bool HostSettingsReadSwitch(const std::string& text, bool& value) {
  for (const char* on : {"True", "1", "On"})
    if (SameText(text, on)) {
      value = true;
      return true;
    }
  for (const char* off : {"False", "0", "Off"})
    if (SameText(text, off)) {
      value = false;
      return true;
    }
  return false;
}
}  // namespace

THostSettings& HostSettings() {
  static THostSettings s;
  return s;
}
void ResetHostSettings() {
  // Assigns into the same static object, so references obtained earlier from HostSettings() stay
  // valid and see the defaults.
  HostSettings() = THostSettings{};
  HostTranslationTable().Clear();
  HostHelpTopicTable().Clear();
}

void SetHostSwitch(const std::string& name, bool& setting, bool value) {
  setting = value;
  Trace("setting " + name + " " + (value ? "True" : "False"));
}

bool SetHostSetting(const std::string& name, const std::string& value, std::string& error) {
  THostSettings& s = HostSettings();
  for (const HostSettingsSwitch& sw : kHostSettingsSwitches) {
    if (!SameText(name, sw.name)) continue;
    bool on = false;
    if (!HostSettingsReadSwitch(value, on)) {
      error = std::string(sw.name) + " takes True or False, not " + Quote(value);
      return false;
    }
    // Passes the table's spelling, not the caller's: "hidefloatingpanels on" is traced as "setting
    // HideFloatingPanels True".
    SetHostSwitch(sw.name, s.*sw.field, on);
    return true;
  }
  if (SameText(name, "LocalizedFontFace")) {
    s.LocalizedFontFace = value;
    Trace("setting LocalizedFontFace " + Quote(value));
    return true;
  }
  if (SameText(name, "Shortcuts")) {
    s.Shortcuts.clear();
    TKeyStroke stroke;
    // For "F1, Shift+F1" the first turn takes "F1" and moves start to 3; the second finds no
    // comma, takes the rest, trims it to "Shift+F1" and sets start past the end. An empty value
    // runs no turn and leaves no shortcuts; a single trailing comma adds no empty key.
    for (size_t start = 0; start < value.size();) {
      size_t end = value.find(',', start);
      if (end == std::string::npos) end = value.size();
      const std::string key = Trim(value.substr(start, end - start));
      if (!ParseKeyStroke(key, stroke)) {
        error = "Shortcuts takes key names, not " + Quote(key);
        return false;
      }
      s.Shortcuts.push_back(KeyStrokeName(stroke));
      start = end + 1;
    }
    Trace("setting Shortcuts " + Quote(value));
    return true;
  }
  const bool translations = SameText(name, "Translations"), topics = SameText(name, "HelpTopics");
  if (!translations && !topics) {
    error = "no host setting " + Quote(name) +
            " (IntegratedHelpSystem, UseExternalWebBrowser, UseLocalizedDialogs, HideFloatingPanels, "
            "UseSystemLocaleLanguage, Translations, HelpTopics, LocalizedFontFace, Shortcuts)";
    return false;
  }
  // The path is recorded and traced only after the table has loaded.
  bool ok = translations ? HostTranslationTable().Load(value, error) : HostHelpTopicTable().Load(value, error);
  if (!ok) return false;
  (translations ? s.Translations : s.HelpTopics) = value;
  Trace(std::string("setting ") + (translations ? "Translations " : "HelpTopics ") + Quote(value));
  return true;
}
