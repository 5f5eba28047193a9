/*
 * Calls the registration function of each of the library's control units, so that a test can
 * afterwards create controls by class name and read forms that hold them.
 */
#pragma once
// The library's form classes and property tables, registered as a
// deliverable's start-up registers them.
#include "WinXPButtons.h"
#include "XPCombo.h"
#include "XPEdits2.h"
#include "XPExtCtrls.h"
#include "XPExtEdits.h"
#include "XPGroups.h"
#include "XPImages.h"
#include "XPLists.h"
#include "XPPageControl.h"
#include "XPPanels.h"
#include "XPSplit.h"
#include "XPTabs.h"
#include "XPTabs2.h"
#include "XPTreeList.h"
#include "XPWizard.h"

namespace controls_test {
inline void RegisterLibraryFormClasses() {
  // The functions run in the order listed. A unit added to the library is covered by the tests
  // that rely on this call only once its function joins the list.
  for (void (*reg)() : {RegisterXPButtonsFormClasses, RegisterXPListsFormClasses, RegisterXPComboFormClasses,
                        RegisterXPTabs2FormClasses, RegisterXPPanelsFormClasses, RegisterXPExtCtrlsFormClasses,
                        RegisterXPSplitFormClasses, RegisterXPWizardFormClasses, RegisterXPGroupsFormClasses,
                        RegisterXPEditsFormClasses, RegisterXPExtEditsFormClasses, RegisterXPPageControlFormClasses,
                        RegisterXPTabsFormClasses, RegisterXPTreeListFormClasses, RegisterXPImagesFormClasses})
    reg();
}
}  // namespace controls_test
