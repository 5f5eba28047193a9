#include "FormWizardDialog.h"

#include <algorithm>
#include <stdexcept>

#include "AddModelToSchLib.h"
#include "AnsiText.h"
#include "ExtCtrls.h"
#include "FormModelBuilder.h"
#include "ImgList.h"
#include "MessageBoxes.h"
#include "ResourceStreams.h"
#include "StdCtrls.h"
#include "WinXPButtons.h"
#include "XPCombo.h"
#include "XPEdits2.h"
#include "XPTabs.h"
#include "XPWizard.h"

namespace {

constexpr int kClientWidth = 696, kClientHeight = 481;
constexpr int kBandWidth = 253, kBandHeight = 74;
constexpr int kPagesTop = 80, kPagesHeight = 360;
constexpr int kMargin = 24, kColumnGap = 12, kRowHeight = 24, kEditHeight = 21;
// The welcome and end pictures stand at the left of their pages.
constexpr int kSidePictureWidth = 164;

const char* const kColumnHeads[] = {"Parameter", "Description", "Units", "Default", "Example", "Your Value"};
const char* const kColumnNames[] = {"Parameter", "Description", "Units", "Default", "Example", "YourValue"};

// A wizard with pages of its own (the diode wizard) has no parameter table.
const TFormWizard& FormWizardDialogTable(const std::string& module) {
  static const TFormWizard kNoParameters{"", "", "", false, {}};
  const TFormWizard* w = FindFormWizard(module);
  return w ? *w : kNoParameters;
}
const TFormWizardTexts& FormWizardDialogTexts(const std::string& module) {
  const TFormWizardTexts* t = FindFormWizardTexts(module);
  if (!t) throw std::invalid_argument("no form wizard texts " + module);
  return *t;
}
const TWizardSymbol& FormWizardDialogSymbol(const std::string& module) {
  const TWizardSymbol* s = FindWizardSymbol(module);
  if (!s) throw std::invalid_argument("no wizard symbol " + module);
  return *s;
}
const TWizardIdentity& FormWizardDialogIdentity(const std::string& module) {
  const TWizardIdentity* i = FindWizardIdentity(module);
  if (!i) throw std::invalid_argument("no wizard " + module);
  return *i;
}

}  // namespace

std::string FirstParameterKeyword(const TFormWizard& wizard) { return wizard.Parameters.front().Keyword; }

TFormWizardDialog::TFormWizardDialog(TComponent* owner, const std::string& module)
    : TModelWizardDialog(owner),
      wizard_(FormWizardDialogTable(module)),
      texts_(FormWizardDialogTexts(module)),
      identity_(FormWizardDialogIdentity(module)),
      symbol_(FormWizardDialogSymbol(module)) {}

void TFormWizardDialog::Build() {
  const bool designed = HasWizardForm(identity_.DialogClass);
  if (designed) {
    CreateWizardDialog(identity_.DialogClass);
    BindForm();
  } else {
    BuildInCode();
  }
  BindWizardEvents();
  XPWizard1->OnPageChanged = [this](TObject* s, int oldPage, int newPage) { WizardPageChanged(s, oldPage, newPage); };
  if (!designed) CreateDialog(0);
}

void TFormWizardDialog::BindForm() {
  BindWizardFrame("FORMWIZARD_BAND");
  for (int i = 0; i < XPPageControl1->PageCount(); ++i) pages_.push_back(XPPageControl1->Pages(i));
  FormControl<TImage>("BitmapPanel_Start")
      ->Picture()
      ->Bitmap()
      ->LoadFromResourceName(HInstance(), "FORMWIZARD_WELCOME");
  FormControl<TImage>("BitmapPanel_End")->Picture()->Bitmap()->LoadFromResourceName(HInstance(), "FORMWIZARD_END");
  rbCreateNewComponent = FormControl<TXPRadioButton>("rbCreateNewComponent");
  rbAddToExistingComponent = FormControl<TXPRadioButton>("rbAddToExistingComponent");
  for (TXPRadioButton* r : {rbCreateNewComponent, rbAddToExistingComponent})
    r->OnClick = [this](TObject* s) { WhatToDoWithSpiceModel(s); };
  SchLibEdit = FormControl<TXPEdit>("SchLibEdit");
  CompNameEdit = FormControl<TXPEdit>("CompNameEdit");
  existingControls_ = {FormControl<TLabel>("Label_ExistingExplanation"), FormControl<TLabel>("Label_SchLib"),
                       FormControl<TLabel>("Label_CompName"), SchLibEdit, CompNameEdit};
  ModelNameEdit = FormControl<TXPEdit>("ModelNameEdit");
  DescriptionEdit = FormControl<TXPEdit>("DescriptionEdit");
  enterEdits_ = {SchLibEdit, CompNameEdit, ModelNameEdit, DescriptionEdit};
  for (size_t i = 0; i < wizard_.Parameters.size(); ++i) {
    const TFormParameter& p = wizard_.Parameters[i];
    TWinControl* field = p.Flag
                             ? static_cast<TWinControl*>(FormControl<TXPComboBox>(std::string(p.Keyword) + "_ComboBox"))
                             : FormControl<TXPEdit>(std::string(p.Keyword) + "_Edit");
    fields_[p.Keyword] = field;
    if (!p.Flag && int(i) < texts_.EnterFields) enterEdits_.push_back(field);
  }
  PreviewModel = FormControl<TMemo>("PreviewModel");
  BindModelPages();
  // The layer draws a label's text as code-page bytes, as the tables hold
  // them; a definition's texts are read as Unicode.
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* label = dynamic_cast<TLabel*>(Components(i))) {
      const std::string text = Utf8ToAnsi(label->Caption());
      if (text != label->Caption()) label->SetCaption(text);
    }
}

