#pragma once
// Model descriptions handed to the host: a model (name, flag, value and a
// list of names) and a model data file (file name and its model names).
#include <string>
#include <vector>
#include "HostModels.h"

class TServerModel : public TInterfacedObject<IServerModel> {
public:
  // Counted: the host may keep the description after the caller lets go.
  static TIntf<TServerModel> Create(const std::string& modelName, uint8_t flag, uint8_t value);
  void AddName(const std::string& name) { names_.push_back(name); }
  int NameCount() const { return int(names_.size()); }
  const std::string& Name(int index) const { return names_.at(size_t(index)); }
  const std::string& ModelName() const { return modelName_; }

  HRESULT GetModelName(WideString& name) override;
  HRESULT GetFlag(uint8_t& flag) override {
    flag = flag_;
    return S_OK;
  }
  HRESULT GetValue(uint8_t& value) override {
    value = value_;
    return S_OK;
  }
  HRESULT GetNameCount(int32_t& count) override {
    count = int32_t(names_.size());
    return S_OK;
  }
  HRESULT GetName(int32_t index, const char*& name) override;

private:
  TServerModel(const std::string& modelName, uint8_t flag, uint8_t value)
      : modelName_(modelName), flag_(flag), value_(value) {}
  std::string modelName_;
  uint8_t flag_, value_;
  std::vector<std::string> names_;  // each handed out zero-terminated
};

class TModelDatafile : public TInterfacedObject<IModelDatafile> {
public:
  static TIntf<TModelDatafile> Create(const std::string& fileName);
  void AddModelName(const std::string& name) { models_.push_back(name); }
  int ModelCount() const { return int(models_.size()); }
  const std::string& ModelName(int index) const { return models_.at(size_t(index)); }
  const std::string& FileName() const { return fileName_; }

  HRESULT GetFileName(WideString& fileName) override;
  HRESULT GetModelCount(int32_t& count) override {
    count = int32_t(models_.size());
    return S_OK;
  }
  HRESULT GetModelName(int32_t index, WideString& name) override;

private:
  explicit TModelDatafile(const std::string& fileName) : fileName_(fileName) {}
  std::string fileName_;
  std::vector<std::string> models_;
};
