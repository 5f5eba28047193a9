/*
 * Holds the table of simulator options and stores or reports their values by numeric id. SetParam
 * first corrects out-of-range values, then copies plain options into the Options structure through
 * a table of member pointers; ids that need checks, or that act on the circuit's event or
 * convergence data, go through a switch. AskParam works the other way and reads temperatures,
 * equation count and run statistics from the circuit, not from the stored options. Temperatures
 * cross this border in Celsius and are kept in kelvin.
 */
#include "TaskOptions.h"

#include <iterator>
#include <string>

#include "EngineReferences.h"
#include "ResultCodes.h"
#include "TAbstractCircuit.h"
#include "TAbstractSimulation.h"
#include "TAbstractStatistics.h"
#include "TConvergenceAidData.h"
#include "TEvtCircuitData.h"
#include "TValue.h"
#include "runtime/EngineUtils.h"

namespace {
// The vocabulary of .options cards, in the system's order. Rows with
// neither ptAsk nor ptSet are known only to be refused by the card reader.
const TParameterDescriptor kOptionTable[] = {
    {"noopiter", 39, ptFlag | ptSet, "Go directly to gmin stepping"},
    {"gmin", 1, ptReal | ptSet, "Minimum conductance"},
    {"reltol", 2, ptReal | ptSet, "Relative error tolerence"},
    {"abstol", 3, ptReal | ptSet, "Absolute error tolerence"},
    {"vntol", 4, ptReal | ptSet, "Voltage error tolerence"},
    {"trtol", 5, ptReal | ptSet, "Truncation error overestimation factor"},
    {"chgtol", 6, ptReal | ptSet, "Charge error tolerence"},
    {"pivtol", 7, ptReal | ptSet, "Minimum acceptable pivot"},
    {"pivrel", 8, ptReal | ptSet, "Minimum acceptable ratio of pivot"},
    {"tnom", 9, ptReal | ptAsk | ptSet, "Nominal temperature"},
    {"temp", 33, ptReal | ptAsk | ptSet, "Operating temperature"},
    {"itl1", 10, ptInteger | ptSet, "DC iteration limit"},
    {"itl2", 11, ptInteger | ptSet, "DC transfer curve iteration limit"},
    {"itl3", 12, ptInteger, "Lower transient iteration limit"},
    {"itl4", 13, ptInteger | ptSet, "Upper transient iteration limit"},
    {"itl5", 14, ptInteger, "Total transient iteration limit"},
    {"itl6", 36, ptInteger | ptSet, "number of source steps"},
    {"srcsteps", 36, ptInteger | ptSet, "number of source steps"},
    {"gminsteps", 37, ptInteger | ptSet, "number of Gmin steps"},
    {"acct", 0, ptFlag, "Print accounting"},
    {"list", 0, ptFlag, "Print a listing"},
    {"nomod", 0, ptFlag, "Don't print a model summary"},
    {"nopage", 0, ptFlag, "Don't insert page breaks"},
    {"node", 0, ptFlag, "Print a node connection summary"},
    {"opts", 0, ptFlag, "Print a list of the options"},
    {"oldlimit", 34, ptFlag | ptSet, "use SPICE2 MOSfet limiting"},
    {"numdgt", 0, ptInteger, "Set number of digits printed"},
    {"cptime", 0, ptReal, "Total cpu time in seconds"},
    {"limtim", 0, ptInteger, "Time to reserve for output"},
    {"limpts", 0, ptInteger, "Maximum points per analysis"},
    {"lvlcod", 0, ptInteger, "Generate machine code"},
    {"lvltim", 0, ptInteger, "Type of timestep control"},
    {"method", 42, ptString | ptSet, "Integration method"},
    {"maxord", 20, ptInteger | ptSet, "Maximum integration order"},
    {"defl", 15, ptReal | ptSet, "Default MOSfet length"},
    {"defw", 16, ptReal | ptSet, "Default MOSfet width"},
    {"minbreak", 38, ptReal | ptSet, "Minimum time between breakpoints"},
    {"defad", 17, ptReal | ptSet, "Default MOSfet area of drain"},
    {"defas", 18, ptReal | ptSet, "Default MOSfet area of source"},
    {"bypass", 19, ptInteger | ptSet, "Allow bypass of unchanging elements"},
    {"totiter", 21, ptInteger | ptAsk, "Total iterations"},
    {"traniter", 22, ptInteger | ptAsk, "Transient iterations"},
    {"equations", 40, ptInteger | ptAsk, "Circuit Equations"},
    {"tranpoints", 23, ptInteger | ptAsk, "Transient timepoints"},
    {"accept", 24, ptInteger | ptAsk, "Accepted timepoints"},
    {"rejected", 25, ptInteger | ptAsk, "Rejected timepoints"},
    {"time", 26, ptReal | ptAsk, "Total Analysis Time"},
    {"trantime", 27, ptReal | ptAsk, "Transient time"},
    {"reordertime", 41, ptReal | ptAsk, "matrix reordering time"},
    {"lutime", 29, ptReal | ptAsk, "L-U decomposition time"},
    {"solvetime", 30, ptReal | ptAsk, "Matrix solve time"},
    {"tranlutime", 31, ptReal | ptAsk, "transient L-U decomp time"},
    {"transolvetime", 32, ptReal | ptAsk, "Transient solve time"},
    {"trancuriters", 35, ptInteger | ptAsk, "Transient iters per point"},
    {"loadtime", 28, ptReal | ptAsk, "Load time"},
    {"maxopalter", 103, ptInteger | ptSet, "Maximum analog/event alternations in DCOP"},
    {"maxevtiter", 102, ptInteger | ptSet, "Maximum event iterations at analysis point"},
    {"noopalter", 100, ptFlag | ptSet, "Do not do analog/event alternation in DCOP"},
    {"ramptime", 101, ptReal | ptSet, "Transient analysis supply ramping time"},
    {"convlimit", 104, ptFlag | ptSet, "Enable convergence assistance on code models"},
    {"convstep", 106, ptReal | ptSet, "Fractional step allowed by code model inputs between iterations"},
    {"convabsstep", 105, ptReal | ptSet, "Absolute step allowed by code model inputs between iterations"},
    {"autopartial", 107, ptFlag | ptSet, "Use auto-partial computation for all models"},
    {"rshunt", 108, ptReal | ptSet, "Shunt resistance from analog nodes to ground"},
    {"trytocompact", 43, ptFlag | ptSet, "Try compaction for LTRA lines"},
    {"badmos3", 44, ptFlag | ptSet, "use old mos3 model (discontinuous with respect to kappa)"},
    {"keepopinfo", 45, ptFlag | ptSet, "Record operating point for each small-signal analysis"},
    {"booll", 46, ptReal | ptSet, "Boolean output low value"},
    {"boolh", 47, ptReal | ptSet, "Boolean output high value"},
    {"boolt", 48, ptReal | ptSet, "Boolean input threshold value"},
    {"propmns", 49, ptReal | ptSet, "Prop-delay min scale factor from typ"},
    {"propmxs", 50, ptReal | ptSet, "Prop-delay max scale factor from typ"},
    {"tranmns", 51, ptReal | ptSet, "Tran-time min scale factor from typ"},
    {"tranmxs", 52, ptReal | ptSet, "Tran-time max scale factor from typ"},
    {"loadmns", 53, ptReal | ptSet, "Input load min scale factor from typ"},
    {"loadmxs", 54, ptReal | ptSet, "Input load min scale factor from typ"},
    {"drivemns", 55, ptReal | ptSet, "Output drive min scale factor from typ"},
    {"drivemxs", 56, ptReal | ptSet, "Output drive max scale factor from typ"},
    {"currentmns", 57, ptReal | ptSet, "Device current min scale factor from typ"},
    {"currentmxs", 58, ptReal | ptSet, "Device current max scale factor from typ"},
    {"vthmns", 59, ptReal | ptSet, "Min vth defined scale factor from typ"},
    {"vthmxs", 60, ptReal | ptSet, "Max vth defined scale factor from typ"},
    {"usermns", 61, ptReal | ptSet, "Min user defined scale factor from typ"},
    {"usermxs", 62, ptReal | ptSet, "Max user defined scale factor from typ"},
    {"adcstep", 63, ptReal | ptSet, "Analog change needed for digital event"},
    {"tpmntymx", 64, ptInteger | ptSet, "tp min,typ,max circuit override index"},
    {"ttmntymx", 65, ptInteger | ptSet, "tt min,typ,max circuit override index"},
    {"ldmntymx", 66, ptInteger | ptSet, "ld min,typ,max circuit override index"},
    {"drvmntymx", 67, ptInteger | ptSet, "drv min,typ,max circuit override index"},
    {"imntymx", 68, ptInteger | ptSet, "i min,typ,max circuit override index"},
    {"vthmntymx", 69, ptInteger | ptSet, "vth min,typ,max circuit override index"},
    {"usermntymx", 70, ptInteger | ptSet, "user min,typ,max circuit override index"},
    {"simwarn", 71, ptInteger | ptSet, "Display simcode warning messages"},
};

// Added when a temperature is set and subtracted when it is asked, so 27 is stored as 300.15 and
// reported as 27 again.
constexpr double kCelsiusOffset = 273.15;

enum class TStore { Real, Integer, Flag };
// Ties an option id to one member of TOptionValues. Store says which of the three member pointers
// is in use; the other two are null and must not be followed.
struct TOptionField {
  int32_t Id;
  TStore Store;
  double TOptionValues::*Real;
  int32_t TOptionValues::*Integer;
  bool TOptionValues::*Flag;
};
// These three helpers fill in Store together with the matching pointer, so the two can't disagree,
// and a member of the wrong type does not compile.
constexpr TOptionField R(int32_t id, double TOptionValues::*field) {
  return {id, TStore::Real, field, nullptr, nullptr};
}
constexpr TOptionField I(int32_t id, int32_t TOptionValues::*field) {
  return {id, TStore::Integer, nullptr, field, nullptr};
}
constexpr TOptionField F(int32_t id, bool TOptionValues::*field) { return {id, TStore::Flag, nullptr, nullptr, field}; }

// The options stored as given (after the corrections of SetParam).
constexpr TOptionField kPlainFields[] = {
    R(1, &TOptionValues::Gmin),        R(2, &TOptionValues::RelTol),      R(3, &TOptionValues::AbsTol),
    R(4, &TOptionValues::VnTol),       R(5, &TOptionValues::TrTol),       R(6, &TOptionValues::ChgTol),
    R(7, &TOptionValues::PivTol),      R(8, &TOptionValues::PivRel),      R(15, &TOptionValues::DefL),
    R(16, &TOptionValues::DefW),       R(17, &TOptionValues::DefAD),      R(18, &TOptionValues::DefAS),
    R(38, &TOptionValues::MinBreak),   R(46, &TOptionValues::BoolL),      R(47, &TOptionValues::BoolH),
    R(48, &TOptionValues::BoolT),      R(49, &TOptionValues::PropMns),    R(50, &TOptionValues::PropMxs),
    R(51, &TOptionValues::TranMns),    R(52, &TOptionValues::TranMxs),    R(53, &TOptionValues::LoadMns),
    R(54, &TOptionValues::LoadMxs),    R(55, &TOptionValues::DriveMns),   R(56, &TOptionValues::DriveMxs),
    R(57, &TOptionValues::CurrentMns), R(58, &TOptionValues::CurrentMxs), R(59, &TOptionValues::VthMns),
    R(60, &TOptionValues::VthMxs),     R(61, &TOptionValues::UserMns),    R(62, &TOptionValues::UserMxs),
    R(63, &TOptionValues::AdcStep),    I(10, &TOptionValues::Itl1),       I(11, &TOptionValues::Itl2),
    I(13, &TOptionValues::Itl4),       I(19, &TOptionValues::Bypass),     I(36, &TOptionValues::SrcSteps),
    I(37, &TOptionValues::GminSteps),  I(64, &TOptionValues::TpMnTyMx),   I(65, &TOptionValues::TtMnTyMx),
    I(66, &TOptionValues::LdMnTyMx),   I(67, &TOptionValues::DrvMnTyMx),  I(68, &TOptionValues::IMnTyMx),
    I(69, &TOptionValues::VthMnTyMx),  I(70, &TOptionValues::UserMnTyMx), I(71, &TOptionValues::SimWarn),
    F(34, &TOptionValues::OldLimit),   F(39, &TOptionValues::NoOpIter),   F(43, &TOptionValues::TryToCompact),
    F(44, &TOptionValues::BadMos3),    F(45, &TOptionValues::KeepOpInfo),
};

// The line reaches the error file through the circuit's simulation; if either is absent it is
// dropped, and the return code alone tells of the refusal.
void WriteOptionWarning(TAbstractCircuit* circuit, const std::string& line) {
  if (TAbstractSimulation* simulation = circuit ? circuit->GetSimulation() : nullptr) simulation->WriteErrorLine(line);
}

std::unique_ptr<TAbstractValue> Integer(int32_t value) { return std::make_unique<TIntegerValue>(value); }
std::unique_ptr<TAbstractValue> Real(double value) { return std::make_unique<TRealValue>(value); }
}  // namespace

