#pragma once
// The model preview painters the server module hands out: the editors'
// library, which holds the painter, gives the module its factory when it loads.
#include <functional>

#include "HostSim.h"

using TModelPainterFactory = std::function<TIntf<ISimModelPainter>()>;
void SetModelPainterFactory(TModelPainterFactory factory);
// A new painter; none while no factory is given.
TIntf<ISimModelPainter> NewModelPainter();
