/*
 * Forwards calls to a PCB editor library that is already loaded in the process, finding its
 * exports by name at run time. A wrapper in PCBProcs goes through Proc to Resolve, which compares
 * the module handle with the one in pcbBinding, refreshes the table if needed and returns the
 * pointer to call. The kind queries share CallQuery, which checks the caller's value list before
 * it hands the raw addresses over. One table holds all the state, and it needs no setup call,
 * since a wrapper can bind on first use. When no pointer is found, the wrapper answers a default
 * and leaves the caller's variables alone, except for a display text, which is cleared.
 */
#include "PCBProcs.h"

#include <array>
#include <cstddef>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "EngineModules.h"
#include "ModuleNames.h"

namespace {

// The editor's exports in binding order.
constexpr std::array<std::string_view, kPcbApiExportCount> kPcbApiNames = {
    "PcbApi_QueryFocusedPrimitive",
    "PcbApi_GetCurrentComponent",
    "PcbApi_GetCurrentBoardHandle",
    "PcbApi_SendCommand",
    "PcbApi_GetCurrentEditorWindow",
    "PcbApi_Percent_Init",
    "PcbApi_Percent_Update",
    "PcbApi_Percent_UpdateByNumber",
    "PcbApi_Percent_Finish",
    "PcbApi_ClearUndoRedo",
    "PcbApi_SetCurrentBoardHandle",
    "PcbApi_GetBoardHandleFromFileName",
    "PcbApi_GetBoardHandleFromFullFileName",
    "PcbApi_GetObjectAtCursor",
    "PcbApi_GetObjectAtXYAskUserIfAmbiguous",
    "PcbApi_ExecuteMacroExt",
    "PcbApi_ExecuteMacro",
    "PcbApi_CleanNet",
    "PcbApi_RunNetAnalyser",
    "PcbApi_LoadComponentFromLibrary",
    "PcbApi_ChooseRectangleByCorners",
    "PcbApi_ChooseLocation",
    "PcbApi_QueryCursorLocation",
    "PcbApi_ReplicateObject",
    "PcbApi_CreateObject",
    "PcbApi_CreateDimensionObject",
    "PcbApi_DestroyObject",
    "PcbApi_CreateRuleObject",
    "PcbApi_CreateRule_FromParameters",
    "PcbApi_CreateClassObject",
    "PcbApi_CreateClassObjectEx",
    "PcbApi_FindDominantRuleForObject",
    "PcbApi_FindDominantRuleForObjectPair",
    "PcbApi_AnalyzeNet",
    "PcbApi_ShowObject",
    "PcbApi_HideObject",
    "PcbApi_InvertObject",
    "PcbApi_ScreenDisplay",
    "PcbApi_AddObjectToContainer",
    "PcbApi_SetOwnerBoard",
    "PcbApi_DeleteObjectFromContainer",
    "PcbApi_DeleteObjectFromComponent",
    "PcbApi_QueryPad",
    "PcbApi_QueryPadCache",
    "PcbApi_QueryPadOrViaShapeOnLayer",
    "PcbApi_SetPadShapeOnLayer",
    "PcbApi_SetPadSizeOnLayer",
    "PcbApi_SetCRPctOnLayer",
    "PcbApi_QueryPadStackMode",
    "PcbApi_QueryViaStackMode",
    "PcbApi_QueryViaStackSizeOnLayer",
    "PcbApi_QueryPadOrViaSizeOnLayer",
    "PcbApi_QueryPadCornerRadiusOnLayer",
    "PcbApi_QueryPadCRPercentageOnLayer",
    "PcbApi_QueryPadConnectToLayer",
    "PcbApi_QueryPad_PwrGnd",
    "PcbApi_QueryTrack",
    "PcbApi_QueryVia",
    "PcbApi_QueryNet",
    "PcbApi_QueryClass",
    "PcbApi_GetMemberFromClassAt",
    "PcbApi_AddMemberToClass",
    "PcbApi_RemoveAllMembersFromClass",
    "PcbApi_QueryNetRules",
    "PcbApi_QueryFromTo",
    "PcbApi_QueryManualFromTo",
    "PcbApi_QueryCoordinate",
    "PcbApi_QueryDimension",
    "PcbApi_QueryExtDimension",
    "PcbApi_References_Count",
    "PcbApi_References_At",
    "PcbApi_References_Add",
    "PcbApi_TextLocations_Count",
    "PcbApi_TextLocations_At",
    "PcbApi_TextLocations_Add",
    "PcbApi_QueryLinearDimension",
    "PcbApi_QueryAngularDimension",
    "PcbApi_QueryRadialDimension",
    "PcbApi_QueryLeaderDimension",
    "PcbApi_QueryDatumDimension",
    "PcbApi_QueryBaselineDimension",
    "PcbApi_QueryCenterDimension",
    "PcbApi_QueryOriginalDimension",
    "PcbApi_QueryLinearDiameterDimension",
    "PcbApi_QueryRadialDiameterDimension",
    "PcbApi_QueryPrimitive",
    "PcbApi_QueryFill",
    "PcbApi_QueryRegion",
    "PcbApi_QueryArc",
    "PcbApi_QueryEmbeddedBoard",
    "PcbApi_QueryText",
    "PcbApi_QueryTrueTypeTextInfo",
    "PcbApi_QueryBarCodeTextInfo",
    "PcbApi_QueryPolygon",
    "PcbApi_QuerySplitPlane",
    "PcbApi_QueryComponent",
    "PcbApi_QueryLibComponent",
    "PcbApi_QueryComponentEx",
    "PcbApi_QueryComponent_ApplyAutopositionNameComment",
    "PcbApi_QueryComponentUniqueId",
    "PcbApi_QueryComponentSourceLinks",
    "PcbApi_QueryDefaultPCB3DModel",
    "PcbApi_QueryComponentKind",
    "PcbApi_QueryComponentChannelOffset",
    "PcbApi_QueryComponent_GetObjectAt",
    "PcbApi_QueryObjectBoundingRectangle",
    "PcbApi_QueryObjectBoundingRectangleChildren",
    "PcbApi_QueryObjectImport_FromUser",
    "PcbApi_QueryObjectSetState_Default",
    "PcbApi_QueryObjectGraphicallyInvalidate",
    "PcbApi_QuerySheet",
    "PcbApi_QueryBoard",
    "PcbApi_QueryBoardGridsEx",
    "PcbApi_QueryBoardGrids",
    "PcbApi_QueryBoardSplitPlaneMode",
    "PcbApi_QueryBoardLayerPairsCount",
    "PcbApi_QueryBoardLayerPairAt",
    "PcbApi_QueryBoardEngineeringChangeOrderOptions",
    "PcbApi_QueryBoardOutputOptions",
    "PcbApi_QueryBoardOutputOptionsPlotLayers",
    "PcbApi_QueryBoardOutputOptionsFlipLayers",
    "PcbApi_QueryBoardGerberOptions",
    "PcbApi_QueryBoardPrinterOptions",
    "PcbApi_QueryBoardPrinterOptionsPlotterPen",
    "PcbApi_QueryBoardPrinterOptionsCompositeLayer",
    "PcbApi_QueryBoardAdvancedPlacerOptions",
    "PcbApi_QueryBoardAdvancedPlacerOptionsExt",
    "PcbApi_QueryBoardDesignRuleCheckerOptions",
    "PcbApi_QuerySystemOptions",
    "PcbApi_QuerySystemOptionsPlaceArray",
    "PcbApi_QuerySystemOptionsPorts",
    "PcbApi_QuerySystemOptionsMiscellaneousEx",
    "PcbApi_QuerySystemOptionsMiscellaneous",
    "PcbApi_GetState_ComponentTypeMappingsCount",
    "PcbApi_SetState_DeleteAllComponentTypeMappings",
    "PcbApi_SetState_AddComponentTypeMapping",
    "PcbApi_GetState_ComponentTypeMappingAt",
    "PcbApi_QuerySystemGetGlobalPrimitive",
    "PcbApi_QuerySystemGetGlobalDimension",
    "PcbApi_QueryEmbedded",
    "PcbApi_QueryRule",
    "PcbApi_QueryRuleEx",
    "PcbApi_QueryRuleScopeDescriptions",
    "PcbApi_QueryObjectParameters",
    "PcbApi_Scope2_Includes",
    "PcbApi_Scope1_Includes",
    "PcbApi_QueryRuleExt",
    "PcbApi_QueryRuleExtEx",
    "PcbApi_SetState_DeleteAllSubScopes",
    "PcbApi_SetState_AddSubscope",
    "PcbApi_GetState_SubScopesCount",
    "PcbApi_GetState_SubscopeAt",
    "PcbApi_QueryLayer",
    "PcbApi_QueryInternalPlane",
    "PcbApi_QueryLayerDielectric",
    "PcbApi_QueryBoardExternalDielectrics",
    "PcbApi_InsertLayerInStack",
    "PcbApi_RemoveLayerFromStack",
    "PcbApi_QueryViolation",
    "PcbApi_QueryRuleParallelSegmentConstraint",
    "PcbApi_QueryRuleClearanceConstraint",
    "PcbApi_QueryRuleMaxMinLengthConstraint",
    "PcbApi_QueryRuleMaxMinWidthConstraint",
    "PcbApi_QueryRuleMaxMinWidthConstraintExt",
    "PcbApi_QueryRuleMaxMinWidthConstraintByLayer",
    "PcbApi_QueryRuleDifferentialPairsGapByLayer",
    "PcbApi_QueryRuleDifferentialPairsMaxUncoupledLength",
    "PcbApi_QueryRuleRoutingCornerStyleRule",
    "PcbApi_QueryRuleRoutingViaStyleRule",
    "PcbApi_QueryRuleRoutingViaStyleRuleExt",
    "PcbApi_QueryRuleRoutingLayersRule",
    "PcbApi_QueryRuleRoutingTopologyRule",
    "PcbApi_QueryRuleRoutingPriorityRule",
    "PcbApi_QueryRulePowerPlaneConnectStyleRule",
    "PcbApi_QueryRulePolygonConnectStyleRule",
    "PcbApi_QueryRulePasteMaskExpansionRule",
    "PcbApi_QueryRuleSolderMaskExpansionRule",
    "PcbApi_QueryRulePowerPlaneExpansionRule",
    "PcbApi_QueryRuleDaisyChainStubLengthConstraint",
    "PcbApi_QueryRuleMatchedNetLengthsConstraint",
    "PcbApi_QueryRuleShortCircuitConstraint",
    "PcbApi_QueryRuleBrokenNetRule",
    "PcbApi_QueryRuleViasUnderSMDConstraint",
    "PcbApi_QueryRuleMaximumViaCountRule",
    "PcbApi_QueryRuleMinimumAnnularRingRule",
    "PcbApi_QueryRuleAcuteAngleRule",
    "PcbApi_QueryRuleConfinementConstraint",
    "PcbApi_QueryRuleSMDToCorner",
    "PcbApi_QueryRuleComponentClearanceConstraint",
    "PcbApi_QueryRuleComponentRotationsRule",
    "PcbApi_QueryRulePermittedLayersRule",
    "PcbApi_QueryRuleSignalStimulus",
    "PcbApi_QueryRuleMaxOvershootRise",
    "PcbApi_QueryRuleMaxOvershootFall",
    "PcbApi_QueryRuleMaxUndershootRise",
    "PcbApi_QueryRuleMaxUndershootFall",
    "PcbApi_QueryRuleMaxMinImpedance",
    "PcbApi_QueryRuleMinSignalTopValue",
    "PcbApi_QueryRuleMaxSignalBaseValue",
    "PcbApi_QueryRuleFlightTime_RisingEdge",
    "PcbApi_QueryRuleFlightTime_FallingEdge",
    "PcbApi_QueryRuleMaxSlope_RisingEdge",
    "PcbApi_QueryRuleMaxSlope_FallingEdge",
    "PcbApi_QueryRuleSupplyNets",
    "PcbApi_QueryRuleTestpointUsage",
    "PcbApi_QueryRuleTestpointStyle",
    "PcbApi_QueryRuleTestpointStyleExtended",
    "PcbApi_QueryBoardLayerInfo",
    "PcbApi_QueryBoardWindowRectangle",
    "PcbApi_QueryBoardInternalPlaneNets",
    "PcbApi_QuerySystemOptionsLayerDrawingOrder",
    "PcbApi_QuerySystemOptionsPolygon",
    "PcbApi_QuerySystemOptionsProtection",
    "PcbApi_CreateIterator",
    "PcbApi_DestroyIterator",
    "PcbApi_GetNextObject",
    "PcbApi_GetFirstObject",
    "PcbApi_CreateSpatialIterator",
    "PcbApi_CreateSpatialIteratorA",
    "PcbApi_DestroySpatialIterator",
    "PcbApi_GetNextSpatialObject",
    "PcbApi_GetFirstSpatialObject",
    "PcbApi_TestTrack",
    "PCBAPI_GetUnaryRuleForPrimitive",
    "PCBAPI_GetBinaryRuleForPrimitive",
    "PCBAPI_CheckPrimitivesOverlapWithClearance",
    "PcbApi_TestFill",
    "PcbApi_TestPad",
    "PcbApi_TestArc",
    "PcbApi_TestText",
    "PcbApi_TestVia",
    "PcbApi_ConvertTextToStrokeArray",
    "PcbApi_EventRouter_SendMessage",
    "PcbApi_EventRouter_SendMessageEx",
    "PcbApi_GetState_ProcessDepth",
    "PcbApi_SetState_ProcessDepth",
    "PcbApi_RunEventHandler",
    "PcbApi_CreateEventHandler",
    "PcbApi_DestroyEventHandler",
    "PcbApi_EventHandlerPerformanceIsPoor",
    "PcbApi_AddRobotToRobotsList",
    "PcbApi_RemoveRobotFromRobotsList",
    "PcbApi_GetRobotAt",
    "PcbApi_GetRobotsCount",
    "PcbApi_CreateRobot",
    "PcbApi_DeleteRobot",
    "PcbApi_GetRobotObjectHandleByName",
    "PcbApi_GetRobotNameAndCallback",
    "PcbApi_GetObjectIdFromObjectHandle",
    "PcbApi_GetPalette",
    "PcbApi_GetObjectBitField2",
    "PcbApi_GetObjectBitField3",
    "PcbApi_ChangePanelHandle",
    "PcbApi_ResetPanel",
    "PcbApi_CreateBoardOutline",
    "PcbApi_UpdateBoardOutline",
    "PcbApi_CreatePainter",
    "PcbApi_Export_ToPainter",
    "PcbApi_Export_ToPainter_ByHandle",
    "PcbApi_CreateLibReader",
    "PcbApi_GetLibReaderCount",
    "PcbApi_GetLibReaderPattern",
    "PcbApi_DestroyLibReader",
    "PcbApi_CreateLibComponent",
    "PcbApi_DestroyLibComponent",
    "PcbApi_SetBoardIsFullyLoaded",
    "PcbApi_GrowPolyshape",
    "PcbApi_GetDesignatorDisplayString",
    "PcbApi_CreateNetAnalyzer",
    "PcbApi_FreeNetAnalyzer",
    "PcbApi_RunNetAnalyzer",
    "PcbApi_GetTraceCount",
    "PcbApi_GetTrace",
    "PcbApi_GetTraceCornerCount",
    "PcbApi_GetTraceCornerProperties",
    "PcbApi_GetTraceTerminations",
    "PcbApi_GetLayerPolygonShapesForOutput",
    "PcbApi_GetLayerPolygonShapesForOutputEx",
};

// Linear search that turns an export name into its slot in the table, so
// "PcbApi_GetCurrentComponent" gives 1. It runs at compile time through PCB_PROC and at run time
// from CallQuery, where the name is only a parameter.
constexpr std::size_t IndexOf(std::string_view name) {
  for (std::size_t i = 0; i < kPcbApiNames.size(); ++i)
    if (kPcbApiNames[i] == name) return i;
  // Reached during constant evaluation, the throw stops the build, so an unlisted name in PCB_PROC
  // cannot compile. In CallQuery the same mistake surfaces as an exception on the call.
  throw std::logic_error("not an editor export");
}

// The table lives as long as the library; a binding overwrites it.
struct TPcbApiBinding {
  // The handle the slots were read from; null means that nothing is bound.
  TModuleHandle Module = nullptr;
  // Slot i belongs to kPcbApiNames[i] and is null when the library lacks that export.
  std::array<void*, kPcbApiExportCount> Procs{};
};
// Shared by all the functions here without a lock, so calls that may bind must not overlap on
// different threads.
TPcbApiBinding pcbBinding;

// The export's pointer for this call: the library is looked up again, so a
// pointer never outlives it. The 3D-model query only uses a binding made
// by the others.
void* Resolve(std::size_t index, bool bind = true) {
  // The temporary string supplies the terminating zero that a string view does not promise, and it
  // lives until the lookup returns.
  TModuleHandle module = FindLoadedModule(std::string(kVeskerModule).c_str());
  // The handles differ when the library came, went or was replaced. They are equal either with the
  // library still there, where one slot is refreshed, or with both null, where the empty slot is
  // returned below.
  if (module != pcbBinding.Module) {
    // Without permission to bind, a changed library counts as absent and the table stays as it
    // was. The next wrapper that may bind brings it up to date.
    if (!bind) return nullptr;
    // This also covers a library that went: BindPcbApi finds a null handle and empties the slots,
    // so no pointer into the unloaded code remains.
    BindPcbApi();
  } else if (module) {
    // The same handle may stand for a library loaded again.
    pcbBinding.Procs[index] = GetPcbApiProc(std::string(kPcbApiNames[index]).c_str());
  }
  // With no library loaded this is null, because the slots start null and are emptied by the bind
  // that notices the loss.
  return pcbBinding.Procs[index];
}

// The cast is unchecked: F must have the export's exact signature and calling convention. PCB_PROC
// takes it from the global declaration, while CallQuery spells out the form shared by the kind
// queries.
template <class F>
F Proc(std::size_t index, bool bind = true) {
  return reinterpret_cast<F>(Resolve(index, bind));
}
// The leading :: picks the global declaration and not the wrapper of the same name in PCBProcs,
// which takes other parameters. Wrapping IndexOf in integral_constant forces the search to run at
// compile time, so a call costs no string comparisons.
#define PCB_PROC(name) Proc<decltype(&::name)>(std::integral_constant<std::size_t, IndexOf(#name)>::value)

// The answer given when there is no export to call; a query that did run returns the editor's own
// result.
constexpr int32_t QueryDefault(std::string_view name) { return name == "PcbApi_QueryManualFromTo" ? 1 : 0; }
// The 3D-model query relies on an earlier wrapper having bound the library.
// TPcbComponent::Exchange keeps to this by running its other queries first.
constexpr bool BindsFirst(std::string_view name) { return name != "PcbApi_QueryDefaultPCB3DModel"; }

// Runs one kind query. N comes from the query's value list, so the address array is sized at
// compile time. The count and types are checked before the editor is looked up, which makes a
// wrong list fail even while no editor is loaded.
template <std::size_t N>
int32_t CallQuery(std::string_view name, const TPcbValueField (&list)[N], uint8_t mode, TPcbObjectHandle handle,
                  TPcbValues values) {
  // The export gets neither a count nor types, only addresses. A short list would make it read
  // past the end of the array.
  if (values.size() != N) throw std::logic_error(std::string(name) + ": wrong number of values");
  std::array<void*, N> addresses{};
  for (std::size_t i = 0; i < N; ++i) {
    // A wrong type would let the editor write a value of another size over the neighbouring
    // fields, for example four bytes where the caller has one.
    if (values[i].Type != list[i].Type)
      throw std::logic_error(std::string(name) + ": value " + list[i].Name + " mistyped");
    addresses[i] = values[i].Address;
  }
  using TQuery = int32_t (*)(uint8_t, TPcbObjectHandle, void* const*);
  // The name is a run-time value here, so IndexOf searches the table on each query.
  auto f = Proc<TQuery>(IndexOf(name), BindsFirst(name));
  if (!f) return QueryDefault(name);
  // The same addresses serve both directions: mode tells the editor whether to fill the values or
  // to take them.
  int32_t result = f(mode, handle, addresses.data());
  // A text field may hold fewer characters than its buffer, and the editor can report a length
  // beyond the field. The length is cut back to the capacity: with a capacity of 100 and a
  // reported 120 it becomes 100, and the remaining bytes are ignored by later reads.
  for (const TPcbValueRef& v : values)
    if (v.Type == pvText) {
      auto* text = static_cast<TPcbShortText*>(v.Address);
      // Both sides are compared as int. A capacity is at most 255, so the smaller value fits the
      // one-byte length.
      text->Length = static_cast<uint8_t>(std::min<int>(text->Length, v.Capacity));
    }
  return result;
}

}  // namespace

