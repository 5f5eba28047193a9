/*
 * Puts message boxes, file and folder dialogs and the host's parameter-string dialogs on the
 * display for a person to answer, and traces what was shown and chosen. Each form gets its OnShow
 * handler before it is run for an answer, so the screen rectangles of the form, its visible named
 * controls and its list rows reach the trace while it waits. A host dialog is first translated
 * from its parameter string into a common dialog request, then takes the same path as the others.
 */
#include "HostDisplayDialogs.h"
#include <vector>
#include "FileDialogForms.h"
#include "HostTrace.h"
#include "MessageForms.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "WinInput.h"
#include "WinWindows.h"

namespace {
std::string RectText(const TRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}
// Bounds are relative to the parent's client area, so the parent's screen origin is added; a
// control without a parent keeps its rectangle.
TRect OnScreen(TControl* c, TRect r) {
  TWinControl* parent = c->Parent();
  if (!parent) return r;
  const TPoint origin = parent->ClientToScreen({0, 0});
  return {r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y};
}

// Where the form and its named controls are on the screen, once it shows.
void TraceWhenShown(TCustomForm* form, const char* className) {
  form->OnShow = [form, className](TObject*) {
    Trace(std::string("display shows ") + className + " " + Quote(form->Caption()) + " " +
          RectText(form->BoundsRect()));
    for (int i = 0; i < form->ComponentCount(); ++i) {
      auto* c = dynamic_cast<TControl*>(form->Components(i));
      if (!c || c->Name().empty() || !c->Visible()) continue;
      Trace("display control " + c->Name() + " " + RectText(OnScreen(c, c->BoundsRect())));
      if (auto* list = dynamic_cast<TCustomListBox*>(c)) {
        const TRect inner = OnScreen(c, c->BoundsRect());
        for (int item = list->TopIndex; item < list->Items()->Count(); ++item) {
          // The row's place follows from the scroll position: with inner.top 100, ItemHeight 16
          // and TopIndex 3, item 5 starts at 100 + 2 + 2 * 16 = 134. The first row that would not
          // fit whole above the bottom margin ends the listing.
          const int top = inner.top + 2 + (item - list->TopIndex) * list->ItemHeight;
          if (top + list->ItemHeight > inner.bottom - 2) break;
          Trace("display item " + c->Name() + " " + Quote(list->Items()->Strings(item)) + " " +
                RectText({inner.left + 2, top, inner.right - 2, top + list->ItemHeight}));
        }
      }
    }
    Trace("display waits for the person");
  };
}
}  // namespace

int AskPersonMessageBox(const TMessageBoxRequest& request) {
  TMessageForm form(request, GetActiveWindow());
  TraceWhenShown(&form, "TMessageForm");
  const int answer = form.Answer();
  Trace(std::string("messagebox answer ") + MessageButtonName(answer) + " by the person");
  return answer;
}

bool AskPersonCommonDialog(const TCommonDialogRequest& request, TCommonDialogAnswer& answer) {
  // Other kinds are refused before a form exists, leaving answer untouched.
  if (request.kind != TCommonDialogKind::Open && request.kind != TCommonDialogKind::Save &&
      request.kind != TCommonDialogKind::Folder)
    return false;
  TFileDialogForm form(request);
  TraceWhenShown(&form, "TFileDialogForm");
  form.Answer(answer);
  std::string chosen;
  for (const auto& [name, value] : answer.fields) chosen += "|" + name + "=" + value;
  Trace(std::string("dialog answer ") + (answer.accepted ? "OK" : "Cancel") + chosen + " by the person");
  return true;
}

namespace {
// The file types of a host dialog's request: "FileType1=Spice Model (*.mdl)|*.mdl"
// holds the filter's own "|", which a parameter string cannot escape: the
// items without "=" after a file type belong to it.
std::string HostDialogFilter(const std::string& request) {
  std::vector<std::string> types;
  bool inType = false;
  for (size_t start = 0; start <= request.size();) {
    size_t end = request.find('|', start);
    if (end == std::string::npos) end = request.size();
    const std::string item = request.substr(start, end - start);
    const size_t eq = item.find('=');
    if (eq != std::string::npos) {
      const std::string name = Trim(item.substr(0, eq));
      // Needs at least one character after "FileType". Any other name with "=" ends the current
      // type, so items without "=" are then dropped until the next file type.
      inType = name.size() > 8 && SameText(name.substr(0, 8), "FileType");
      if (inType) types.push_back(item.substr(eq + 1));
    } else if (inType) {
      types.back() += "|" + item;
    }
    start = end + 1;
  }
  // A type whose patterns were lost on the way takes those its description names: "Spice Model (*.mdl)".
  std::string filter;
  for (std::string& type : types) {
    // "Spice Model (*.mdl)" becomes "Spice Model (*.mdl)|*.mdl"; a type that already holds a "|"
    // or has no closed parentheses stays as it is.
    const size_t open = type.rfind('('), close = type.rfind(')');
    if (type.find('|') == std::string::npos && open != std::string::npos && close > open)
      type += "|" + type.substr(open + 1, close - open - 1);
    filter += (filter.empty() ? "" : "|") + type;
  }
  return filter;
}
}  // namespace

bool AskPersonHostDialog(const std::string& text, THostParameters& answer) {
  const THostParameters request(text);
  std::string dialog, mode, path, title;
  request.Find("Dialog", dialog);
  TCommonDialogRequest r;
  r.owner = GetActiveWindow();
  if (SameText(dialog, "FileOpenSave")) {
    request.Find("Mode", mode);
    request.Find("Prompt", r.title);
    // Any mode other than "1" asks for a file to open.
    r.kind = mode == "1" ? TCommonDialogKind::Save : TCommonDialogKind::Open;
    if (r.kind == TCommonDialogKind::Save) r.fields["OverwritePrompt"] = "True";
    r.fields["Filter"] = HostDialogFilter(text);
    if (request.Find("Path", path)) r.fields["FileName"] = path;
  } else if (SameText(dialog, "DDBBrowser")) {
    request.Find("Caption", r.title);
    r.kind = TCommonDialogKind::Open;
    r.fields["Filter"] = "All files (*.*)|*.*";
  } else {
    return false;
  }
  TCommonDialogAnswer a;
  // The return value can be ignored because r.kind is Open or Save here, and both are shown. A
  // cancel still returns true, with Result "False" and no Path set; false means only that the
  // dialog name was not recognised.
  AskPersonCommonDialog(r, a);
  answer.Set("Result", a.accepted ? "True" : "False");
  if (a.accepted) answer.Set("Path", a.fields["FileName"]);
  return true;
}

std::string BeepName(unsigned type) {
  switch (type) {
    case MB_ICONERROR: return "error";
    case MB_ICONQUESTION: return "question";
    case MB_ICONWARNING: return "warning";
    case MB_ICONINFORMATION: return "information";
    default: return "default";
  }
}