void TFormWizardDialog::BuildInCode() {
  SetName(std::string(identity_.DialogClass).substr(1));
  SetBorderStyle(bsDialog);
  SetCaption(identity_.Caption);
  SetClientSize(kClientWidth, kClientHeight);
  Font()->SetName("MS Sans Serif");
  Font()->SetHeight(-11);

  StartWizardFrame(kPagesTop, kClientWidth, kPagesHeight);

  BuildWelcomePage();
  BuildImplementationPage();
  BuildNamePage();
  BuildModelPages();
  BuildPreviewPage(NextPageName());
  BuildEndPage(NextPageName());

  FinishWizardFrame(XPPageControl1, "FORMWIZARD_BAND", kBandWidth, kBandHeight);
}

void TFormWizardDialog::BuildModelPages() {
  const size_t firstPage = size_t(texts_.FirstPageFields);
  BuildParameterPage("P3", texts_.ParameterInstruction, 0, firstPage);
  if (texts_.OptionsInstruction)
    BuildParameterPage("P4", texts_.OptionsInstruction, firstPage, wizard_.Parameters.size());
}

std::string TFormWizardDialog::NextPageName() const { return "P" + std::to_string(pages_.size()); }

TXPTabSheet* TFormWizardDialog::AddPage(const std::string& name, const std::string& caption,
                                        const std::string& instruction) {
  auto* page = new TXPTabSheet(this);
  page->SetName(name);
  page->SetCaption(name);
  page->SetPageControl(XPPageControl1);
  pages_.push_back(page);
  XPWizard1->PageCaptions()->Add(caption);
  XPWizard1->PageInstructions()->Add(instruction);
  return page;
}

void TFormWizardDialog::BuildWelcomePage() {
  TXPTabSheet* page = AddPage("P0", "", "");
  auto* picture = new TImage(this);
  picture->SetName("BitmapPanel_Start");
  picture->SetParent(page);
  picture->SetBounds(0, 0, kSidePictureWidth, kPagesHeight);
  picture->SetAlign(alLeft);
  picture->Stretch = true;
  picture->Picture()->Bitmap()->LoadFromResourceName(HInstance(), "FORMWIZARD_WELCOME");
  const int left = kSidePictureWidth + kMargin, width = kClientWidth - left - kMargin;
  TLabel* title =
      AddLabel(page, "Label_01", std::string(texts_.WelcomeDevice) + " SPICE Model Wizard", left, 24, width);
  title->Font()->SetName("Arial");
  title->Font()->SetHeight(-19);
  title->Font()->SetStyle(fsBold);
  title->SetBounds(left, 24, width, 13);
  AddLabel(page, "Label_02", WelcomeText(texts_), left, title->Top() + title->Height() + 24, width);
}

