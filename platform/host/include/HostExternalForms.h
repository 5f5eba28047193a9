#pragma once
// Forms that cross between the host and the plug-ins: an external form is
// embedded in a holder its user owns; a preference page is an external form
// with the preference operations; a document-options view adds nine more.
// The slot orders are observable and must not change.
#include "HostClient.h"

class IExternalFormHolder : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{4BAA917E-1FFF-4381-9A43-24952D1796B1}");
  // The holder's window, or 0 when it has none yet.
  virtual HRESULT GetParentHandle(THostWindow& handle) = 0;
  // Key messages of that window's tree are routed as dialog keys.
  virtual HRESULT SetDialogHandle(THostWindow handle) = 0;
};

class IExternalForm : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{85961389-4EF1-4825-837C-ACB084EAD26D}");
  virtual HRESULT SetHolder(IExternalFormHolder* holder) = 0;
  virtual HRESULT ShowInHolder() = 0;
  virtual HRESULT Detach() = 0;
  virtual HRESULT GetBounds(int32_t& left, int32_t& top, int32_t& width, int32_t& height) = 0;
  virtual HRESULT GetCaption(WideString& caption) = 0;
  // The form's current window, never creating one.
  virtual HRESULT GetHandle(THostWindow& handle) = 0;
  virtual HRESULT Hide() = 0;
  virtual HRESULT SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) = 0;
  virtual HRESULT SetFocus() = 0;
  virtual HRESULT Show() = 0;
  virtual HRESULT FocusFirstControl() = 0;
};

class IOptionsPage : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{A3485CBA-742A-4E23-A4FC-DDE1923F7069}");
  virtual HRESULT GetModified(bool& modified) = 0;
  virtual HRESULT SetModified(bool modified) = 0;
  virtual HRESULT SaveToPreferences() = 0;
  virtual HRESULT LoadFromPreferences() = 0;
  // Reserved query; the pages of this system answer -1.
  virtual HRESULT GetPageInteger(int32_t& value) = 0;
  virtual HRESULT SetDefaults() = 0;
  virtual HRESULT ReservedOperation() = 0;
};

// The external form's eleven methods, then nine that a document-options form
// serves; their roles belong to the host, so they carry their slot names.
class IDocumentOptionsView : public IExternalForm {
public:
  static constexpr TGUID IID = MakeGUID("{7786EE64-CE9F-4D1B-8CFB-69D04D529848}");
  virtual HRESULT Option1(const WideString& text) = 0;
  virtual HRESULT Option2(bool& flag) = 0;
  virtual HRESULT Option3() = 0;
  virtual HRESULT Option4() = 0;
  virtual HRESULT Option5(bool& flag) = 0;
  virtual HRESULT Option6() = 0;
  virtual HRESULT Option7() = 0;
  virtual HRESULT Option8(const WideString& first, const WideString& second) = 0;
  virtual HRESULT Option9(const WideString& text, IInterface** out) = 0;
};
