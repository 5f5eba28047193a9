// The published properties of the library's controls, as form streams set them.
#include <utility>
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "FormStreams.h"
#include "Forms.h"
#include "Frames.h"
#include "Graphics.h"
#include "ImgList.h"
#include "LinkLabel.h"
#include "Menus.h"
#include "PublishedFields.h"
#include "StdCtrls.h"
#include "TextEditors.h"

namespace {
// The test that opens a property table. It holds for descendants of T as well, so one object can
// satisfy several tables, and a null pointer satisfies none.
template <class T>
bool Is(TPersistent* p) {
  return dynamic_cast<T*>(p) != nullptr;
}
// The cast the table rows use to reach their object. It gives null when the object is not a T, and
// the rows use the result without a check, so a row may only be called on an object that passed
// its table's Is test.
template <class T>
T* As(TPersistent* p) {
  return static_cast<T*>(dynamic_cast<T*>(p));
}

// An event property: the reader binds the named method of the root to the member.
template <class M>
struct TMemberOf;
// Splits a pointer to member into the class that declares the member and the member's type. For
// &TControl::OnClick, Class is TControl and Type is the type of OnClick. If a member is named
// through a descendant but declared in a base, Class is the base, which the cast in Event reaches
// just as well.
template <class C, class T>
struct TMemberOf<T C::*> {
  using Class = C;
  using Type = T;
};
// Builds the row for an event from the member pointer alone, so the handler type asked of the
// reader cannot differ from the member's type. The name is given separately and nothing ties the
// two together: a misspelt name compiles.
template <auto Member>
TPublishedProperty Event(const char* name) {
  using M = TMemberOf<decltype(Member)>;
  // Member is a template argument, not a captured value, so the lambda carries no state. The row
  // has only a reading function, and events therefore have no text form in these tables.
  return {name,
          [](TPersistent* p, TReader& r) { As<typename M::Class>(p)->*Member = r.ReadMethod<typename M::Type>(); }};
}

// One row of the tables that pair a spelling in the form stream with a value. Enumerations, bit
// flags and plain integers share it, which is why the value is an int that callers cast back to
// their own type.
struct TIdent {
  const char* name;
  int value;
};
// Reads one identifier and looks it up. The array is taken by reference so that N follows its
// length, and a table can grow without a count to update. The comparison is exact, letter case
// included: "alTop" is found in kAligns, "altop" is not.
template <size_t N>
int IdentValue(TReader& r, const TIdent (&idents)[N]) {
  std::string ident = r.ReadIdent();
  for (const TIdent& i : idents)
    if (ident == i.name) return i.value;
  // An unknown name stops the read rather than leaving a default in place. The identifier is
  // already consumed by then, so a caller that catches this cannot read it again.
  throw EReadError("Invalid property value");
}
// Reads a set such as [akLeft, akTop] and joins its members with OR, so the values in the table
// must be separate bits: members worth 1 and 4 give 5. An empty set gives 0, and a member named
// twice changes nothing.
template <size_t N>
unsigned SetValue(TReader& r, const TIdent (&idents)[N]) {
  unsigned bits = 0;
  for (const std::string& m : r.ReadSet()) {
    bool known = false;
    // The loop has no early exit, so two rows with one name would both add their bits. The comma
    // keeps both assignments under the if.
    for (const TIdent& i : idents)
      if (m == i.name) bits |= unsigned(i.value), known = true;
    // A single unknown member rejects the whole set; the bits gathered so far are thrown away and
    // the property is not touched, since the caller's setter never runs.
    if (!known) throw EReadError("Invalid property value");
  }
  return bits;
}

// Takes a colour either as a name or as a number. Property rows for colours use this instead of
// IdentValue because the names are known to IdentToColor and not to a table here.
TColor ReadColor(TReader& r) {
  // NextValue only tells the kind of the value that follows; the value itself is still there for
  // ReadInteger or ReadIdent to take.
  if (r.NextValue() != vaIdent) return TColor(r.ReadInteger());
  TColor c;
  // c has no value until IdentToColor succeeds, so the failure has to leave before the return.
  if (!IdentToColor(r.ReadIdent(), c)) throw EReadError("Invalid property value");
  return c;
}
// Fills a string list from a streamed list of strings, in stream order, up to the end mark. An
// empty list is valid and leaves no lines.
void ReadLines(TStringList* lines, TReader& r) {
  // The streamed lines replace what the list held; without this, lines a control already had would
  // stay in front of them.
  lines->Clear();
  r.ReadListBegin();
  while (!r.EndOfList()) lines->Add(r.ReadString());
  // Takes the end mark that EndOfList only looked at. Left unread, it would be met where the next
  // property is expected.
  r.ReadListEnd();
}

// This table serves both directions: IdentValue reads Align with it and IdentText writes Align
// with it. A new alignment needs a row here, or reading its name throws and its text comes out as
// a number.
const TIdent kAligns[] = {{"alNone", alNone},   {"alTop", alTop},       {"alBottom", alBottom}, {"alLeft", alLeft},
                          {"alRight", alRight}, {"alClient", alClient}, {"alCustom", alCustom}};
// Used for a memo's ScrollBars, both when it is read and when it is shown as text.
const TIdent kScrollStyles[] = {
    {"ssNone", ssNone}, {"ssHorizontal", ssHorizontal}, {"ssVertical", ssVertical}, {"ssBoth", ssBoth}};
const TIdent kImeModes[] = {{"imDisable", imDisable},   {"imClose", imClose},       {"imOpen", imOpen},
                            {"imDontCare", imDontCare}, {"imSAlpha", imSAlpha},     {"imAlpha", imAlpha},
                            {"imHira", imHira},         {"imSKata", imSKata},       {"imKata", imKata},
                            {"imChinese", imChinese},   {"imSHanguel", imSHanguel}, {"imHanguel", imHanguel}};
// State and Checked of a check box are separate rows; only State can name the grayed state, so it
// goes through this table while Checked is read as a plain boolean.
const TIdent kCheckBoxStates[] = {{"cbUnchecked", cbUnchecked}, {"cbChecked", cbChecked}, {"cbGrayed", cbGrayed}};
const TIdent kComboBoxStyles[] = {{"csDropDown", csDropDown},
                                  {"csSimple", csSimple},
                                  {"csDropDownList", csDropDownList},
                                  {"csOwnerDrawFixed", csOwnerDrawFixed},
                                  {"csOwnerDrawVariable", csOwnerDrawVariable}};
// Read through SetValue, so these values are combined as bits and not taken one at a time as in
// the alignment tables.
const TIdent kAnchors[] = {{"akLeft", akLeft}, {"akTop", akTop}, {"akRight", akRight}, {"akBottom", akBottom}};
const TIdent kAlignments[] = {
    {"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}, {"taCenter", taCenter}};
// Covers the border styles a form can be given. The panel's own BorderStyle is not read through
// it, as TCustomPanel has no such row.
const TIdent kBorderStyles[] = {
    {"bsNone", bsNone},     {"bsSingle", bsSingle},         {"bsSizeable", bsSizeable},
    {"bsDialog", bsDialog}, {"bsToolWindow", bsToolWindow}, {"bsSizeToolWin", bsSizeToolWin}};
// One table for both BevelInner and BevelOuter of a panel. It is used for reading only, so these
// two have no text form.
const TIdent kBevelCuts[] = {
    {"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}, {"bvSpace", bvSpace}};
// Used only for reading a form's Position, which likewise has no row that gives its text.
const TIdent kPositions[] = {{"poDesigned", poDesigned},
                             {"poDefault", poDefault},
                             {"poDefaultPosOnly", poDefaultPosOnly},
                             {"poDefaultSizeOnly", poDefaultSizeOnly},
                             {"poScreenCenter", poScreenCenter},
                             {"poDesktopCenter", poDesktopCenter},
                             {"poMainFormCenter", poMainFormCenter},
                             {"poOwnerFormCenter", poOwnerFormCenter}};
const TIdent kDragModes[] = {{"dmManual", dmManual}, {"dmAutomatic", dmAutomatic}};
const TIdent kDragKinds[] = {{"dkDrag", dkDrag}, {"dkDock", dkDock}};
// The rows for Cursor and DragCursor also accept a number, so a cursor with no name here can still
// be streamed; IdentText then gives that number as its text.
const TIdent kCursors[] = {{"crDefault", crDefault}, {"crArrow", crArrow},         {"crCross", crCross},
                           {"crIBeam", crIBeam},     {"crDrag", crDrag},           {"crNoDrop", crNoDrop},
                           {"crNo", crNo},           {"crHandPoint", crHandPoint}, {"crSizeAll", crSizeAll}};
// Flags for SetValue: [fsBold, fsItalic] sets both bits, and an empty set clears the style.
const TIdent kFontStyles[] = {
    {"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}};
// Shared by buttons and forms. A button's ModalResult may also be streamed as a number, for
// results that have no name here; a form's is only given as text.
const TIdent kModalResults[] = {{"mrNone", mrNone},   {"mrOk", mrOk},       {"mrCancel", mrCancel},
                                {"mrAbort", mrAbort}, {"mrRetry", mrRetry}, {"mrIgnore", mrIgnore},
                                {"mrYes", mrYes},     {"mrNo", mrNo}};
// The way back from IdentValue, but it never fails: a value without a row becomes its decimal
// text. If no row held 100, the result would be "100". Where two rows share a value, the first one
// gives the name.
template <size_t N>
std::string IdentText(int value, const TIdent (&idents)[N]) {
  for (const TIdent& i : idents)
    if (i.value == value) return i.name;
  return IntToStr(value);
}
// The spelling matters beyond display: the default texts written in the tables, such as "False"
// for AlignWithMargins, use the same words, so a change here has to be made there too.
std::string BoolText(bool v) { return v ? "True" : "False"; }
// A reference that is not set, for instance a form without an active control, gives an empty text
// instead of a null access.
std::string NameOf(const TComponent* c) { return c ? c->Name() : std::string(); }

// A graphic's stored form, from a form's binary value.
template <class T>
void ReadStoredData(TPersistent* p, TReader& r) {
  // Takes the whole binary value out of the form stream first. ReadData then works on a stream of
  // its own and cannot run on into the properties that follow, whatever length the stored data
  // claims.
  const std::vector<uint8_t> data = r.ReadBinary();
  TMemoryStream s;
  s.WriteBuffer(data.data(), int64_t(data.size()));
  // Writing leaves the position at the end; without going back to 0, ReadData would find nothing
  // to read.
  s.SetPosition(0);
  // The memory stream is local and ends with this function, so the object must have taken what it
  // needs by the time ReadData returns.
  As<T>(p)->ReadData(s);
}

// Read for HelpType and written back as its text, where "htContext" is also the default in the
// control's table. Loading a HelpKeyword can set the type too, without passing through here.
const TIdent kHelpTypes[] = {{"htKeyword", htKeyword}, {"htContext", htContext}};

// Used only to check a charset given by name: one that is not listed makes the read fail. The
// value found is not applied to the font, and neither is a charset given as a number; the row just
// moves the reader past it.
const TIdent kCharsets[] = {
    {"ANSI_CHARSET", 0}, {"DEFAULT_CHARSET", 1}, {"SYMBOL_CHARSET", 2}, {"SHIFTJIS_CHARSET", 128}};
}  // namespace

// Builds the tables for the basic controls and the objects they hold. A table is a class test, the
// rows that read properties from a stream and, where present, the rows that give properties as
// text. A name may be in one group and not the other: SelText can only be shown, while a memo's
// WantReturns can only be loaded.
std::vector<TPropertyTable> StandardPropertyTables() {
  using R = TReader&;
  using P = TPersistent*;
  // Rows with nullptr for the reading function, such as Font, Items or Constraints, hand out a
  // nested object instead, whose own table handles what is inside it. Properties are placed with
  // the class that declares them, so a descendant's table adds to those of its bases. A third
  // entry in a text row is the default as text and must be spelt as the row's own function would
  // give it.
  return {
      {Is<TFont>,
       {{"Name", [](P p, R r) { As<TFont>(p)->SetName(r.ReadString()); }},
        {"Height", [](P p, R r) { As<TFont>(p)->SetHeight(r.ReadInteger()); }},
        {"Size", [](P p, R r) { As<TFont>(p)->SetSize(r.ReadInteger()); }},
        {"Color", [](P p, R r) { As<TFont>(p)->SetColor(ReadColor(r)); }},
        {"Style", [](P p, R r) { As<TFont>(p)->SetStyle(TFontStyles(SetValue(r, kFontStyles))); }},
        {"Charset", [](P, R r) { r.NextValue() == vaIdent ? void(IdentValue(r, kCharsets)) : void(r.ReadInteger()); }}},
       {{"Name", [](P p) { return As<TFont>(p)->Name(); }},
        {"Height", [](P p) { return IntToStr(As<TFont>(p)->Height()); }},
        {"Size", [](P p) { return IntToStr(As<TFont>(p)->Size()); }}}},
      {Is<TStringList>,
       {{"Strings", [](P p, R r) { ReadLines(As<TStringList>(p), r); }}},
       {{"Count", [](P p) { return IntToStr(As<TStringList>(p)->Count()); }}}},
      {Is<TControl>,
       {{"Left", [](P p, R r) { As<TControl>(p)->SetLeft(r.ReadInteger()); }},
        {"Top", [](P p, R r) { As<TControl>(p)->SetTop(r.ReadInteger()); }},
        {"Width", [](P p, R r) { As<TControl>(p)->SetWidth(r.ReadInteger()); }},
        {"Height", [](P p, R r) { As<TControl>(p)->SetHeight(r.ReadInteger()); }},
        {"ClientWidth", [](P p, R r) { As<TControl>(p)->SetClientWidth(r.ReadInteger()); }},
        {"ClientHeight", [](P p, R r) { As<TControl>(p)->SetClientHeight(r.ReadInteger()); }},
        {"Caption", [](P p, R r) { As<TControl>(p)->SetCaption(r.ReadString()); }},
        {"Text", [](P p, R r) { As<TControl>(p)->SetText(r.ReadString()); }},
        {"Hint", [](P p, R r) { As<TControl>(p)->SetHint(r.ReadString()); }},
        {"ShowHint", [](P p, R r) { As<TControl>(p)->SetShowHint(r.ReadBoolean()); }},
        {"ParentShowHint", [](P p, R r) { As<TControl>(p)->SetParentShowHint(r.ReadBoolean()); }},
        {"Visible", [](P p, R r) { As<TControl>(p)->SetVisible(r.ReadBoolean()); }},
        {"Enabled", [](P p, R r) { As<TControl>(p)->SetEnabled(r.ReadBoolean()); }},
        {"Align", [](P p, R r) { As<TControl>(p)->SetAlign(TAlign(IdentValue(r, kAligns))); }},
        {"Anchors", [](P p, R r) { As<TControl>(p)->SetAnchors(TAnchors(SetValue(r, kAnchors))); }},
        {"Color", [](P p, R r) { As<TControl>(p)->SetColor(ReadColor(r)); }},
        {"ParentColor", [](P p, R r) { As<TControl>(p)->SetParentColor(r.ReadBoolean()); }},
        {"ParentFont", [](P p, R r) { As<TControl>(p)->SetParentFont(r.ReadBoolean()); }},
        {"Font", nullptr, [](P p) -> P { return As<TControl>(p)->Font(); }},
        {"Tag", [](P p, R r) { As<TControl>(p)->Tag = r.ReadInteger(); }},
        {"DragMode", [](P p, R r) { As<TControl>(p)->DragMode = TDragMode(IdentValue(r, kDragModes)); }},
        {"DragKind", [](P p, R r) { As<TControl>(p)->DragKind = TDragKind(IdentValue(r, kDragKinds)); }},
        {"DragCursor",
         [](P p, R r) {
           // The kind of the next value picks the branch: a name goes through kCursors and throws
           // if it is unknown there, anything else is read as an integer and taken unchecked.
           As<TControl>(p)->DragCursor = r.NextValue() == vaIdent ? IdentValue(r, kCursors) : r.ReadInteger();
         }},
        {"DockSite", [](P p, R r) { As<TControl>(p)->DockSite = r.ReadBoolean(); }},
        {"Cursor",
         [](P p, R r) {
           // Same rule as for DragCursor, so both properties accept the same names and numbers.
           As<TControl>(p)->Cursor = r.NextValue() == vaIdent ? IdentValue(r, kCursors) : r.ReadInteger();
         }},
        {"HelpContext", [](P p, R r) { As<TControl>(p)->HelpContext = r.ReadInteger(); }},
        // A keyword makes the help go by keyword, as the designer stores it.
        {"HelpKeyword",
         [](P p, R r) {
           // Held once because the row both stores the keyword and, depending on it, changes a
           // second property.
           TControl* c = As<TControl>(p);
           c->HelpKeyword = r.ReadString();
           // An empty keyword leaves the type alone, so a control that goes by context number
           // keeps doing so. The row for HelpType assigns outright, so a HelpType that comes later
           // in the stream overrides this one.
           if (!c->HelpKeyword.empty()) c->HelpType = htKeyword;
         }},
        {"HelpType", [](P p, R r) { As<TControl>(p)->HelpType = THelpType(IdentValue(r, kHelpTypes)); }},
        {"Constraints", nullptr, [](P p) -> P { return &As<TControl>(p)->Constraints; }},
        {"Margins", nullptr, [](P p) -> P { return &As<TControl>(p)->Margins; }},
        {"AlignWithMargins", [](P p, R r) { As<TControl>(p)->SetAlignWithMargins(r.ReadBoolean()); }},
        Event<&TControl::OnStartDrag>("OnStartDrag"),
        Event<&TControl::OnDragOver>("OnDragOver"),
        Event<&TControl::OnDragDrop>("OnDragDrop"),
        Event<&TControl::OnEndDrag>("OnEndDrag"),
        Event<&TControl::OnStartDock>("OnStartDock"),
        Event<&TControl::OnEndDock>("OnEndDock"),
        Event<&TControl::OnClick>("OnClick"),
        Event<&TControl::OnDblClick>("OnDblClick"),
        Event<&TControl::OnResize>("OnResize"),
        Event<&TControl::OnMouseEnter>("OnMouseEnter"),
        Event<&TControl::OnMouseLeave>("OnMouseLeave"),
        Event<&TControl::OnMouseDown>("OnMouseDown"),
        Event<&TControl::OnMouseUp>("OnMouseUp"),
        Event<&TControl::OnMouseMove>("OnMouseMove"),
        Event<&TControl::OnContextPopup>("OnContextPopup")},
       {{"Left", [](P p) { return IntToStr(As<TControl>(p)->Left()); }},
        {"Top", [](P p) { return IntToStr(As<TControl>(p)->Top()); }},
        {"Width", [](P p) { return IntToStr(As<TControl>(p)->Width()); }},
        {"Height", [](P p) { return IntToStr(As<TControl>(p)->Height()); }},
        {"ClientWidth", [](P p) { return IntToStr(As<TControl>(p)->ClientWidth()); }},
        {"ClientHeight", [](P p) { return IntToStr(As<TControl>(p)->ClientHeight()); }},
        {"Caption", [](P p) { return As<TControl>(p)->Caption(); }},
        {"Text", [](P p) { return As<TControl>(p)->Text(); }},
        {"Hint", [](P p) { return As<TControl>(p)->Hint(); }},
        {"Visible", [](P p) { return BoolText(As<TControl>(p)->Visible()); }},
        {"Enabled", [](P p) { return BoolText(As<TControl>(p)->Enabled()); }},
        {"Color", [](P p) { return ColorToString(As<TControl>(p)->Color()); }},
        {"ParentColor", [](P p) { return BoolText(As<TControl>(p)->ParentColor()); }},
        {"Align", [](P p) { return IdentText(As<TControl>(p)->Align(), kAligns); }},
        {"Tag", [](P p) { return IntToStr(As<TControl>(p)->Tag); }},
        {"DragMode", [](P p) { return IdentText(As<TControl>(p)->DragMode, kDragModes); }},
        {"DragKind", [](P p) { return IdentText(As<TControl>(p)->DragKind, kDragKinds); }},
        {"DragCursor", [](P p) { return IdentText(As<TControl>(p)->DragCursor, kCursors); }},
        {"DockSite", [](P p) { return BoolText(As<TControl>(p)->DockSite); }},
        {"Cursor", [](P p) { return IdentText(As<TControl>(p)->Cursor, kCursors); }},
        {"HelpContext", [](P p) { return IntToStr(As<TControl>(p)->HelpContext); }, "0"},
        {"HelpKeyword", [](P p) { return As<TControl>(p)->HelpKeyword; }, ""},
        {"HelpType", [](P p) { return IdentText(As<TControl>(p)->HelpType, kHelpTypes); }, "htContext"},
        {"AlignWithMargins", [](P p) { return BoolText(As<TControl>(p)->AlignWithMargins()); }, "False"}}},
      PublishedFieldTable(
          Is<TSizeConstraints>,
          {IntField<&TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth>("MinWidth").Default("0"),
           IntField<&TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight>("MinHeight").Default("0"),
           IntField<&TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth>("MaxWidth").Default("0"),
           IntField<&TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight>("MaxHeight").Default("0")}),
      PublishedFieldTable(Is<TMargins>, {IntField<&TMargins::Left, &TMargins::SetLeft>("Left").Default("3"),
                                         IntField<&TMargins::Top, &TMargins::SetTop>("Top").Default("3"),
                                         IntField<&TMargins::Right, &TMargins::SetRight>("Right").Default("3"),
                                         IntField<&TMargins::Bottom, &TMargins::SetBottom>("Bottom").Default("3")}),
      // A container's padding is none unless set.
      PublishedFieldTable(Is<TPadding>, {IntField<&TMargins::Left, &TMargins::SetLeft>("Left").Default("0"),
                                         IntField<&TMargins::Top, &TMargins::SetTop>("Top").Default("0"),
                                         IntField<&TMargins::Right, &TMargins::SetRight>("Right").Default("0"),
                                         IntField<&TMargins::Bottom, &TMargins::SetBottom>("Bottom").Default("0")}),
      {Is<TWinControl>,
       {{"TabOrder", [](P p, R r) { As<TWinControl>(p)->SetTabOrder(r.ReadInteger()); }},
        {"TabStop", [](P p, R r) { As<TWinControl>(p)->SetTabStop(r.ReadBoolean()); }},
        {"Ctl3D", [](P p, R r) { As<TWinControl>(p)->SetCtl3D(r.ReadBoolean()); }},
        {"ParentCtl3D", [](P p, R r) { As<TWinControl>(p)->SetParentCtl3D(r.ReadBoolean()); }},
        {"ImeMode", [](P p, R r) { As<TWinControl>(p)->ImeMode = TImeMode(IdentValue(r, kImeModes)); }},
        {"ImeName", [](P p, R r) { As<TWinControl>(p)->ImeName = r.ReadString(); }},
        {"Padding", nullptr, [](P p) -> P { return &As<TWinControl>(p)->Padding; }},
        Event<&TWinControl::OnEnter>("OnEnter"),
        Event<&TWinControl::OnExit>("OnExit"),
        Event<&TWinControl::OnKeyDown>("OnKeyDown"),
        Event<&TWinControl::OnKeyUp>("OnKeyUp"),
        Event<&TWinControl::OnKeyPress>("OnKeyPress")},
       {{"TabOrder", [](P p) { return IntToStr(As<TWinControl>(p)->TabOrder()); }},
        {"TabStop", [](P p) { return BoolText(As<TWinControl>(p)->TabStop()); }},
        {"Ctl3D", [](P p) { return BoolText(As<TWinControl>(p)->Ctl3D()); }},
        {"ParentCtl3D", [](P p) { return BoolText(As<TWinControl>(p)->ParentCtl3D()); }},
        {"ImeMode", [](P p) { return IdentText(As<TWinControl>(p)->ImeMode, kImeModes); }},
        {"ImeName", [](P p) { return As<TWinControl>(p)->ImeName; }}}},
      {Is<TCustomLabel>,
       {{"AutoSize", [](P p, R r) { As<TCustomLabel>(p)->SetAutoSize(r.ReadBoolean()); }},
        {"Alignment", [](P p, R r) { As<TCustomLabel>(p)->SetAlignment(TAlignment(IdentValue(r, kAlignments))); }},
        {"WordWrap", [](P p, R r) { As<TCustomLabel>(p)->SetWordWrap(r.ReadBoolean()); }},
        {"Transparent", [](P p, R r) { As<TCustomLabel>(p)->SetTransparent(r.ReadBoolean()); }},
        {"ShowAccelChar", [](P p, R r) { As<TCustomLabel>(p)->ShowAccelChar = r.ReadBoolean(); }}},
       {{"AutoSize", [](P p) { return BoolText(As<TCustomLabel>(p)->AutoSize()); }},
        {"FocusControl", [](P p) { return NameOf(As<TCustomLabel>(p)->FocusControl); }}}},
      {Is<TLinkLabel>,
       {{"Link", [](P p, R r) { As<TLinkLabel>(p)->Link = r.ReadString(); }}},
       {{"Link", [](P p) { return As<TLinkLabel>(p)->Link; }}}},
      {Is<TCustomEdit>,
       {{"MaxLength", [](P p, R r) { As<TCustomEdit>(p)->MaxLength = r.ReadInteger(); }},
        {"ReadOnly", [](P p, R r) { As<TCustomEdit>(p)->ReadOnly = r.ReadBoolean(); }},
        {"AutoSelect", [](P p, R r) { As<TCustomEdit>(p)->AutoSelect = r.ReadBoolean(); }},
        Event<&TCustomEdit::OnChange>("OnChange")},
       {{"MaxLength", [](P p) { return IntToStr(As<TCustomEdit>(p)->MaxLength); }},
        {"ReadOnly", [](P p) { return BoolText(As<TCustomEdit>(p)->ReadOnly); }},
        {"SelText", [](P p) { return As<TCustomEdit>(p)->SelText(); }}}},
      {Is<TMemo>,
       {{"Lines", nullptr, [](P p) -> P { return As<TMemo>(p)->Lines(); }},
        {"ScrollBars", [](P p, R r) { As<TMemo>(p)->SetScrollBars(TScrollStyle(IdentValue(r, kScrollStyles))); }},
        {"WordWrap", [](P p, R r) { As<TMemo>(p)->WordWrap = r.ReadBoolean(); }},
        {"WantReturns", [](P p, R r) { As<TMemo>(p)->WantReturns = r.ReadBoolean(); }}},
       {{"ScrollBars", [](P p) { return IdentText(As<TMemo>(p)->ScrollBars(), kScrollStyles); }},
        {"TopLine", [](P p) { return IntToStr(As<TMemo>(p)->TopLine()); }}}},
      {Is<TCustomListBox>,
       {{"Items", nullptr, [](P p) -> P { return As<TCustomListBox>(p)->Items(); }},
        Event<&TCustomListBox::OnDrawItem>("OnDrawItem")},
       {{"ItemIndex", [](P p) { return IntToStr(As<TCustomListBox>(p)->ItemIndex()); }}}},
      {Is<TCustomComboBox>,
       {{"Items", nullptr, [](P p) -> P { return As<TCustomComboBox>(p)->Items(); }},
        {"Style", [](P p, R r) { As<TCustomComboBox>(p)->Style = TComboBoxStyle(IdentValue(r, kComboBoxStyles)); }},
        Event<&TCustomComboBox::OnSelect>("OnSelect"),
        Event<&TCustomComboBox::OnDropDown>("OnDropDown"),
        Event<&TCustomComboBox::OnCloseUp>("OnCloseUp"),
        Event<&TCustomComboBox::OnDrawItem>("OnDrawItem")},
       {{"ItemIndex", [](P p) { return IntToStr(As<TCustomComboBox>(p)->ItemIndex()); }},
        {"Style", [](P p) { return IdentText(As<TCustomComboBox>(p)->Style, kComboBoxStyles); }}}},
      {Is<TButton>,
       {{"Default", [](P p, R r) { As<TButton>(p)->SetDefault(r.ReadBoolean()); }},
        {"Cancel", [](P p, R r) { As<TButton>(p)->Cancel = r.ReadBoolean(); }},
        {"ModalResult",
         [](P p, R r) {
           // Named results go through kModalResults; a number is stored as it is, which lets a
           // dialog use results of its own.
           As<TButton>(p)->ModalResult = r.NextValue() == vaIdent ? IdentValue(r, kModalResults) : r.ReadInteger();
         }}},
       {{"Default", [](P p) { return BoolText(As<TButton>(p)->Default()); }},
        {"Cancel", [](P p) { return BoolText(As<TButton>(p)->Cancel); }},
        {"ModalResult", [](P p) { return IdentText(As<TButton>(p)->ModalResult, kModalResults); }}}},
      {Is<TCustomCheckBox>,
       {{"Checked", [](P p, R r) { As<TCustomCheckBox>(p)->SetChecked(r.ReadBoolean()); }},
        {"AllowGrayed", [](P p, R r) { As<TCustomCheckBox>(p)->AllowGrayed = r.ReadBoolean(); }},
        {"State", [](P p, R r) { As<TCustomCheckBox>(p)->SetState(TCheckBoxState(IdentValue(r, kCheckBoxStates))); }},
        {"Alignment", [](P p, R r) { As<TCustomCheckBox>(p)->Alignment = TAlignment(IdentValue(r, kAlignments)); }}},
       {{"Checked", [](P p) { return BoolText(As<TCustomCheckBox>(p)->Checked()); }},
        {"AllowGrayed", [](P p) { return BoolText(As<TCustomCheckBox>(p)->AllowGrayed); }},
        {"State", [](P p) { return IdentText(As<TCustomCheckBox>(p)->State(), kCheckBoxStates); }},
        {"Alignment", [](P p) { return IdentText(As<TCustomCheckBox>(p)->Alignment, kAlignments); }}}},
      // A picture's graphic travels as its form data (class name, stored form).
      {Is<TImage>,
       {{"Picture", nullptr, [](P p) -> P { return As<TImage>(p)->Picture(); }},
        {"Stretch", [](P p, R r) { As<TImage>(p)->Stretch = r.ReadBoolean(); }},
        {"Center", [](P p, R r) { As<TImage>(p)->Center = r.ReadBoolean(); }},
        {"Transparent", [](P p, R r) { As<TImage>(p)->Transparent = r.ReadBoolean(); }}}},
      // A glyph's bitmap travels as its stored form (the file's length, then the file).
      {Is<TBitmap>,
       {{"Data", ReadStoredData<TBitmap>}},
       {{"Width", [](P p) { return IntToStr(As<TBitmap>(p)->Width()); }},
        {"Height", [](P p) { return IntToStr(As<TBitmap>(p)->Height()); }}}},
      {Is<TPicture>, {{"Data", ReadStoredData<TPicture>}}},
      {Is<TCustomPanel>,
       {{"BevelWidth", [](P p, R r) { As<TCustomPanel>(p)->BevelWidth = r.ReadInteger(); }},
        {"BevelInner", [](P p, R r) { As<TCustomPanel>(p)->BevelInner = TBevelCut(IdentValue(r, kBevelCuts)); }},
        {"BevelOuter", [](P p, R r) { As<TCustomPanel>(p)->BevelOuter = TBevelCut(IdentValue(r, kBevelCuts)); }},
        {"BorderWidth", [](P p, R r) { As<TCustomPanel>(p)->BorderWidth = r.ReadInteger(); }},
        {"ShowCaption", [](P p, R r) { As<TCustomPanel>(p)->ShowCaption = r.ReadBoolean(); }},
        {"ParentBackground", [](P p, R r) { As<TCustomPanel>(p)->SetParentBackground(r.ReadBoolean()); }}},
       {{"ParentBackground", [](P p) { return BoolText(As<TCustomPanel>(p)->ParentBackground()); }}}},
      {Is<TCustomForm>,
       {{"BorderStyle",
         [](P p, R r) { As<TCustomForm>(p)->SetBorderStyle(TFormBorderStyle(IdentValue(r, kBorderStyles))); }},
        {"Position", [](P p, R r) { As<TCustomForm>(p)->Position = TPosition(IdentValue(r, kPositions)); }},
        {"KeyPreview", [](P p, R r) { As<TCustomForm>(p)->KeyPreview = r.ReadBoolean(); }},
        {"PixelsPerInch", [](P, R r) { r.ReadInteger(); }},  // forms are read at the screen's 96
        {"TextHeight", [](P, R r) { r.ReadInteger(); }},
        Event<&TCustomForm::OnCreate>("OnCreate"),
        Event<&TCustomForm::OnDestroy>("OnDestroy"),
        Event<&TCustomForm::OnShow>("OnShow"),
        Event<&TCustomForm::OnHide>("OnHide"),
        Event<&TCustomForm::OnActivate>("OnActivate"),
        Event<&TCustomForm::OnDeactivate>("OnDeactivate"),
        Event<&TCustomForm::OnPaint>("OnPaint"),
        Event<&TCustomForm::OnClose>("OnClose"),
        Event<&TCustomForm::OnCloseQuery>("OnCloseQuery")},
       {{"BorderStyle", [](P p) { return IdentText(As<TCustomForm>(p)->BorderStyle(), kBorderStyles); }},
        {"ActiveControl", [](P p) { return NameOf(As<TCustomForm>(p)->ActiveControl()); }},
        {"ModalResult", [](P p) { return IdentText(As<TCustomForm>(p)->ModalResult(), kModalResults); }}}},
      // Read by scripts only so far.
      {Is<TPageControl>,
       {},
       {{"ActivePage", [](P p) { return NameOf(As<TPageControl>(p)->ActivePage()); }},
        {"ActivePageIndex", [](P p) { return IntToStr(As<TPageControl>(p)->ActivePageIndex()); }}}},
      {Is<TTabSheet>,
       {},
       {{"PageIndex", [](P p) { return IntToStr(As<TTabSheet>(p)->PageIndex()); }},
        {"TabVisible", [](P p) { return BoolText(As<TTabSheet>(p)->TabVisible()); }}}},
      {Is<TCustomImageList>,
       {{"Width", [](P p, R r) { As<TCustomImageList>(p)->SetWidth(r.ReadInteger()); }},
        {"Height", [](P p, R r) { As<TCustomImageList>(p)->SetHeight(r.ReadInteger()); }}},
       {{"Count", [](P p) { return IntToStr(As<TCustomImageList>(p)->Count()); }},
        {"Width", [](P p) { return IntToStr(As<TCustomImageList>(p)->Width()); }, "16"},
        {"Height", [](P p) { return IntToStr(As<TCustomImageList>(p)->Height()); }, "16"}}},
      {Is<TTimer>,
       {{"Enabled", [](P p, R r) { As<TTimer>(p)->SetEnabled(r.ReadBoolean()); }},
        {"Interval", [](P p, R r) { As<TTimer>(p)->SetInterval(unsigned(r.ReadInteger())); }},
        {"OnTimer", [](P p, R r) { As<TTimer>(p)->SetOnTimer(r.ReadMethod<TNotifyEvent>()); }}}},
  };
}

// Pairs class names, as form streams spell them, with functions that create the component. The
// classes are the concrete ones, such as TEdit, whereas the property tables are mostly keyed on
// bases such as TCustomEdit, so one table serves several of the classes here.
std::vector<std::pair<std::string, TComponentFactory>> StandardComponentClasses() {
  // The argument is a null pointer that only carries a type; it is never dereferenced. That lets a
  // single generic lambda produce the factory for any listed class.
  auto make = [](auto* tag) -> TComponentFactory {
    // For a TLabel* tag, decltype(tag) with the pointer removed is TLabel, so this runs new
    // TLabel(owner). A listed class therefore needs a constructor taking the owner and must
    // convert to TComponent*. The component is handed back as a raw pointer, tied to the owner
    // passed in.
    return [](TComponent* owner) -> TComponent* { return new std::remove_pointer_t<decltype(tag)>(owner); };
  };
  // Name and type are written side by side and nothing checks that they agree: a wrong pairing
  // compiles and creates the wrong control. Pages and menus have a list of their own in
  // PageAndMenuComponentClasses.
  return {{"TLabel", make((TLabel*)nullptr)},
          {"TLinkLabel", make((TLinkLabel*)nullptr)},
          {"TEdit", make((TEdit*)nullptr)},
          {"TMemo", make((TMemo*)nullptr)},
          {"TButton", make((TButton*)nullptr)},
          {"TCheckBox", make((TCheckBox*)nullptr)},
          {"TRadioButton", make((TRadioButton*)nullptr)},
          {"TListBox", make((TListBox*)nullptr)},
          {"TComboBox", make((TComboBox*)nullptr)},
          {"TGroupBox", make((TGroupBox*)nullptr)},
          {"TPanel", make((TPanel*)nullptr)},
          {"TBevel", make((TBevel*)nullptr)},
          {"TImage", make((TImage*)nullptr)},
          {"TTimer", make((TTimer*)nullptr)},
          {"TImageList", make((TImageList*)nullptr)},
          {"TTextEditor", make((TTextEditor*)nullptr)},
          {"TFrame", make((TFrame*)nullptr)}};
}

namespace {
// A property naming another component: read as the name, set once the root
// is read (nil clears it at once). Set answers the target, of Target's class.
template <class Owner, class Target, void (*Set)(Owner*, Target*)>
TPublishedProperty Reference(const char* name) {
  // Set is a template argument, so this outer function captures nothing; only the fixup below has
  // to remember the owner.
  return {name, [](TPersistent* p, TReader& r) {
            Owner* owner = As<Owner>(p);
            // Just the name is taken here. The target may stand later in the stream, as a form's
            // ActiveControl does when it is written before the form's children, so there may be no
            // object to point at yet.
            std::string target = r.ReadIdent();
            // "nil" is matched without regard to case and leaves at once, so no fixup is recorded
            // that would look for a component of that name.
            if (SameText(target, "nil")) return Set(owner, nullptr);
            // The owner is kept as a plain pointer until the fixups run, so it must still exist
            // then.
            r.AddFixup(target, [owner](TComponent* c) {
              // The name may lead to a component of another class, and this cast turns that into
              // null, as it does a null component.
              auto* t = dynamic_cast<Target*>(c);
              if (t) Set(owner, t);
              // False reports that the reference was not set, and the property keeps its earlier
              // value. A null target is never passed to Set from here; only "nil" does that.
              return t != nullptr;
            });
          }};
}
// Reference needs a plain function taking the owner and the target. FocusControl is a data member,
// so this one assigns it, while the functions below wrap setters.
void SetFocusControl(TCustomLabel* l, TWinControl* c) { l->FocusControl = c; }
void SetPopupMenu(TControl* control, TPopupMenu* menu) { control->SetPopupMenu(menu); }
// Runs as a fixup, when the control named has already been created and can be made the form's
// active one.
void SetActiveControl(TCustomForm* form, TWinControl* c) { form->SetActiveControl(c); }
void SetActivePage(TPageControl* control, TTabSheet* page) { control->SetActivePage(page); }
// Lets a sheet name its page control by reference, the opposite direction to ActivePage, where the
// page control names a sheet.
void SetPageControl(TTabSheet* page, TPageControl* control) { page->SetPageControl(control); }

// Reading only: the popup menu's table has no rows that give text.
const TIdent kPopupAlignments[] = {{"paLeft", paLeft}, {"paRight", paRight}, {"paCenter", paCenter}};
}  // namespace

// Holds the rows that refer to other components, along with those of pages and menus. It repeats
// class tests from StandardPropertyTables, such as those for TControl and TCustomForm, with
// further rows, so where both lists are used a search must not stop at the first table whose test
// holds.
std::vector<TPropertyTable> PageMenuAndLinkPropertyTables() {
  using R = TReader&;
  using P = TPersistent*;
  // Some properties are split between the two lists: ActiveControl, ActivePage, PageIndex and
  // TabVisible are read from the stream here but get their text in StandardPropertyTables, so a
  // change to one usually concerns both. The menu classes bring their own rows for Tag, Caption
  // and the like and do not lean on the TControl table for them. ShortCut is read and shown as a
  // number, not as key names.
  return {
      {Is<TControl>, {Reference<TControl, TPopupMenu, SetPopupMenu>("PopupMenu")}},
      {Is<TCustomLabel>, {Reference<TCustomLabel, TWinControl, SetFocusControl>("FocusControl")}},
      {Is<TCustomForm>, {Reference<TCustomForm, TWinControl, SetActiveControl>("ActiveControl")}},
      {Is<TPageControl>,
       {Reference<TPageControl, TTabSheet, SetActivePage>("ActivePage"), Event<&TPageControl::OnChange>("OnChange"),
        Event<&TPageControl::OnChanging>("OnChanging")}},
      {Is<TTabSheet>,
       {Reference<TTabSheet, TPageControl, SetPageControl>("PageControl"),
        {"PageIndex", [](P p, R r) { As<TTabSheet>(p)->SetPageIndex(r.ReadInteger()); }},
        {"TabVisible", [](P p, R r) { As<TTabSheet>(p)->SetTabVisible(r.ReadBoolean()); }}}},
      {Is<TMenuItem>,
       {{"Caption", [](P p, R r) { As<TMenuItem>(p)->Caption = r.ReadString(); }},
        {"Checked", [](P p, R r) { As<TMenuItem>(p)->Checked = r.ReadBoolean(); }},
        {"Enabled", [](P p, R r) { As<TMenuItem>(p)->Enabled = r.ReadBoolean(); }},
        {"Visible", [](P p, R r) { As<TMenuItem>(p)->Visible = r.ReadBoolean(); }},
        {"Default", [](P p, R r) { As<TMenuItem>(p)->Default = r.ReadBoolean(); }},
        {"RadioItem", [](P p, R r) { As<TMenuItem>(p)->RadioItem = r.ReadBoolean(); }},
        {"GroupIndex", [](P p, R r) { As<TMenuItem>(p)->GroupIndex = r.ReadInteger(); }},
        {"Tag", [](P p, R r) { As<TMenuItem>(p)->Tag = r.ReadInteger(); }},
        {"ShortCut", [](P p, R r) { As<TMenuItem>(p)->ShortCut = TShortCut(r.ReadInteger()); }},
        Event<&TMenuItem::OnClick>("OnClick")},
       {{"Caption", [](P p) { return As<TMenuItem>(p)->Caption; }, ""},
        {"Enabled", [](P p) { return BoolText(As<TMenuItem>(p)->Enabled); }, "True"},
        {"Checked", [](P p) { return BoolText(As<TMenuItem>(p)->Checked); }, "False"},
        {"Visible", [](P p) { return BoolText(As<TMenuItem>(p)->Visible); }, "True"},
        {"ShortCut", [](P p) { return IntToStr(As<TMenuItem>(p)->ShortCut); }, "0"}}},
      {Is<TPopupMenu>,
       {{"Alignment",
         [](P p, R r) { As<TPopupMenu>(p)->Alignment = TPopupAlignment(IdentValue(r, kPopupAlignments)); }},
        {"AutoPopup", [](P p, R r) { As<TPopupMenu>(p)->AutoPopup = r.ReadBoolean(); }},
        {"Tag", [](P p, R r) { As<TPopupMenu>(p)->Tag = r.ReadInteger(); }},
        Event<&TPopupMenu::OnPopup>("OnPopup")}},
  };
}

// The companion to StandardComponentClasses for the page and menu classes. A stream that holds
// them needs these factories as well as the tables of PageMenuAndLinkPropertyTables, since
// creating a component and setting its properties are looked up separately.
std::vector<std::pair<std::string, TComponentFactory>> PageAndMenuComponentClasses() {
  // Same device as in StandardComponentClasses: the null pointer passed in supplies the type to
  // create and nothing else.
  auto make = [](auto* tag) -> TComponentFactory {
    return [](TComponent* owner) -> TComponent* { return new std::remove_pointer_t<decltype(tag)>(owner); };
  };
  // TTabSheet and TMenuItem are listed beside their containers because a stream creates them as
  // components in their own right, by class name.
  return {{"TPageControl", make((TPageControl*)nullptr)},
          {"TTabSheet", make((TTabSheet*)nullptr)},
          {"TPopupMenu", make((TPopupMenu*)nullptr)},
          {"TMenuItem", make((TMenuItem*)nullptr)}};
}
