/*
 * Passes a label's clicks and its mouse enter and leave messages to process-wide hooks, testing
 * each for null before the call.
 */
#include "LinkLabel.h"

TLinkHooks& LinkHooks() {
  // Built on the first call, so hooks can be set before any label exists.
  static TLinkHooks hooks;
  return hooks;
}

TLinkLabel::TLinkLabel(TComponent* owner) : TCustomLabel(owner) {
  Font()->SetColor(clBlue);
  Font()->SetStyle(TFontStyles(fsUnderline));
  Cursor = crHandPoint;
  ControlStyle |= csCaptureMouse | csClickEvents;
}

void TLinkLabel::Click() {
  TCustomLabel::Click();
  if (auto open = LinkHooks().OpenLink) open(Address());
}

void TLinkLabel::Dispatch(TMessage& m) {
  if (m.Msg == CM_MOUSEENTER)
    if (auto show = LinkHooks().ShowText) show(Address());
  if (m.Msg == CM_MOUSELEAVE)
    if (auto hide = LinkHooks().HideText) hide();
  TCustomLabel::Dispatch(m);
}