const TParameterDescriptor* OptionTable() { return kOptionTable; }
int32_t OptionTableCount() { return static_cast<int32_t>(std::size(kOptionTable)); }

// jtOptions is what marks this job as the options job for code that finds it through its base
// class. The parameter table is the constant array above, shared by all instances, so it is
// pointed to and not copied.
TTaskOptions::TTaskOptions() {
  TypeIndex = jtOptions;
  Keyword = "options";
  Description = "Task option selection";
  ParamCount = OptionTableCount();
  ParamTable = kOptionTable;
}

// Returns rcOk when the option was stored or deliberately passed over, and another code when it
// was refused. The value is not const for a reason: the corrections below change the caller's
// object, so the caller sees the corrected number afterwards.
int32_t TTaskOptions::SetParam(TAbstractCircuit* circuit, int32_t id, TAbstractValue* value) {
  if (!value) return rcBadParameter;
  // Corrections on the value itself, as the system makes them.
  if (id >= 49 && id <= 62 && value->AsReal() < 0.001) value->SetReal(0.001);
  // These ids select an entry by index, and the clamp keeps the index within 0 to 2: -1 becomes 0
  // and 7 becomes 2. No warning is written for the change.
  if (id >= 64 && id <= 70) {
    if (value->AsInteger() < 0) value->SetInteger(0);
    if (value->AsInteger() > 2) value->SetInteger(2);
  }
  // A match returns at once, so an id listed in kPlainFields never reaches the switch below. Names
  // may share an id: "itl6" and "srcsteps" both have 36 and set the same field.
  for (const TOptionField& field : kPlainFields) {
    if (field.Id != id) continue;
    switch (field.Store) {
      case TStore::Real: Options.*field.Real = value->AsReal(); break;
      case TStore::Integer: Options.*field.Integer = value->AsInteger(); break;
      // Any nonzero integer sets the flag, and 0 clears it.
      case TStore::Flag: Options.*field.Flag = value->AsInteger() != 0; break;
    }
    return rcOk;
  }
  // Either pointer can be null, for instance when no circuit was passed. The cases below then skip
  // the assignment but still return rcOk, so the setting is lost without a message.
  TEvtCircuitData* events = circuit ? circuit->GetEventData() : nullptr;
  TConvergenceAidData* aid = circuit ? circuit->GetEnhancementData() : nullptr;
  switch (id) {
    case 9:
    case 33: {
      // At or below absolute zero every thermal voltage and temperature
      // ratio of the devices would divide by zero.
      double kelvin = value->AsReal() + kCelsiusOffset;
      // Written as a negated comparison so that a NaN is refused too, since every comparison with
      // NaN is false. -273.15 gives exactly 0 and is refused; -273 gives 0.15 and passes. The old
      // temperature stays in force after a refusal.
      if (!(kelvin > 0.0)) {
        WriteOptionWarning(circuit, std::string("WARNING - ") + (id == 9 ? "tnom" : "temp") +
                                        " option at or below absolute zero.  Ignored.");
        return rcBadValue;
      }
      (id == 9 ? Options.Tnom : Options.Temp) = kelvin;
      return rcOk;
    }
    case 20: {
      // The order indexes the integration coefficients and state vectors.
      int32_t order = value->AsInteger();
      // A refused order leaves MaxOrd as it was, so the earlier value goes on being used.
      if (order < 1 || order > 6) {
        WriteOptionWarning(circuit, "WARNING - maxord option outside 1 to 6.  Ignored.");
        return rcBadValue;
      }
      Options.MaxOrd = order;
      return rcOk;
    }
    // Accepted without effect. The option table does not mark "itl3" and "itl5" as settable, so
    // if_option reports them itself and does not come here.
    case 12:
    case 14: return rcOk;
    // Anything that begins with "trap", such as "trapezoidal", selects method 1, while "gear" has
    // to be written in full for method 2. Other text leaves Method unchanged and returns its own
    // error code.
    case 42: {
      std::string method;
      value->AsString(method);
      if (CiPrefix("trap", method.c_str())) Options.Method = 1;
      else if (CiEqual(method, "gear")) Options.Method = 2;
      else return rcUnknownIntegrationMethod;
      return rcOk;
    }
    // Giving the option is what counts: it switches the alternation off, and the value is not
    // read.
    case 100:
      if (events) events->OpAlternation = 0;
      return rcOk;
    case 101:
      if (aid) aid->RampTime = value->AsReal();
      return rcOk;
    case 102:
      if (events) events->MaxEventIterations = value->AsInteger();
      return rcOk;
    case 103:
      if (events) events->MaxOpAlternations = value->AsInteger();
      return rcOk;
    // Turns input limiting on without touching the step sizes, which options 105 and 106 set.
    case 104:
      if (aid) aid->InputLimitingEnabled = 1;
      return rcOk;
    // Setting a step also switches limiting on, because the step would otherwise have no effect
    // unless "convlimit" was given too. The relative step below follows the same rule.
    case 105:
      if (aid) {
        aid->AbsoluteStep = value->AsReal();
        aid->InputLimitingEnabled = 1;
      }
      return rcOk;
    case 106:
      if (aid) {
        aid->RelativeStep = value->AsReal();
        aid->InputLimitingEnabled = 1;
      }
      return rcOk;
    // Kept in the engine-wide references and not in the circuit, so it applies beyond the circuit
    // passed in, and it works with a null circuit as well.
    case 107: EngineReferences().AutoPartial = 1; return rcOk;
    case 108: {
      double rshunt = value->AsReal();
      // Keeps the division below away from zero and also refuses negative resistances. Unlike the
      // temperature case this returns rcOk, so the caller adds no error of its own to the warning.
      if (rshunt <= 1e-30) {
        WriteOptionWarning(circuit, "WARNING - Rshunt option too small.  Ignored.");
        return rcOk;
      }
      if (aid) {
        aid->ShuntEnabled = 1;
        // Stored as a conductance, the reciprocal of the resistance given: 1e12 ohms becomes
        // 1e-12.
        aid->ShuntConductance = 1.0 / rshunt;
      }
      return rcOk;
    }
    // Reached by ids without a case, among them 0, which the table gives to names such as "numdgt"
    // that are known but not handled.
    default: return rcNoSuchOption;
  }
}

