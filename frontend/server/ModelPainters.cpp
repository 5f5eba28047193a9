#include "ModelPainters.h"

#include <utility>

namespace {
TModelPainterFactory& ModelPainterFactory() {
  static TModelPainterFactory factory;
  return factory;
}
TPainterViewFactory& PainterViewFactory() {
  static TPainterViewFactory factory;
  return factory;
}
}  // namespace

void SetModelPainterFactory(TModelPainterFactory factory) { ModelPainterFactory() = std::move(factory); }

TIntf<ISimModelPainter> NewModelPainter() {
  return ModelPainterFactory() ? ModelPainterFactory()() : TIntf<ISimModelPainter>();
}

void SetPainterViewFactory(TPainterViewFactory factory) { PainterViewFactory() = std::move(factory); }

TIntf<IExternalForm> NewPainterView() { return PainterViewFactory() ? PainterViewFactory()() : TIntf<IExternalForm>(); }
