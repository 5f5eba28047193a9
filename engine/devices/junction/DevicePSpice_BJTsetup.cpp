// The setup of the PSpice transistor: per instance the nodes, the variables
// and the elements of its inner circuit, made through the circuit's own
// routines so that their types set them up, load them and report them, and
// the states and matrix elements of the epitaxial region it loads itself.
#include <memory>
#include <string>

#include "DeviceKit.h"
#include "DeviceNodes.h"
#include "DevicePSpice_BJT.h"
#include "EngineReferences.h"
#include "ResultCodes.h"
#include "SymbolTable.h"
#include "TAbstractSimulator.h"

using namespace devkit;

namespace {
// The thermal voltage at 27 degrees, as the epitaxial region reads it.
constexpr double kQuasiVt = 0.025864186385;

// The first four rows of the transistor's instance table, copied inward.
constexpr int32_t kCopiedInstanceRows = 4;

// The inner circuit's types, found by name once.
struct TInnerTypes {
  int32_t Bjt = -1, Resistor = -1;
};

bool FindInnerTypes(TInnerTypes& types) {
  TAbstractSimulator* simulator = CurrentSimulator();
  if (!simulator) return false;
  types.Bjt = simulator->FindDeviceType("BJT");
  types.Resistor = simulator->FindDeviceType("PSpice Resistor");
  return types.Bjt >= 0 && types.Resistor >= 0;
}

// A code that lets a repeated setup find what the first one made.
int32_t Fresh(int32_t code) { return code == rcAlreadyExists ? rcOk : code; }

// One instance's inner circuit as setup builds it.
class TInnerCircuit {
public:
  TInnerCircuit(TAbstractCircuit* circuit, TAbstractMatrixFrame* matrix, int32_t& stateCount, const TInnerTypes& types,
                TPSpiceBJTmodel* model, TPspiceBJTinstance* q, int32_t number)
      : Circuit(circuit),
        Matrix(matrix),
        StateCount(stateCount),
        Types(types),
        Model(model),
        Q(q),
        Names(number),
        Quasi(model->QuasiSaturation()) {}

  int32_t Build() {
    TNode* c = Circuit->FindNodeByNumber(Q->colNode());
    TNode* b = Circuit->FindNodeByNumber(Q->baseNode());
    TNode* e = Circuit->FindNodeByNumber(Q->emitNode());
    TNode* s = Circuit->FindNodeByNumber(Q->substNode());
    if (!c || !b || !e || !s) return rcBadTerminal;
    Q->Inner = {};
    Q->Epitaxy = {};
    // Without quasi-saturation the transistor keeps its own collector
    // resistance, so neither inner collector node would reach anything.
    TNode *cp = c, *x = c, *bp = b;
    if (Quasi) {
      if (int32_t code = Node(cp, "colprimeNode")) return code;
      if (Resistive(bjtRc))
        if (int32_t code = Node(x, "quasiNode")) return code;
    }
    if (Resistive(bjtRb))
      if (int32_t code = Node(bp, "baseprimenode")) return code;
    if (int32_t code = AddVariables()) return code;
    if (int32_t code = Transistor(Quasi ? cp : c, bp, e, s)) return code;
    // The base resistance is a resistor of its own in either case.
    if (Resistive(bjtRb))
      if (int32_t code = Resistor("RB_BJT", b, bp, bjtRb, bjtTrb1, Q->Inner.BaseResistor)) return code;
    if (!Quasi) return rcOk;
    if (Resistive(bjtRc))
      if (int32_t code = Resistor("RC_BJT", c, x, bjtRc, bjtTrc1, Q->Inner.CollectorResistor)) return code;
    return Epitaxy(cp, x, bp);
  }

private:
  bool Resistive(int32_t id) { return Model->Given(id) && Model->Value(id) != 0.0; }

  int32_t Node(TNode*& node, const char* suffix) { return Fresh(MakeVoltageNode(Circuit, node, Q->GetName(), suffix)); }

  int32_t AddVariables() {
    const std::pair<const std::string*, double> values[] = {{&Names.Vt, kQuasiVt},
                                                            {&Names.Gamma, Model->QuasiValue(pbjtGamma)},
                                                            {&Names.Rco, Model->QuasiValue(pbjtRco)},
                                                            {&Names.Vo, Model->QuasiValue(pbjtVo)},
                                                            {&Names.Qco, Model->QuasiValue(pbjtQco)}};
    for (const auto& [name, value] : values)
      if (!StoreQuasiVariable(Circuit, *name, value, true)) return rcInternalFailure;
    return rcOk;
  }