// Fills value with a new object that the caller owns, and only when it returns rcOk; on any other
// code value is left as it was. There is a case for each id marked ptAsk in the option table, so a
// new row with ptAsk needs one here as well.
int32_t TTaskOptions::AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) {
  if (!circuit) return rcNoSuchOption;
  const TAbstractStatistics* s = circuit->GetStatistics();
  switch (id) {
    // The circuit keeps kelvin, and the caller expects the Celsius figure that an option card
    // would use.
    case 9: value = Real(circuit->GetNomTemp() - kCelsiusOffset); return rcOk;
    case 33: value = Real(circuit->GetTemp() - kCelsiusOffset); return rcOk;
    case 40: value = Integer(circuit->GetMaxEqNum()); return rcOk;
    default: break;
  }
  // The three questions above need only the circuit and are answered before this test, so they
  // work without statistics. Everything below reads from s.
  if (!s) return rcNoSuchOption;
  switch (id) {
    case 21: value = Integer(s->GetTotalIterations()); return rcOk;
    case 22: value = Integer(s->GetTransientIterations()); return rcOk;
    case 23: value = Integer(s->GetTransientPoints()); return rcOk;
    case 24: value = Integer(s->GetAcceptedPoints()); return rcOk;
    case 25: value = Integer(s->GetRejectedPoints()); return rcOk;
    // Counts the iterations since the mark was last set, not since the start of the run: a total
    // of 250 with the mark at 240 gives 10.
    case 35: value = Integer(s->GetTotalIterations() - s->GetIterationMark()); return rcOk;
    case 26: value = Real(s->GetAnalysisTime()); return rcOk;
    case 27: value = Real(s->GetTransientTime()); return rcOk;
    case 28: value = Real(s->GetLoadTime()); return rcOk;
    case 29: value = Real(s->GetDecompTime()); return rcOk;
    case 30: value = Real(s->GetSolveTime()); return rcOk;
    case 31: value = Real(s->GetTransientDecompTime()); return rcOk;
    case 32: value = Real(s->GetTransientSolveTime()); return rcOk;
    case 41: value = Real(s->GetReorderTime()); return rcOk;
    default: return rcNoSuchOption;
  }
}
