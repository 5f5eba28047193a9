#pragma once
// The model preview painters and views the server module hands out: the
// editors' library, which holds them, gives the module its factories when it loads.
#include <functional>

#include "HostExternalForms.h"
#include "HostSim.h"

using TModelPainterFactory = std::function<TIntf<ISimModelPainter>()>;
void SetModelPainterFactory(TModelPainterFactory factory);
// A new painter; none while no factory is given.
TIntf<ISimModelPainter> NewModelPainter();

// A new preview view, as the external form the host embeds; none while no factory is given.
using TPainterViewFactory = std::function<TIntf<IExternalForm>()>;
void SetPainterViewFactory(TPainterViewFactory factory);
TIntf<IExternalForm> NewPainterView();
