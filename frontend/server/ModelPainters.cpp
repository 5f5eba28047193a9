/*
 * Keeps the one painter factory in a function-local static, so it can be set even while other
 * statics are being built.
 */
#include "ModelPainters.h"

#include <utility>

namespace {
TModelPainterFactory& ModelPainterFactory() {
  static TModelPainterFactory factory;
  return factory;
}
}  // namespace

void SetModelPainterFactory(TModelPainterFactory factory) { ModelPainterFactory() = std::move(factory); }

TIntf<ISimModelPainter> NewModelPainter() {
  return ModelPainterFactory() ? ModelPainterFactory()() : TIntf<ISimModelPainter>();
}
