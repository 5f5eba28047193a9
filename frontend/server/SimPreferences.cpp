/*
 * Holds the simulation preferences and moves them between fields and the host's option sections.
 * Read passes each field's current value as the fallback, so SetDefaults must run before it on a
 * new object. Write erases a section before filling it again, and TSimPreferences has its SIMetrix
 * member read and write its own section.
 */
#include "SimPreferences.h"
#include "ClientHolder.h"
#include "SysUtils.h"

namespace {
// A missing key keeps the value already held.
void ReadBool(IOptionsReader& r, const char16_t* section, const char16_t* key, bool& field) {
  // The host fills a local copy, so a failed read throws with the field unchanged.
  bool v = field;
  CheckHost(r.ReadBoolean(section, key, field, v), "ReadBoolean");
  field = v;
}
}  // namespace

void TSIMetrixPreferences::SetDefaults() {
  InstallPath.clear();
  ClearGraphs = true;
  DisplayGraphs = false;
}

void TSIMetrixPreferences::Read(IOptionsReader& r) {
  WideString path;
  CheckHost(r.ReadString(u"SIMetrix", u"InstallPath", Utf8ToWide(InstallPath), path), "ReadString");
  InstallPath = WideToUtf8(path);
  ReadBool(r, u"SIMetrix", u"ClearGraphs", ClearGraphs);
  ReadBool(r, u"SIMetrix", u"DisplayGraphs", DisplayGraphs);
}

void TSIMetrixPreferences::Write(IOptionsWriter& w) const {
  // Erasing must come before the writes; it also drops keys that are no longer written.
  CheckHost(w.EraseSection(u"SIMetrix"), "EraseSection");
  CheckHost(w.WriteString(u"SIMetrix", u"InstallPath", Utf8ToWide(InstallPath)), "WriteString");
  CheckHost(w.WriteBoolean(u"SIMetrix", u"ClearGraphs", ClearGraphs), "WriteBoolean");
  CheckHost(w.WriteBoolean(u"SIMetrix", u"DisplayGraphs", DisplayGraphs), "WriteBoolean");
}

void TSimPreferences::SetDefaults() {
  SIMetrix.SetDefaults();
  AutoFit = false;
  SplitterLeft = -1;
  SymbolCollapsed = true;
  PreviewCollapsed = false;
}

void TSimPreferences::Read(IOptionsReader& r) {
  SIMetrix.Read(r);
  ReadBool(r, u"SimModelPainter", u"AutoFit", AutoFit);
  // The same pattern as in ReadBool: the held value is the fallback, and the field changes only
  // after the call succeeds.
  int32_t left = SplitterLeft;
  CheckHost(r.ReadInteger(u"CharCircuitPrefPage", u"SplitterLeft", SplitterLeft, left), "ReadInteger");
  SplitterLeft = left;
  ReadBool(r, u"CharCircuitPrefPage", u"SymbolCollapsed", SymbolCollapsed);
  ReadBool(r, u"CharCircuitPrefPage", u"PreviewCollapsed", PreviewCollapsed);
}

void TSimPreferences::Write(IOptionsWriter& w) const {
  // This section is only erased: none of the reads or writes here uses a key in it.
  CheckHost(w.EraseSection(u"Simulation"), "EraseSection");
  SIMetrix.Write(w);
  CheckHost(w.EraseSection(u"SimModelPainter"), "EraseSection");
  CheckHost(w.WriteBoolean(u"SimModelPainter", u"AutoFit", AutoFit), "WriteBoolean");
  CheckHost(w.EraseSection(u"CharCircuitPrefPage"), "EraseSection");
  CheckHost(w.WriteInteger(u"CharCircuitPrefPage", u"SplitterLeft", SplitterLeft), "WriteInteger");
  CheckHost(w.WriteBoolean(u"CharCircuitPrefPage", u"SymbolCollapsed", SymbolCollapsed), "WriteBoolean");
  CheckHost(w.WriteBoolean(u"CharCircuitPrefPage", u"PreviewCollapsed", PreviewCollapsed), "WriteBoolean");
}
