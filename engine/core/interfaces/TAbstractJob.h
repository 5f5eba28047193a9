/*
 * Defines the abstract contract between a simulation task, its analysis jobs and its options. A
 * task hands out its job list and, separately, its options job; jobs take parameters by numeric
 * id, then are initialised and run against a circuit passed in on each call. The options job is
 * itself a job, but also carries a plain struct of values with inline readers, so reading an
 * option costs no virtual call.
 */
#pragma once
// Analysis jobs and the options job as the circuit, the reader and the code
// models see them, and the task that holds them. The virtual operations keep
// the system's order.
#include <cstdint>
#include <memory>
#include <string>

#include "TDeviceObjectList.h"
#include "TParameterDescriptor.h"
#include "TPellarObject.h"

class TAbstractCircuit;
// Declared only, yet AskParam returns it in a unique_ptr: code that destroys such a pointer needs
// the full definition of this class.
class TAbstractValue;

// Job type indexes.
enum : int32_t {
  // Numbering starts at 1 and runs on without gaps to 10 for jtSensitivity. Inserting an entry
  // shifts those after it: one placed before jtNoise would move it from 9 to 10.
  jtOptions = 1,
  jtAC,
  jtDCTransfer,
  jtOperatingPoint,
  jtTransient,
  jtPoleZero,
  jtTransferFunction,
  jtDistortion,
  jtNoise,
  jtSensitivity
};
// Output domains.
enum : int32_t { jdNone = 0, jdTime = 1, jdFrequency = 2, jdSweep = 3 };

class TAbstractJob : public TPellarObject {
public:
  const char* ClassName() const override { return "TAbstractJob"; }
  virtual const char* GetName() const = 0;
  virtual void SetName(const char* name) = 0;
  virtual int32_t GetTypeIndex() const = 0;
  virtual void GetKeyword(std::string& keyword) const = 0;
  virtual void GetDescription(std::string& text) const = 0;
  virtual int32_t GetParamCount() const = 0;
  virtual const TParameterDescriptor* GetParamTable() const = 0;
  virtual int32_t GetDomain() const = 0;
  virtual bool GetDoIc() const = 0;
  // The value stays the caller's.
  virtual int32_t SetParam(TAbstractCircuit* circuit, int32_t id, TAbstractValue* value) = 0;
  // On return the unique_ptr holds the result, so ownership passes to the caller, unlike the value
  // given to SetParam.
  virtual int32_t AskParam(TAbstractCircuit* circuit, int32_t id, std::unique_ptr<TAbstractValue>& value) = 0;
  virtual int32_t Init(TAbstractCircuit* circuit) = 0;
  virtual int32_t Run(TAbstractCircuit* circuit, bool restart) = 0;

  // Turns a null name into an empty view, since building a string_view from a null pointer is
  // undefined. The view borrows the characters GetName returns and must not outlive them.
  std::string_view NameText() const {
    const char* name = GetName();
    return name ? std::string_view(name) : std::string_view();
  }
};

// A class of its own rather than an alias, so other headers can forward-declare it.
class TAbstractJobList : public TDeviceObjectList<TAbstractJob> {};

// The simulator options, as the dispatch copies them into the circuit and as
// the code models read them (plain fields, read inline).
struct TOptionValues {
  // Kelvin: 300.15 is 27 degrees Celsius.
  double Temp = 300.15, Tnom = 300.15;
  int32_t MaxOrd = 2, Method = 1, Bypass = 1;
  int32_t Itl1 = 100, Itl2 = 50, Itl4 = 40, SrcSteps = 10, GminSteps = 10;
  double MinBreak = 0, AbsTol = 1e-12, PivTol = 1e-13, PivRel = 1e-3, RelTol = 1e-3, ChgTol = 1e-14;
  double VnTol = 1e-6, Gmin = 1e-12, DelMin = 0, TrTol = 7, DefL = 1e-4, DefW = 1e-4, DefAD = 0, DefAS = 0;
  bool OldLimit = false, NoOpIter = false, TryToCompact = false, BadMos3 = false, KeepOpInfo = false;
  double BoolL = 0, BoolH = 4.5, BoolT = 1.5;
  // The defaults are not uniform: the Load, Drive and Current pairs hold 1.5 then 0.5, the Prop,
  // Tran, User and Vth pairs 0.5 then 1.5.
  double PropMns = 0.5, PropMxs = 1.5, TranMns = 0.5, TranMxs = 1.5, LoadMns = 1.5, LoadMxs = 0.5;
  double DriveMns = 1.5, DriveMxs = 0.5, CurrentMns = 1.5, CurrentMxs = 0.5, UserMns = 0.5, UserMxs = 1.5;
  double VthMns = 0.5, VthMxs = 1.5, AdcStep = 0.01;
  int32_t TpMnTyMx = 0, TtMnTyMx = 0, LdMnTyMx = 0, DrvMnTyMx = 0, IMnTyMx = 0, VthMnTyMx = 0, UserMnTyMx = 0;
  int32_t SimWarn = 0;
};

// Still abstract: it adds the stored values but implements none of the job's pure virtual
// operations, so a concrete options job must supply them.
class TAbstractTaskOptions : public TAbstractJob {
public:
  // A reference to the live struct, not a snapshot: a later SetTemp shows through it, and it is
  // valid only while this job exists.
  const TOptionValues& Values() const { return Options; }
  double GetTemp() const { return Options.Temp; }
  void SetTemp(double kelvin) { Options.Temp = kelvin; }
  double GetTnom() const { return Options.Tnom; }
  double GetBoolL() const { return Options.BoolL; }
  double GetBoolH() const { return Options.BoolH; }
  double GetBoolT() const { return Options.BoolT; }
  double GetPropMns() const { return Options.PropMns; }
  double GetPropMxs() const { return Options.PropMxs; }
  double GetTranMns() const { return Options.TranMns; }
  double GetTranMxs() const { return Options.TranMxs; }
  double GetLoadMns() const { return Options.LoadMns; }
  double GetLoadMxs() const { return Options.LoadMxs; }
  double GetDriveMns() const { return Options.DriveMns; }
  double GetDriveMxs() const { return Options.DriveMxs; }
  double GetCurrentMns() const { return Options.CurrentMns; }
  double GetCurrentMxs() const { return Options.CurrentMxs; }
  double GetUserMns() const { return Options.UserMns; }
  double GetUserMxs() const { return Options.UserMxs; }
  double GetVthMns() const { return Options.VthMns; }
  double GetVthMxs() const { return Options.VthMxs; }
  double GetAdcStep() const { return Options.AdcStep; }
  int32_t GetTpMnTyMx() const { return Options.TpMnTyMx; }
  int32_t GetTtMnTyMx() const { return Options.TtMnTyMx; }
  int32_t GetLdMnTyMx() const { return Options.LdMnTyMx; }
  int32_t GetIMnTyMx() const { return Options.IMnTyMx; }
  int32_t GetVthMnTyMx() const { return Options.VthMnTyMx; }
  int32_t GetUserMnTyMx() const { return Options.UserMnTyMx; }
  int32_t GetSimWarn() const { return Options.SimWarn; }

protected:
  // Protected so that a derived options job can write the fields directly; from outside, only Temp
  // has a setter here.
  TOptionValues Options;
};

class TAbstractTask : public TPellarObject {
public:
  const char* ClassName() const override { return "TAbstractTask"; }
  virtual TAbstractTaskOptions* GetOptions() const = 0;
  virtual TAbstractJobList* GetJobs() const = 0;
  virtual std::string GetName() const = 0;
  virtual void SortJobs() = 0;
  virtual bool HasJobs() const = 0;
};
