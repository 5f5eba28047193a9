#include "XPPageControl.h"

namespace {
// By TImage.
constexpr const char* kResourceNames[TThemePageControlData::tiCount] = {"TABPANEEDGE", "TABITEMTOP", "TABITEMTOPLEFT",
                                                                        "TABITEMTOPRIGHT", "TABITEMTOPBOTH"};
std::unique_ptr<TThemePageControlData>& TheInstance() {
  static std::unique_ptr<TThemePageControlData> instance;
  return instance;
}
}  // namespace

TThemePageControlData::TThemePageControlData() {
  for (int i = 0; i < tiCount; ++i) images_[i] = std::make_unique<TAlphaImage>(kResourceNames[i]);
}

TThemePageControlData& TThemePageControlData::Instance() {
  auto& instance = TheInstance();
  if (!instance) instance.reset(new TThemePageControlData());
  return *instance;
}

void TThemePageControlData::Free() { TheInstance().reset(); }
bool TThemePageControlData::Loaded() { return TheInstance() != nullptr; }

// The holder is made at start-up, inside the load table's construction, so
// that it outlives the table's shutdown at exit.
void InitThemePageControlData() { (void)TheInstance(); }
void FreeThemePageControlData() { TThemePageControlData::Free(); }
