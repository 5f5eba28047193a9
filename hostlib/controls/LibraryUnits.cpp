#include "LibraryUnits.h"
#include <iterator>
#include "AlphaImage.h"
#include "FormBases.h"
#include "FormLibraryServices.h"
#include "RT_Hooks.h"
#include "SmoothText.h"
#include "WinFontTable.h"
#include "WinMessages.h"
#include "WinPaint.h"
#include "WinXPButtons.h"
#include "XPCombo.h"
#include "XPControls.h"
#include "XPDXCombo.h"
#include "XPDXEdit.h"
#include "XPEdits2.h"
#include "XPExtCtrls.h"
#include "XPExtEdits.h"
#include "XPGraphics.h"
#include "XPGroups.h"
#include "XPImages.h"
#include "XPLists.h"
#include "XPPageControl.h"
#include "XPPanels.h"
#include "XPScrolls.h"
#include "XPSplit.h"
#include "XPTabs.h"
#include "XPTabs2.h"
#include "XPThemeForm.h"
#include "XPTreeList.h"
#include "XPTypes.h"
#include "XPWizard.h"

namespace {
int LibraryUnitsHelpContainerKind(TControl* control, TWinControl** page) {
  if (dynamic_cast<TWinXPTabSheet*>(control)) return 1;
  auto* pages = dynamic_cast<TWinXPPageControl*>(control);
  if (!pages) return 0;
  const int index = pages->ActivePageIndex();
  if (page) *page = index >= 0 ? pages->Pages(index) : nullptr;
  return 2;
}

// The client library's dialog bases use this library's frame, placement and
// page controls: they are handed over before the bases are installed.
void LibraryUnitsStartFormBases() {
  TFormLibraryServices& s = FormLibraryServices();
  s.ApplyXPFormTheme = ApplyXPFormTheme;
  s.LoadFormPlacement = LoadFormBounds;
  s.SaveFormPlacement = SaveFormBounds;
  s.HelpContainerKind = LibraryUnitsHelpContainerKind;
  InstallFormBases();
}
void LibraryUnitsStopFormBases() {
  RemoveFormBases();
  FormLibraryServices() = {};
}

// One row per unit, in load order.
const TLibraryUnit kUnits[] = {
    {"SmoothText", StartSmoothText, ShutdownSmoothText},
    {"XPGraphics", StartXPGraphics, ShutdownXPGraphics},
    {"XPImages", InitXPImages, FinalizeXPImages},
    {"AlphaImage", InitAlphaImage, FinalizeAlphaImage},
    {"XPControls look levels and colours", CreateXPMessageWindow, FreeXPMessageWindow},
    {"XPControls control base", InstallWindowDCHook, RemoveWindowDCHook},
    {"WinXPButtons", InitXPButtons, FreeXPSharedObjects},
    {"XPExtCtrls", StartXPExtCtrls, FreeUpDownImageSet},
    {"XPScrolls", nullptr, FreeScrollBitmaps},
    {"XPLists", RegisterXPListsFormClasses, nullptr},
    {"XPCombo", RegisterXPComboFormClasses, nullptr},
    {"XPEdits2", PrepareXPEditResources, FreeXPEditResources},
    {"XPExtEdits", RegisterXPExtEditsFormClasses, nullptr},
    {"XPGroups", RegisterXPGroupsFormClasses, nullptr},
    {"XPPanels", RegisterXPPanelsFormClasses, nullptr},
    {"XPTabs", RegisterXPTabsFormClasses, nullptr},
    {"XPPageControl", InitThemePageControlData, FreeThemePageControlData},
    {"XPWizard", RegisterXPWizardFormClasses, nullptr},
    {"XPTabs2", RegisterXPTabs2FormClasses, nullptr},
    {"XPSplit", InitXPSplit, FinalizeXPSplit},
    {"xpdxEdit", InitXPDXEdit, FreeXPDXEdit},
    {"xpdxCombo", InitXPDXCombo, FreeXPDXCombo},
    {"XPTreeList", RegisterXPTreeListFormClasses, nullptr},
    {"FormBases", LibraryUnitsStartFormBases, LibraryUnitsStopFormBases},
};

// The layer keeps its DCs, GDI objects, fonts and queues in tables made on first use.
// Made here, before the run object below is complete, they are torn down after
// it when the process exits, so that the shutdowns still find them. The font
// table is made empty: a batch run that draws nothing loads no face.
void TouchLayerTables() {
  HDC screen = GetDC(0);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(0, screen);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 1, 1);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
  HGDIOBJ oldFont = SelectObject(dc, font);
  MakeFontTable();
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(font);
  DeleteObject(bitmap);
  DeleteDC(dc);
  // The message queues too: the message window's shutdown still empties them.
  MSG message{};
  PeekMessageA(&message, 0, 0, 0, PM_NOREMOVE);
}
}  // namespace

struct TLibraryUnitsRun {
  TLibraryUnitsRun() {
    TouchLayerTables();
    for (const TLibraryUnit& unit : kUnits)
      if (unit.Startup) unit.Startup();
  }
  ~TLibraryUnitsRun() {
    for (auto unit = std::rbegin(kUnits); unit != std::rend(kUnits); ++unit)
      if (unit->Shutdown) unit->Shutdown();
  }
};

// Named by the library's link options, so that every module takes this file.
extern "C" {
TLibraryUnitsRun HostlibControlsUnitTable;
}

const TLibraryUnit* LibraryUnits(size_t& count) {
  count = std::size(kUnits);
  return kUnits;
}