void TFormWizardDialog::BuildImplementationPage() {
  TXPTabSheet* page = AddPage("P1", kImplementationCaption, kImplementationInstruction);
  const int noteLeft = kMargin + 20, noteWidth = kClientWidth - noteLeft - kMargin;
  auto radio = [&](const std::string& name, const std::string& caption, int top) {
    auto* r = new TXPRadioButton(this);
    r->SetName(name);
    r->SetParent(page);
    r->SetBounds(kMargin, top, kClientWidth - 2 * kMargin, 17);
    r->SetCaption(caption);
    r->SetTabStop(true);
    r->OnClick = [this](TObject* s) { WhatToDoWithSpiceModel(s); };
    return r;
  };
  const std::string device = texts_.ButtonDevice;
  rbCreateNewComponent = radio("rbCreateNewComponent", "Add the " + device + " SPICE model to a new component.", 16);
  TLabel* newNote = AddLabel(page, "Label_NewComponent", kNewComponentNote, noteLeft, 38, noteWidth);
  const int second = newNote->Top() + newNote->Height() + 16;
  rbAddToExistingComponent =
      radio("rbAddToExistingComponent", "Add the " + device + " SPICE model to an existing component.", second);
  TLabel* existingNote =
      AddLabel(page, "Label_ExistingComponent", kExistingComponentNote, noteLeft, second + 22, noteWidth);
  rbCreateNewComponent->SetCheckedValue(true);

  const int explanationTop = existingNote->Top() + existingNote->Height() + 24;
  TLabel* explanation = AddLabel(page, "Label_ExistingExplanation", kExistingComponentExplanation, kMargin,
                                 explanationTop, kClientWidth - 2 * kMargin);
  const int firstRow = explanation->Top() + explanation->Height() + 16;
  TLabel* libLabel = AddLabel(page, "Label_SchLib", "Schematic Library:", kMargin, firstRow + 4);
  TLabel* compLabel = AddLabel(page, "Label_CompName", "Component Name:", kMargin, firstRow + 32);
  // The boxes stand right of the longer of their two labels.
  const int editLeft = std::max(libLabel->Left() + libLabel->Width(), compLabel->Left() + compLabel->Width()) + 8;
  SchLibEdit = AddEdit(page, "SchLibEdit", editLeft, firstRow, 300);
  CompNameEdit = AddEdit(page, "CompNameEdit", editLeft, firstRow + 28, 300);
  SchLibEdit->SetReadOnly(true);
  CompNameEdit->SetReadOnly(true);
  existingControls_ = {explanation, libLabel, compLabel, SchLibEdit, CompNameEdit};
  ShowExistingComponent(false);
  enterEdits_ = {SchLibEdit, CompNameEdit};
}

void TFormWizardDialog::BuildNamePage() {
  const std::string device = texts_.Device;
  TXPTabSheet* page = AddPage("P2", device + " Name and Description", texts_.NameInstruction);
  TLabel* question = AddLabel(page, "Label_NameQuestion", texts_.NameQuestion, kMargin, 16);
  ModelNameEdit = AddEdit(page, "ModelNameEdit", kMargin, question->Top() + question->Height() + 6, 250);
  AddLabel(page, "Label_NameRequired", "(A value is required for this field.)",
           ModelNameEdit->Left() + ModelNameEdit->Width() + 8, ModelNameEdit->Top() + 4);
  TLabel* nameExamples =
      AddLabel(page, "Label_NameExamples", texts_.NameExamples, kMargin, ModelNameEdit->Top() + kEditHeight + 6);
  TLabel* prompt =
      AddLabel(page, "Label_DescriptionPrompt", texts_.DescriptionPrompt, kMargin, nameExamples->Top() + 40);
  DescriptionEdit = AddEdit(page, "DescriptionEdit", kMargin, prompt->Top() + prompt->Height() + 6, 450);
  AddLabel(page, "Label_DescriptionOptional", "(This field is optional.)",
           DescriptionEdit->Left() + DescriptionEdit->Width() + 8, DescriptionEdit->Top() + 4);
  AddLabel(page, "Label_DescriptionExamples", texts_.DescriptionExamples, kMargin,
           DescriptionEdit->Top() + kEditHeight + 6);
  enterEdits_.push_back(ModelNameEdit);
  enterEdits_.push_back(DescriptionEdit);
}

