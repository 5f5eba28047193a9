/*
 * Turns dialog calls into requests made of named text fields, and the answers back into results
 * and properties. Message dialogs meet in MessageDlgWithCaption, which shows the box directly or
 * lets an installed hook take over. The open, save, colour and font dialogs fill a request, pass
 * it through TCommonDialog::Run and write their properties back after an accepted answer, so
 * cancelling leaves them as they were. SelectDirectory calls the provider itself, so the
 * common-dialog hook, OnShow and OnClose take no part in it.
 */
#include "Dialogs.h"
#include "Forms.h"
#include "WinInput.h"
#include "WinMetrics.h"
#include "WinUser.h"
#include "WinWindows.h"

namespace {
TMessageDialogHook& MessageDialogHook() {
  static TMessageDialogHook h;
  return h;
}
TCommonDialogHook& CommonDialogHook() {
  static TCommonDialogHook h;
  return h;
}
}  // namespace
void SetMessageDialogHook(TMessageDialogHook hook) { MessageDialogHook() = std::move(hook); }
void SetCommonDialogHook(TCommonDialogHook hook) { CommonDialogHook() = std::move(hook); }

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
  // Indexed by TMsgDlgType, so the order must follow that enum: mtWarning is 0, and mtCustom, 4,
  // gives None.
  static const TMessageBoxKind kinds[] = {TMessageBoxKind::Warning, TMessageBoxKind::Error,
                                          TMessageBoxKind::Information, TMessageBoxKind::Confirmation,
                                          TMessageBoxKind::None};
  TMessageBoxRequest r;
  r.caption = caption;
  r.text = message;
  r.kind = kinds[int(type)];
  r.buttons = buttons ? buttons : unsigned(mbOK);
  // The callback refers to the local request, so a hook must not keep it after returning. Whatever
  // the hook returns is the dialog's result, whether or not it called the callback.
  if (MessageDialogHook()) return MessageDialogHook()(r, [&r] { return ShowMessageBox(r); });
  return ShowMessageBox(r);
}

int MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons, int) {
  return MessageDlgWithCaption(DefaultDialogCaption(type), message, type, buttons);
}

void ShowMessage(const std::string& message) {
  std::string title = Application().Title;
  if (title.empty()) title = ExtractFileName(ChangeFileExt(Application().ExeName(), ""));
  MessageDlgWithCaption(title, message, TMsgDlgType::mtCustom, mbOK);
}

uintptr_t CommonDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return 0;
  RECT r{};
  GetWindowRect(dialog, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  // A dialog 400 pixels wide on a 1920-pixel screen starts at 760.
  SetWindowPos(dialog, 0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0,
               0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return 1;
}

bool TCommonDialog::TaskModalDialog(TCommonDialogRequest& request, TCommonDialogAnswer& answer, std::string& error) {
  return RunCommonDialog(request, answer, &error);
}

// The title, owner and procedure are filled in before the hook runs, so its changes to the request
// last. OnClose fires before the throw, so an unanswered dialog still gets its closing event.
// False means the dialog was answered but cancelled.
bool TCommonDialog::Run(TCommonDialogRequest& request, TCommonDialogAnswer& answer) {
  request.title = Title;
  request.owner = GetActiveWindow();
  request.hook = CommonDialogProc;
  if (OnShow) OnShow(this);
  std::string error;
  auto run = [&] { return TaskModalDialog(request, answer, error); };
  bool answered = CommonDialogHook() ? CommonDialogHook()(this, request, run) : run();
  if (OnClose) OnClose(this);
  if (!answered) throw EInvalidOperation(error);
  return answer.accepted;
}

namespace {
// The fallback stands in for a missing field; a field that is present but empty comes back empty.
std::string Field(const TCommonDialogAnswer& a, const char* name, const std::string& fallback = "") {
  auto it = a.fields.find(name);
  return it == a.fields.end() ? fallback : it->second;
}
}  // namespace

bool TOpenDialog::Accept(const std::string& file) {
  if (!(Options & ofFileMustExist) || FileExists(file)) return true;
  MessageDlgWithCaption(Title.empty() ? "Open" : Title,
                        file + "\nFile not found.\nPlease verify the correct file name was given.",
                        TMsgDlgType::mtWarning, mbOK);
  return false;
}
// Replaces the open dialog's check, so ofFileMustExist plays no part in saving. Any reply but Yes
// refuses the file.
bool TSaveDialog::Accept(const std::string& file) {
  if (!(Options & ofOverwritePrompt) || !FileExists(file)) return true;
  return MessageDlgWithCaption(Title.empty() ? "Save As" : Title, file + " already exists.\nDo you want to replace it?",
                               TMsgDlgType::mtWarning, mbYes | mbNo) == mrYes;
}
bool TOpenDialog::Execute() {
  TCommonDialogRequest r;
  r.kind = Kind();
  r.fields = {{"FileName", FileName},     {"InitialDir", InitialDir},
              {"Filter", Filter},         {"FilterIndex", IntToStr(FilterIndex)},
              {"DefaultExt", DefaultExt}, {"MultiSelect", Options & ofAllowMultiSelect ? "True" : "False"}};
  TCommonDialogAnswer a;
  if (!Run(r, a)) return false;
  // Several files come separated by ';'; a file without an extension takes DefaultExt.
  TStringList chosen;
  std::string list = Field(a, "Files", Field(a, "FileName"));
  // With several files allowed and DefaultExt txt, "a.log; b" gives a.log and b.txt. At the last
  // piece end is the list's size, so start passes it and the loop stops. Without
  // ofAllowMultiSelect the first piece alone counts.
  for (size_t start = 0; start <= list.size();) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string f = Trim(list.substr(start, end - start));
    if (!f.empty()) {
      // Done before Accept, so the check and its prompt concern the completed name.
      if (!DefaultExt.empty() && ExtractFileExt(f).empty()) f += "." + DefaultExt;
      // One refused file drops the whole choice; the properties are still untouched here.
      if (!Accept(f)) return false;
      chosen.Add(f);
    }
    if (!(Options & ofAllowMultiSelect)) break;
    start = end + 1;
  }
  if (!chosen.Count()) return false;
  files_.SetText(chosen.Text());
  FileName = chosen.Strings(0);
  FilterIndex = StrToIntDef(Field(a, "FilterIndex"), FilterIndex);
  return true;
}