// Uses the handle already in the binding and does no lookup of its own, so it answers null until
// something has bound the library.
void* GetPcbApiProc(const char* name) { return pcbBinding.Module ? GetModuleProc(pcbBinding.Module, name) : nullptr; }

// Rebuilds the whole table whatever it held before. An export the library lacks leaves a null slot
// and does not stop the others from being bound.
void BindPcbApi() {
  // The handle must be stored before the loop, because GetPcbApiProc reads it from the binding.
  // With a null handle the loop writes null into each slot, which is how the table is cleared.
  pcbBinding.Module = FindLoadedModule(std::string(kVeskerModule).c_str());
  for (std::size_t i = 0; i < kPcbApiNames.size(); ++i)
    pcbBinding.Procs[i] = GetPcbApiProc(std::string(kPcbApiNames[i]).c_str());
}

// Compares handles only, so an unchanged handle leaves the slots as they are. Resolve is what
// refreshes a slot under the same handle.
void EnsurePcbApiBound() {
  if (FindLoadedModule(std::string(kVeskerModule).c_str()) != pcbBinding.Module) BindPcbApi();
}

// Tells what the last binding found and does not look again. Call EnsurePcbApiBound first when the
// library may have come or gone since.
bool PcbApiLoaded() { return pcbBinding.Module != nullptr; }

