// Part of Kestra.so: when the library loads, the editors give the server
// module what it answers the host from them.
#include "CharCircuitSymbolView.h"
#include "Form_ImplementationEditor.h"
#include "Frame_GeneralImplEditor.h"
#include "ImplEditorFrames.h"
#include "ModelPainters.h"
#include "SimModelMetafilePainter.h"
#include "SimModelPainterView.h"
#include "SimModelReportInfo.h"
#include "SimModelServer.h"

namespace {
const bool kRegistered = [] {
  SetReportInfoFactory([](int32_t library, int32_t component, const std::string& modelName) {
    return TIntf<ILibraryReportInfo>(new TSimModelReportInfo(library, component, modelName));
  });
  SetModelPainterFactory([] { return TIntf<ISimModelPainter>(new TSimModelMetafilePainter); });
  SetPainterViewFactory([] { return TIntf<IExternalForm>(new TSimModelPainterView); });
  SetCharacteristicCircuitPreviewFactory(NewCharacteristicCircuitPreview);
  SetCharacteristicCircuitSymbolFactory(NewCharacteristicCircuitSymbolView);
  // The editor frames enter the registry when the first Sim Model dialog is
  // made, its one reader: a batch run never builds the table.
  SetImplementationEditors(
      {ExecuteSchImplementationEditor, [](IInterface* model, IInterface* component, IInterface* document) {
         return ExecuteModelImplementationEditor(TIntf<IInterface>(model).As<IModelImplementation>().Get(),
                                                 TIntf<IInterface>(component).As<ILibraryComponent>().Get(),
                                                 TIntf<IInterface>(document).As<ILibraryDocument>().Get());
       }});
  return true;
}();
}  // namespace
