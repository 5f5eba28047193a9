#pragma once
// The boxes and common dialogs a person answers at the display (--show, once
// no scripted line is left to answer them): the layer's modal forms, each
// traced as it shows ("display shows CLASS "CAPTION" L,T,R,B", then a line
// per named control and per entry of its lists with their screen
// rectangles, so a person or a test finds them, then "display waits for the
// person") and with the answer chosen.
#include <string>
#include "HostParameters.h"
#include "WinDialogs.h"
#include "WinMessageBox.h"

// The button the person chose.
int AskPersonMessageBox(const TMessageBoxRequest& request);
// False for a kind no form of the layer serves (colour, font, the model browsers).
bool AskPersonCommonDialog(const TCommonDialogRequest& request, TCommonDialogAnswer& answer);
// The host's "Client:RunCommonDialog" (Dialog=FileOpenSave, Mode=1 saves,
// else opens; Prompt, FileType1..N "Description|*.ext", Path; or
// Dialog=DDBBrowser, Caption): Result=True|Path=CHOSEN or Result=False into
// answer. False for a dialog it does not know.
bool AskPersonHostDialog(const std::string& request, THostParameters& answer);
// The trace's name of a beep (MessageBeep's type).
std::string BeepName(unsigned type);