void TFormWizardDialog::BuildParameterPage(const std::string& sheet, const std::string& instruction, size_t first,
                                           size_t end) {
  TXPTabSheet* page = AddPage(sheet, std::string(texts_.Device) + " Characterisitics To Be Modelled", instruction);
  const std::string suffix = "_" + sheet;
  // One label column per text column, each as wide as its widest text.
  std::vector<TLabel*> heads;
  for (int c = 0; c < 6; ++c) {
    TLabel* head = AddLabel(page, std::string("Head_") + kColumnNames[c] + suffix, kColumnHeads[c], 0, 12);
    head->Font()->SetStyle(fsBold);
    head->SetCaption(kColumnHeads[c]);
    heads.push_back(head);
  }
  std::vector<std::vector<TLabel*>> rows;
  std::vector<TWinControl*> fields;
  for (size_t i = first; i < end; ++i) {
    const TFormParameter& p = wizard_.Parameters[i];
    const std::string texts[] = {p.Keyword, p.Description, p.Units, p.Default, p.Example};
    const char* columns[] = {"_Label", "_Description", "_Units", "_Default", "_Example"};
    std::vector<TLabel*> row;
    for (int c = 0; c < 5; ++c) row.push_back(AddLabel(page, p.Keyword + std::string(columns[c]), texts[c], 0, 0));
    rows.push_back(row);
    const std::string keyword = p.Keyword;
    if (p.Flag) {
      auto* list = new TXPComboBox(this);
      list->SetName(keyword + "_ComboBox");
      list->SetParent(page);
      list->SetStyle(csDropDownList);
      list->Items()->Add("not set");
      list->Items()->Add("set");
      list->SetItemIndex(0);
      list->SetTabStop(true);
      fields_[keyword] = list;
    } else {
      TXPEdit* edit = AddEdit(page, keyword + "_Edit", 0, 0, 10);
      fields_[keyword] = edit;
      if (int(i) < texts_.EnterFields) enterEdits_.push_back(edit);
    }
    fields.push_back(fields_[keyword]);
  }
  // Each text column as wide as its widest text; where that leaves the value
  // column too narrow, the descriptions wrap to what is left.
  int widths[6] = {};
  for (int c = 0; c < 6; ++c) {
    widths[c] = heads[size_t(c)]->Width();
    for (auto& row : rows)
      if (c < 5) widths[c] = std::max(widths[c], row[size_t(c)]->Width());
  }
  constexpr int kMinValueWidth = 90, kDescription = 1;
  int fixed = 2 * kMargin + 5 * kColumnGap + std::max(widths[5], kMinValueWidth);
  for (int c = 0; c < 5; ++c)
    if (c != kDescription) fixed += widths[c];
  const bool wrap = fixed + widths[kDescription] > kClientWidth;
  if (wrap) widths[kDescription] = kClientWidth - fixed;
  int left = kMargin;
  int lefts[6] = {};
  for (int c = 0; c < 6; ++c) {
    lefts[c] = left;
    heads[size_t(c)]->SetLeft(left);
    left += widths[c] + kColumnGap;
  }
  const int valueWidth = kClientWidth - kMargin - lefts[5];
  int top = heads[0]->Top() + heads[0]->Height() + 10;
  for (size_t r = 0; r < rows.size(); ++r) {
    int height = kEditHeight;
    for (int c = 0; c < 5; ++c) {
      TLabel* label = rows[r][size_t(c)];
      if (wrap && c == kDescription) {
        label->SetWordWrap(true);
        label->SetBounds(lefts[c], top + 4, widths[c], label->Height());
        label->SetCaption(label->GetText());
      } else {
        label->SetLeft(lefts[c]);
        label->SetTop(top + 4);
      }
      height = std::max(height, label->Height() + 4);
    }
    fields[r]->SetBounds(lefts[5], top, valueWidth, kEditHeight);
    top += std::max(height, kRowHeight - 4) + 4;
  }
}

void TFormWizardDialog::BuildPreviewPage(const std::string& sheet) {
  TXPTabSheet* page = AddPage(sheet, "The " + std::string(texts_.Device) + " Spice Model", kPreviewInstruction);
  AddPreviewMemo(page);
}

void TFormWizardDialog::BuildEndPage(const std::string& sheet) {
  TXPTabSheet* page = AddPage(sheet, "", "");
  auto* picture = new TImage(this);
  picture->SetName("BitmapPanel_End");
  picture->SetParent(page);
  picture->SetBounds(0, 0, kSidePictureWidth, kPagesHeight);
  picture->SetAlign(alLeft);
  picture->Stretch = true;
  picture->Picture()->Bitmap()->LoadFromResourceName(HInstance(), "FORMWIZARD_END");
  const int left = kSidePictureWidth + kMargin, width = kClientWidth - left - kMargin;
  TLabel* title = AddLabel(page, "Label_EndTitle", "End Of Wizard", left, 24, width);
  title->Font()->SetName("Arial");
  title->Font()->SetHeight(-19);
  title->Font()->SetStyle(fsBold);
  title->SetBounds(left, 24, width, 13);
  AddLabel(page, "Label_EndText", kEndText, left, title->Top() + title->Height() + 24, width);
}