  // A model and an instance of the type under the instance's name and the
  // suffix, with its first two terminals bound.
  int32_t Element(int32_t type, const char* suffix, TNode* n1, TNode* n2, TAbstractDeviceModel*& model,
                  TAbstractDeviceInstance*& instance) {
    char* name = nullptr;
    if (int32_t code = NewUniqueName(Circuit, name, Q->GetName(), nullptr, 8, suffix)) return code;
    if (int32_t code = Fresh(Circuit->NewModel(type, model, Model->GetLineNumber(), name))) return code;
    if (int32_t code = Fresh(Circuit->NewInstance(model, instance, Q->GetLineNumber(), name))) return code;
    if (int32_t code = Circuit->BindNode(instance, 1, n1)) return code;
    return Circuit->BindNode(instance, 2, n2);
  }

  // The Gummel-Poon transistor with the model's values, except the base
  // resistance (a resistor here) and, with quasi-saturation, the collector
  // resistance (outside the epitaxial region).
  int32_t Transistor(TNode* c, TNode* b, TNode* e, TNode* s) {
    TAbstractDeviceModel* model = nullptr;
    TAbstractDeviceInstance* instance = nullptr;
    if (int32_t code = Element(Types.Bjt, "bjtmod", c, b, model, instance)) return code;
    Q->Inner.Transistor = instance;
    if (int32_t code = Circuit->BindNode(instance, 3, e)) return code;
    if (int32_t code = Circuit->BindNode(instance, 4, s)) return code;
    const TBJTtables& bjt = BJTtables();
    for (int32_t i = 0; i < bjt.ModelParamCount; ++i) {
      const TParameterDescriptor& row = bjt.ModelParams[i];
      if (row.Id == bjtIss || row.Id == bjtNs || row.Id == bjtRb || (Quasi && row.Id == bjtRc)) continue;
      std::unique_ptr<TAbstractValue> value;
      if (int32_t code = Circuit->AskModelParam(Model, row.Id, value)) return code;
      if (int32_t code = CktSetModelParamByName(row.Keyword, value.get(), Circuit, model, Types.Bjt)) return code;
    }
    for (int32_t i = 0; i < kCopiedInstanceRows; ++i) {
      const TParameterDescriptor& row = bjt.InstanceParams[i];
      // An initial condition not given stays open, for the inner
      // transistor to take from the solution.
      if ((row.Id == biIcvbe && !Q->icvbe.Given) || (row.Id == biIcvce && !Q->icvce.Given)) continue;
      std::unique_ptr<TAbstractValue> value;
      if (int32_t code = Circuit->AskInstanceParam(Q, row.Id, value, 0)) return code;
      if (int32_t code = CktSetParamByName(row.Keyword, value.get(), Circuit, instance, Types.Bjt)) return code;
    }
    return rcOk;
  }

  int32_t Resistor(const char* suffix, TNode* n1, TNode* n2, int32_t resistance, int32_t tc1,
                   TAbstractDeviceInstance*& instance) {
    TAbstractDeviceModel* model = nullptr;
    if (int32_t code = Element(Types.Resistor, suffix, n1, n2, model, instance)) return code;
    const std::pair<const char*, int32_t> rows[] = {{"resistance", resistance}, {"tc1", tc1}, {"tc2", tc1 + 1}};
    for (const auto& [keyword, id] : rows) {
      std::unique_ptr<TAbstractValue> value;
      if (int32_t code = Circuit->AskModelParam(Model, id, value)) return code;
      if (int32_t code = CktSetParamByName(keyword, value.get(), Circuit, instance, Types.Resistor)) return code;
    }
    return rcOk;
  }

  // The epitaxial region between the inner collector cp and x, loaded by
  // this type itself.
  int32_t Epitaxy(TNode* cp, TNode* x, TNode* bp) {
    TEpitaxy& epi = Q->Epitaxy;
    epi.Base = bp->Number;
    epi.Inner = cp->Number;
    epi.Outer = x->Number;
    epi.Vt = kQuasiVt;
    epi.Gamma = Model->QuasiValue(pbjtGamma);
    epi.Rco = Model->QuasiValue(pbjtRco);
    epi.Vo = Model->QuasiValue(pbjtVo);
    epi.Qco = Model->QuasiValue(pbjtQco);
    epi.Active = true;
    return FetchEpitaxy(Matrix, Q, StateCount) ? rcOk : rcOutOfMemory;
  }

  TAbstractCircuit* Circuit;
  TAbstractMatrixFrame* Matrix;
  int32_t& StateCount;
  const TInnerTypes& Types;
  TPSpiceBJTmodel* Model;
  TPspiceBJTinstance* Q;
  TQuasiVariableNames Names;
  bool Quasi;
};
}  // namespace

int32_t TPSpiceBJTinfo::Setup(TAbstractMatrixFrame* matrix, TAbstractDeviceModelList* models, int32_t& stateCount,
                              TAbstractCircuit* circuit) {
  TInnerTypes types;
  if (!FindInnerTypes(types)) return rcNoSuchDeviceType;
  int32_t n = 0;
  return ForEachInstance<TPspiceBJTinstance>(models, [&](TAbstractDeviceModel* model, TPspiceBJTinstance* q) {
    return TInnerCircuit(circuit, matrix, stateCount, types, static_cast<TPSpiceBJTmodel*>(model), q, n++).Build();
  });
}
