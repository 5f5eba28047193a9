#include "Dialogs.h"

std::string DefaultDialogCaption(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning: return "Warning";
    case TMsgDlgType::mtError: return "Error";
    case TMsgDlgType::mtInformation: return "Information";
    case TMsgDlgType::mtConfirmation: return "Confirm";
    default: return "";
  }
}

int MessageDlgWithCaption(const std::string& caption, const std::string& message, TMsgDlgType type,
                          TMsgDlgButtons buttons) {
  static const TMessageBoxKind kinds[] = {TMessageBoxKind::Warning, TMessageBoxKind::Error,
                                          TMessageBoxKind::Information, TMessageBoxKind::Confirmation,
                                          TMessageBoxKind::None};
  TMessageBoxRequest r;
  r.caption = caption;
  r.text = message;
  r.kind = kinds[int(type)];
  r.buttons = buttons ? buttons : unsigned(mbOK);
  return ShowMessageBox(r);
}

int MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons, int) {
  return MessageDlgWithCaption(DefaultDialogCaption(type), message, type, buttons);
}
