#pragma once
// Message dialogs of the class library, shown through the message-box
// provider of the Windows services (never waiting for a person).
#include <string>
#include "Controls.h"
#include "WinMessageBox.h"

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : unsigned {
  mbYes = 1u << IDYES,
  mbNo = 1u << IDNO,
  mbOK = 1u << IDOK,
  mbCancel = 1u << IDCANCEL,
  mbAbort = 1u << IDABORT,
  mbRetry = 1u << IDRETRY,
  mbIgnore = 1u << IDIGNORE,
  mbAll = 1u << IDALL,
  mbNoToAll = 1u << IDNOTOALL,
  mbYesToAll = 1u << IDYESTOALL
};
using TMsgDlgButtons = unsigned;

// The default caption of a dialog kind: "Warning", "Error", "Information", "Confirm".
std::string DefaultDialogCaption(TMsgDlgType type);
int MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext = 0);
int MessageDlgWithCaption(const std::string& caption, const std::string& message, TMsgDlgType type,
                          TMsgDlgButtons buttons);
