/*
 * Gives analysis jobs one stock implementation of the job interface, so that a derived job sets
 * the protected fields and overrides only what it does itself. The base is a template parameter,
 * which lets an interface derived from TAbstractJob receive the same implementation.
 */
#pragma once
// The base of every analysis job and of the options job: what a job says of
// itself, with do-nothing parameter access, initialisation and run.
#include <cstdint>
#include <memory>
#include <string>

#include "ResultCodes.h"
#include "TAbstractJob.h"

template <class Base = TAbstractJob>
class TJobBase : public Base {
public:
  const char* ClassName() const override { return "TJob"; }
  const char* GetName() const override { return Name; }
  // Only the pointer is kept, so the text must outlive the job.
  void SetName(const char* name) override { Name = name; }
  int32_t GetTypeIndex() const override { return TypeIndex; }
  void GetKeyword(std::string& keyword) const override { keyword = Keyword; }
  void GetDescription(std::string& text) const override { text = Description; }
  int32_t GetParamCount() const override { return ParamCount; }
  const TParameterDescriptor* GetParamTable() const override { return ParamTable; }
  int32_t GetDomain() const override { return Domain; }
  bool GetDoIc() const override { return DoIc; }
  // Each parameter is refused here, so a job that fills ParamTable has to override these two as
  // well.
  int32_t SetParam(TAbstractCircuit*, int32_t, TAbstractValue*) override { return rcBadParameter; }
  int32_t AskParam(TAbstractCircuit*, int32_t, std::unique_ptr<TAbstractValue>&) override { return rcBadParameter; }
  int32_t Init(TAbstractCircuit*) override { return rcOk; }
  int32_t Run(TAbstractCircuit*, bool) override { return rcOk; }

protected:
  const char* Name = nullptr;  // interned
  int32_t TypeIndex = 0;
  std::string Keyword;
  std::string Description;
  int32_t ParamCount = 0;
  const TParameterDescriptor* ParamTable = nullptr;
  int32_t Domain = jdNone;
  bool DoIc = false;
};

using TJob = TJobBase<>;
using TJobList = TAbstractJobList;