bool TColorDialog::Execute() {
  TCommonDialogRequest r;
  r.kind = TCommonDialogKind::Color;
  r.fields = {{"Color", IntToStr(Color)}};
  TCommonDialogAnswer a;
  if (!Run(r, a)) return false;
  Color = StrToIntDef(Field(a, "Color"), Color);  // decimal or $-hex, 0x00BBGGRR
  return true;
}

bool TFontDialog::Execute() {
  TCommonDialogRequest r;
  r.kind = TCommonDialogKind::Font;
  // Serves both ways: style bits to names for the request, names to bits for the answer. Bold with
  // underline is sent as "Bold,Underline".
  static const struct {
    TFontStyle bit;
    const char* name;
  } styles[] = {{fsBold, "Bold"}, {fsItalic, "Italic"}, {fsUnderline, "Underline"}, {fsStrikeOut, "StrikeOut"}};
  std::string style;
  for (auto& s : styles)
    if (font_.Style() & s.bit) style += std::string(style.empty() ? "" : ",") + s.name;
  r.fields = {{"FontName", font_.Name()},
              {"FontSize", IntToStr(font_.Size())},
              {"FontStyle", style},
              {"FontColor", IntToStr(font_.Color())}};
  TCommonDialogAnswer a;
  if (!Run(r, a)) return false;
  font_.SetName(Field(a, "FontName", font_.Name()));
  font_.SetSize(StrToIntDef(Field(a, "FontSize"), font_.Size()));
  font_.SetColor(StrToIntDef(Field(a, "FontColor"), font_.Color()));
  // No FontStyle field keeps the present style, while an empty one clears it.
  if (a.fields.count("FontStyle")) {
    TFontStyles chosen = 0;
    TStringList names;
    std::string text = Field(a, "FontStyle");
    // SetText splits at line breaks, so commas become breaks. The names are then trimmed and
    // matched regardless of case; unknown ones are ignored.
    for (char& c : text)
      if (c == ',') c = '\n';
    names.SetText(text);
    for (int i = 0; i < names.Count(); ++i)
      for (auto& s : styles)
        if (SameText(Trim(names.Strings(i)), s.name)) chosen |= s.bit;
    font_.SetStyle(chosen);
  }
  return true;
}

bool SelectDirectory(const std::string& caption, const std::string& root, std::string& directory) {
  return SelectDirectory(caption, root, directory, sdNewUI | sdNewFolder);
}

bool SelectDirectory(const std::string& caption, const std::string& root, std::string& directory,
                     TSelectDirExtOpts options, TWinControl* owner) {
  // Entry i names bit i of TSelectDirExtOpt, so both must keep the same order. The short
  // overload's sdNewUI | sdNewFolder is 9, bits 0 and 3, and gives "NewFolder,NewUI".
  static const char* const names[] = {"NewFolder", "ShowEdit", "ShowShares", "NewUI", "ShowFiles", "ValidateDir"};
  std::string optionNames;
  for (unsigned i = 0; i < 6; ++i)
    if (options & (1u << i)) optionNames += std::string(optionNames.empty() ? "" : ",") + names[i];
  TCommonDialogRequest r;
  r.kind = TCommonDialogKind::Folder;
  r.title = caption;
  r.fields = {{"Root", root}, {"Directory", directory}, {"Options", optionNames}};
  if (owner) r.fields["Owner"] = owner->Name();
  TCommonDialogAnswer a;
  std::string error;
  if (!RunCommonDialog(r, a, &error)) throw EInvalidOperation(error);
  if (!a.accepted) return false;
  directory = Field(a, "Directory", directory);
  return true;
}
