#pragma once
// The host's translation manager (ClientAPI_GetTranslationManager): the
// translated texts of the plug-ins' forms.
#include "HostBase.h"

class ITranslationManager : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{93E1B5D7-4A2C-4E86-B0F3-5D8C27A6E419}");
  // Whether the host has translations at all.
  virtual HRESULT GetTranslationsEnabled(bool& enabled) = 0;
  // A form or frame starts being read (its context name) or ends (empty).
  virtual HRESULT BeginContext(const WideString& context) = 0;
  // The translation of a text: context is the component's name (a form's
  // or frame's own context name), key is the property name, ".", and the
  // designed text in single quotes (Caption.'Options'). Within a form the
  // form's context joined to the component's ("ProbeDialog.Button1") is
  // looked up before the component's alone.
  virtual HRESULT Translate(const WideString& context, const WideString& key, WideString& text, bool& found) = 0;
};
