#pragma once
// What the frames' unit tests share: the front end's frames registered and
// every message box answered OK and kept, and what they compare as text: a
// list's strings and a parameter set ("Name=Value" each, a "*" after a
// component-level one).
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Classes.h"
#include "ImplEditorFrames.h"
#include "ParameterData.h"
#include "WinMessageBox.h"

namespace frame_text {
inline std::string Joined(const TStringList& list, const char* between = ",") {
  std::string text;
  for (int i = 0; i < list.Count(); ++i) text += (i ? between : "") + list.Strings(i);
  return text;
}

inline std::string ParameterSet(const TParameterDataList& list, const char* between = ",") {
  std::string text;
  for (int i = 0; i < list.Count(); ++i) {
    const TParameterData* p = list.Items(i);
    text += (i ? between : "") + p->Name + "=" + p->Value + (p->ComponentLevel ? "*" : "");
  }
  return text;
}

class FrameUnitTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterImplEditorFrames();
    SetMessageBoxProvider([this](const TMessageBoxRequest& r) {
      boxes.push_back(r.text);
      return IDOK;
    });
  }
  void TearDown() override { SetMessageBoxProvider(nullptr); }
  std::vector<std::string> boxes;
};
}  // namespace frame_text