TWinControl* TFormWizardDialog::Field(const std::string& keyword) const {
  auto it = fields_.find(keyword);
  return it == fields_.end() ? nullptr : it->second;
}

TFormFields TFormWizardDialog::FieldTexts() const {
  TFormFields fields;
  for (const TFormParameter& p : wizard_.Parameters) {
    TWinControl* field = Field(p.Keyword);
    if (auto* list = dynamic_cast<TXPComboBox*>(field))
      fields[p.Keyword] = list->ItemIndex() >= 0 ? list->Items()->Strings(list->ItemIndex()) : "";
    else if (field) fields[p.Keyword] = Utf8ToAnsi(field->GetText());
  }
  return fields;
}

void TFormWizardDialog::BuildModel() {
  PreviewModel->SetVisible(false);
  const std::vector<std::string> lines =
      BuildFormModel(wizard_, Utf8ToAnsi(ModelNameEdit->GetText()), Utf8ToAnsi(DescriptionEdit->GetText()),
                     FieldTexts(), TModelClock::Now());
  PreviewModel->Lines()->Clear();
  for (const std::string& line : lines) PreviewModel->Lines()->Add(line);
  PreviewModel->SetText(PreviewModel->GetText());
  PreviewModel->SetVisible(true);
}

bool TFormWizardDialog::SallowChecks(int& newPage) {
  const int oldPage = 3;
  auto empty = [this](const char* keyword) { return Field(keyword)->GetText().empty(); };
  int given = 0;
  for (const char* k : {"R", "L", "G", "C"}) given += empty(k) ? 0 : 1;
  if (given < 2) {
    newPage = oldPage;
    ShowInfoBox("At least two of R,L,G,C parameters must be specified.");
    if (empty("R")) Field("R")->SetFocus();
    else if (empty("L")) Field("L")->SetFocus();
    return false;
  }
  if (empty("LEN")) {
    newPage = oldPage;
    ShowInfoBox("Lossy line length must be given.");
    Field("LEN")->SetFocus();
    return false;
  }
  return true;
}

void TFormWizardDialog::PageRules(int oldPage, int& newPage) {
  if (newPage != oldPage + 1) return;
  if (oldPage == 3 && texts_.OptionsInstruction && !SallowChecks(newPage)) return;
  if (oldPage == LastParameterPage()) BuildModel();
}

void TFormWizardDialog::WizardPageChanged(TObject*, int, int newPage) {
  if (newPage == 2 && pages_[2]->Showing()) ModelNameEdit->SetFocus();
  if (newPage == 3 && pages_[3]->Showing()) Field(FirstParameterKeyword(wizard_))->SetFocus();
}

void TFormWizardDialog::ShowExistingComponent(bool show) {
  for (TControl* c : existingControls_) {
    c->SetVisible(show);
    c->SetEnabled(show);
  }
}

void TFormWizardDialog::WhatToDoWithSpiceModel(TObject*) {
  TCurrentSchDocument document;
  if (!CurrentSchDocument(document) || !document.IsLibrary) return;
  if (rbAddToExistingComponent->Checked()) {
    ShowExistingComponent(true);
    SchLibEdit->SetText(ExtractFileName(document.FileName));
    CompNameEdit->SetText(document.ComponentName);
  } else if (rbCreateNewComponent->Checked()) {
    ShowExistingComponent(false);
  }
}

bool TFormWizardDialog::EnterMovesFrom(TWinControl* control) const {
  return std::find(enterEdits_.begin(), enterEdits_.end(), control) != enterEdits_.end();
}

void TFormWizardDialog::Dispatch(TMessage& m) {
  const TShiftState shift = TShiftState(m.LParam);
  if (m.Msg == CM_DIALOGKEY && m.WParam == WPARAM(VK_RETURN) && !(shift & (ssAlt | ssCtrl))) {
    if (TWinControl* at = ActiveControl(); at && EnterMovesFrom(at)) SelectNext(at, true, true);
    m.Result = 1;
    return;
  }
  TModelWizardDialog::Dispatch(m);
}

bool TFormWizardDialog::CreateComponentWithModel(const std::string& name, const std::string& description,
                                                 const std::string& path) {
  return ::CreateComponentWithModel(symbol_, std::string("Custom ") + identity_.Description, name, description, path);
}

bool TFormWizardDialog::AddModelToCurrentComponent(const std::string& name, const std::string& description,
                                                   const std::string& path) {
  return ::AddModelToCurrentComponent(symbol_, name, description, path);
}
