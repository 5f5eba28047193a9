/*
 * Pairs a painting control with the external form object that the host talks to. SetComponent on
 * the view goes to the control, which holds the component and repaints; the other calls act on the
 * form or its holder.
 */
#pragma once
// The schematic server's component painter view: an external form whose one
// control draws a component's current part fitted to the form, on white.
#include <memory>
#include "Controls.h"
#include "Forms.h"
#include "HostExternalForms.h"
#include "HostSch.h"

class TSchComponentPainter : public TCustomControl {
public:
  explicit TSchComponentPainter(TComponent* owner);
  ISch_Component* Component() const { return component_.Get(); }
  void SetComponent(ISch_Component* component);

protected:
  void Paint() override;

private:
  // Keeps the component alive between paints; empty means a blank white area.
  TIntf<ISch_Component> component_;
};

class TSchComponentPainterView : public TInterfacedObject<IExternalForm, ISch_ComponentPainterView> {
public:
  TSchComponentPainterView();
  ~TSchComponentPainterView() override;
  // Both references are valid only as long as the view itself lives.
  TCustomForm& Form() const { return *form_; }
  TSchComponentPainter& Painter() const { return *painter_; }

  HRESULT SetHolder(IExternalFormHolder* holder) override;
  HRESULT ShowInHolder() override;
  HRESULT Detach() override;
  HRESULT GetBounds(int32_t& left, int32_t& top, int32_t& width, int32_t& height) override;
  HRESULT GetCaption(WideString& caption) override;
  HRESULT GetHandle(THostWindow& handle) override;
  HRESULT Hide() override;
  HRESULT SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  HRESULT SetFocus() override;
  HRESULT Show() override;
  HRESULT FocusFirstControl() override;
  HRESULT SetComponent(ISch_Component* component) override;

private:
  // Destroyed after holder_, as members go in reverse order, and takes the control behind painter_
  // with it.
  std::unique_ptr<TForm> form_;
  TSchComponentPainter* painter_;  // the form owns it
  TIntf<IExternalFormHolder> holder_;
};