int PcbApiBoundCount() {
  int n = 0;
  // The comparison yields 0 or 1, so the sum counts the filled slots.
  for (void* p : pcbBinding.Procs) n += p != nullptr;
  return n;
}

namespace PCBProcs {

// The query name serves twice, as the function's name and, turned into a string, as the key for
// IndexOf. The list argument must be an array, since CallQuery deduces its length.
#define PCB_DEFINE_WRAPPER(name, list)                                     \
  int32_t name(uint8_t mode, TPcbObjectHandle handle, TPcbValues values) { \
    return CallQuery(#name, list, mode, handle, values);                   \
  }
// The header expands the same list for the declarations, so a query added there gets its
// declaration and its body together. Its name must also be in kPcbApiNames.
PCB_KIND_QUERIES(PCB_DEFINE_WRAPPER)
#undef PCB_DEFINE_WRAPPER

int32_t PcbApi_GetObjectIdFromObjectHandle(TPcbObjectHandle handle) {
  // The default 0 is a kind without a class, so CreatePcbObject returns null while the editor is
  // missing.
  auto f = PCB_PROC(PcbApi_GetObjectIdFromObjectHandle);
  return f ? f(handle) : 0;
}

void PcbApi_GetObjectBitField2(uint8_t mode, TPcbObjectHandle handle, uint8_t& value) {
  // The value goes by address because mode decides whether it is read or written. Without the
  // export it keeps what the caller put in.
  if (auto f = PCB_PROC(PcbApi_GetObjectBitField2)) f(mode, handle, &value);
}

void PcbApi_GetObjectBitField3(uint8_t mode, TPcbObjectHandle handle, uint8_t& value) {
  // Same contract as the second bit field: an unreachable export leaves the value unchanged.
  if (auto f = PCB_PROC(PcbApi_GetObjectBitField3)) f(mode, handle, &value);
}

int32_t PcbApi_QueryObjectBoundingRectangle(TPcbObjectHandle handle, int32_t& left, int32_t& bottom, int32_t& right,
                                            int32_t& top) {
  auto f = PCB_PROC(PcbApi_QueryObjectBoundingRectangle);
  // The default 0 does not tell the caller that nothing was written, so the four variables need a
  // value before the call. TPCBObject::QueryBoundingRectangle zeroes them for this reason.
  return f ? f(handle, &left, &bottom, &right, &top) : 0;
}

int32_t PcbApi_QueryObjectImport_FromUser(TPcbObjectHandle handle) {
  auto f = PCB_PROC(PcbApi_QueryObjectImport_FromUser);
  // TPCBObject::ImportFromUser maps an answer of 0 to true, and the default for a missing export
  // is 0 as well.
  return f ? f(handle) : 0;
}

int32_t PcbApi_QueryObjectGraphicallyInvalidate(TPcbObjectHandle handle) {
  auto f = PCB_PROC(PcbApi_QueryObjectGraphicallyInvalidate);
  return f ? f(handle) : 0;
}

int32_t PcbApi_QueryPadStackMode(uint8_t mode, TPcbObjectHandle handle, uint8_t& stackMode) {
  auto f = PCB_PROC(PcbApi_QueryPadStackMode);
  // TPcbPad::Exchange ignores this result and goes by the mode byte itself, which stays as it was
  // when the export is missing.
  return f ? f(mode, handle, &stackMode) : 0;
}

int32_t PcbApi_QueryPadOrViaShapeOnLayer(TPcbObjectHandle handle, uint8_t layer, uint8_t& shape) {
  auto f = PCB_PROC(PcbApi_QueryPadOrViaShapeOnLayer);
  // TPcbVia::LayerValue takes 0 as success, and 0 is also the default here, so shape must be
  // initialised by the caller.
  return f ? f(handle, layer, &shape) : 0;
}

int32_t PcbApi_QueryPadOrViaSizeOnLayer(TPcbObjectHandle handle, uint8_t layer, int32_t& xSize, int32_t& ySize) {
  auto f = PCB_PROC(PcbApi_QueryPadOrViaSizeOnLayer);
  // Both sizes are written by one call; the caller initialises them for the same reason as the
  // shape.
  return f ? f(handle, layer, &xSize, &ySize) : 0;
}

int32_t PcbApi_QueryPadCornerRadiusOnLayer(TPcbObjectHandle handle, uint8_t layer, int32_t& radius) {
  auto f = PCB_PROC(PcbApi_QueryPadCornerRadiusOnLayer);
  return f ? f(handle, layer, &radius) : 0;
}

int32_t PcbApi_QueryPadCRPercentageOnLayer(TPcbObjectHandle handle, uint8_t layer, uint8_t& percentage) {
  auto f = PCB_PROC(PcbApi_QueryPadCRPercentageOnLayer);
  return f ? f(handle, layer, &percentage) : 0;
}

int32_t PcbApi_SetPadShapeOnLayer(TPcbObjectHandle handle, uint8_t layer, uint8_t shape) {
  auto f = PCB_PROC(PcbApi_SetPadShapeOnLayer);
  // The setters take plain values and no mode, so they only write. Without the export the change
  // is dropped and the answer is 0.
  return f ? f(handle, layer, shape) : 0;
}

int32_t PcbApi_SetPadSizeOnLayer(TPcbObjectHandle handle, uint8_t layer, int32_t xSize, int32_t ySize) {
  auto f = PCB_PROC(PcbApi_SetPadSizeOnLayer);
  return f ? f(handle, layer, xSize, ySize) : 0;
}

int32_t PcbApi_SetCRPctOnLayer(TPcbObjectHandle handle, uint8_t layer, uint8_t percentage) {
  auto f = PCB_PROC(PcbApi_SetCRPctOnLayer);
  return f ? f(handle, layer, percentage) : 0;
}

void PcbApi_GetDesignatorDisplayString(std::string& text, TPcbObjectHandle handle) {
  // Clearing first means that a missing export leaves an empty text and not the one from an
  // earlier call.
  text.clear();
  if (auto f = PCB_PROC(PcbApi_GetDesignatorDisplayString)) {
    TPcbShortString<254> buffer;
    f(&buffer, handle);
    // Get stops at 254 characters even if the editor reports a length of 255.
    text = buffer.Get();
  }
}

int32_t PcbApi_GetMemberFromClassAt(TPcbObjectHandle handle, int32_t index, std::string& name) {
  auto f = PCB_PROC(PcbApi_GetMemberFromClassAt);
  // The default 1 matters to TPCBObjectClass::Exchange, which stops at any nonzero answer; a 0
  // here would keep it looping over empty names.
  if (!f) return 1;
  TPcbShortString<255> buffer;
  int32_t result = f(handle, index, &buffer);
  // The name is replaced whatever the result, so the caller must test the result before using it.
  name = buffer.Get();
  return result;
}

int32_t PcbApi_AddMemberToClass(TPcbObjectHandle handle, const std::string& name) {
  auto f = PCB_PROC(PcbApi_AddMemberToClass);
  if (!f) return 1;
  // The editor works on a length-prefixed buffer, so the name is copied into a local one that
  // lasts for the call. Set drops what lies beyond 255 bytes.
  TPcbShortString<255> copy;
  copy.Set(name);
  return f(handle, &copy);
}

int32_t PcbApi_RemoveAllMembersFromClass(TPcbObjectHandle handle) {
  auto f = PCB_PROC(PcbApi_RemoveAllMembersFromClass);
  // Answers 1 without the export, as the other two member calls do, so 0 from any of them means
  // that the editor itself replied.
  return f ? f(handle) : 1;
}

int32_t PcbApi_References_Count(uint8_t mode, TPcbObjectHandle handle, int32_t& count) {
  auto f = PCB_PROC(PcbApi_References_Count);
  // The count keeps its value without the export, so TPcbDimension goes on with the number it
  // already had.
  return f ? f(mode, handle, &count) : 0;
}

int32_t PcbApi_References_At(uint8_t mode, TPcbObjectHandle handle, int32_t index, int32_t (&values)[4]) {
  auto f = PCB_PROC(PcbApi_References_At);
  // The export wants four separate addresses, while the array reference fixes the caller's row at
  // exactly four values. They are both input and output, depending on mode.
  return f ? f(mode, handle, index, &values[0], &values[1], &values[2], &values[3]) : 0;
}

}  // namespace PCBProcs
