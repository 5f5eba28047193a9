#pragma once
// What the dialog bases and the help lookup use of the UI control library,
// which is built on this library: the control library fills the table as it
// loads, so a module that links both has them from its start.
#include "Forms.h"

struct TFormLibraryServices {
  // Attaches the themed frame at the library's own look.
  void (*ApplyXPFormTheme)(TCustomForm* dialog) = nullptr;
  // Size and position under the forms key, in the form class's section.
  void (*LoadFormPlacement)(TCustomForm* form, bool size, bool position) = nullptr;
  void (*SaveFormPlacement)(TCustomForm* form, bool size, bool position) = nullptr;
  // 0: not the library's; 1: a page (a help container of its own);
  // 2: a page control, which stands for its active page (*page, null when none).
  int (*HelpContainerKind)(TControl* control, TWinControl** page) = nullptr;
};
TFormLibraryServices& FormLibraryServices();
