/*
 * Answers the host's questions about model descriptions, turning the stored UTF-8 text into wide
 * strings and refusing an index outside the lists.
 */
#include "ServerModels.h"
#include "SysUtils.h"

TIntf<TServerModel> TServerModel::Create(const std::string& modelName, uint8_t flag, uint8_t value) {
  return TIntf<TServerModel>(new TServerModel(modelName, flag, value));
}

HRESULT TServerModel::GetModelName(WideString& name) {
  name = Utf8ToWide(modelName_);
  return S_OK;
}

HRESULT TServerModel::GetName(int32_t index, const char*& name) {
  name = nullptr;
  if (index < 0 || size_t(index) >= names_.size()) return E_FAIL;
  // Points into names_ without a copy, so it holds only while the model lives and no further
  // AddName moves the strings. With two names, indexes 0 and 1 answer; -1 and 2 give null and
  // E_FAIL.
  name = names_[size_t(index)].c_str();
  return S_OK;
}

TIntf<TModelDatafile> TModelDatafile::Create(const std::string& fileName) {
  return TIntf<TModelDatafile>(new TModelDatafile(fileName));
}

HRESULT TModelDatafile::GetFileName(WideString& fileName) {
  fileName = Utf8ToWide(fileName_);
  return S_OK;
}

HRESULT TModelDatafile::GetModelName(int32_t index, WideString& name) {
  name.clear();
  if (index < 0 || size_t(index) >= models_.size()) return E_FAIL;
  name = Utf8ToWide(models_[size_t(index)]);
  return S_OK;
}
