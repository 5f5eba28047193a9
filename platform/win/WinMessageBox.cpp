/*
 * Turns message box calls into requests and gets each answer from a host callback or a default.
 * MessageBoxA builds the request, and ShowMessageBox cancels any mouse capture before it asks the
 * provider. The provider and the beep observer live in function-local statics; setting an empty
 * one restores the behaviour without it.
 */
#include "WinMessageBox.h"
#include <cstdio>
#include "WinInput.h"
#include "WinMessages.h"

namespace {
TMessageBoxProvider& Provider() {
  static TMessageBoxProvider p;
  return p;
}
}  // namespace

void SetMessageBoxProvider(TMessageBoxProvider provider) { Provider() = std::move(provider); }

namespace {
TBeepObserver& BeepObserver() {
  static TBeepObserver o;
  return o;
}
}  // namespace
void SetBeepObserver(TBeepObserver observer) { BeepObserver() = std::move(observer); }
BOOL MessageBeep(UINT type) {
  if (BeepObserver()) BeepObserver()(type);
  return 1;
}

// Bit n of the mask stands for answer n, and an empty mask counts as OK alone. Declining answers
// are tried in the listed order: with Yes and No shown (bits 6 and 7) the result is 7, IDNO.
int DefaultMessageBoxAnswer(unsigned buttons) {
  if (buttons == (1u << IDOK) || buttons == 0) return IDOK;
  for (int id : {IDCANCEL, IDNO, IDNOTOALL, IDIGNORE})
    if (buttons & (1u << id)) return id;
  // With no declining button, the lowest set bit from 1 up wins: OK with Retry gives OK.
  for (int id = 1; id < 32; ++id)
    if (buttons & (1u << id)) return id;
  return IDOK;
}

int ShowMessageBox(const TMessageBoxRequest& request) {
  // A modal box takes the mouse: a press it interrupts (a box shown while
  // the focus moves on a click) must not leave the capture behind, or the
  // window that had it would take every later click.
  if (HWND captured = GetCapture()) SendMessageA(captured, WM_CANCELMODE, 0, 0);
  if (Provider()) return Provider()(request);
  std::fprintf(stderr, "message box [%s] %s\n", request.caption.c_str(), request.text.c_str());
  return DefaultMessageBoxAnswer(request.buttons);
}

unsigned MessageBoxButtons(UINT type) {
  static const unsigned sets[] = {1u << IDOK,
                                  (1u << IDOK) | (1u << IDCANCEL),
                                  (1u << IDABORT) | (1u << IDRETRY) | (1u << IDIGNORE),
                                  (1u << IDYES) | (1u << IDNO) | (1u << IDCANCEL),
                                  (1u << IDYES) | (1u << IDNO),
                                  (1u << IDRETRY) | (1u << IDCANCEL)};
  // The low four bits index the table, whose order must match the MB_ button constants; 6 to 15
  // fall back to OK alone.
  const UINT set = type & 0xF;
  return set < 6 ? sets[set] : sets[0];
}

int MessageBoxA(HWND, const char* text, const char* caption, UINT type) {
  TMessageBoxRequest r;
  r.text = text ? text : "";
  r.caption = caption ? caption : "Error";
  r.buttons = MessageBoxButtons(type);
  // The next four bits choose the kind: type 0x34 is a warning (0x30) with Yes and No (0x4).
  switch (type & 0xF0) {
    case MB_ICONERROR: r.kind = TMessageBoxKind::Error; break;
    case MB_ICONQUESTION: r.kind = TMessageBoxKind::Confirmation; break;
    case MB_ICONWARNING: r.kind = TMessageBoxKind::Warning; break;
    case MB_ICONINFORMATION: r.kind = TMessageBoxKind::Information; break;
    default: break;
  }
  return ShowMessageBox(r);
}
