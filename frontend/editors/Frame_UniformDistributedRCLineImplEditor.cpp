// Transmission Line / Uniform Distributed RC: a length and an optional
// number of lumped segments.
#include "ImplEditorFrames.h"
#include "Frame_FixedFieldImplEditor.h"

// Edits the length and segment count of a U element and writes its card: three pins, the model,
// then the two values. RequiresModel answers true because the card refers to @MODEL.
class TUniformDistributedRCImplEditorFrame : public TFixedFieldFrame<TSimImplEditor> {
public:
  explicit TUniformDistributedRCImplEditorFrame(TComponent* owner) : TFixedFieldFrame(owner) {
    ReadForm({{"Length", "", true, 1, "Edit_Length"}, {"No. Segments", "", true, 2, "Edit_NumSegments"}});
  }
  void GetSpicePrefix(std::string& prefix) override { prefix = "U"; }
  void GetModelPins(TStringList& list) override { SetModelPins(list, {"1", "2", "3"}); }
  bool RequiresModel() override { return true; }
  void GetNetlistTemplate(std::string& text) override {
    // The name is quoted because it contains a blank. The part from the question mark to the last
    // bar is written only when the segment count has a value.
    text = "@DESIGNATOR %1 %2 %3 @MODEL L=@LENGTH ?\"NO. SEGMENTS\"|N=@\"NO. SEGMENTS\"|";
  }
};

void RegisterUniformDistributedRCLineImplEditorFrame() {
  RegisterImplEditor("Transmission Line", "Uniform Distributed RC",
                     ImplEditorClass<TUniformDistributedRCImplEditorFrame>(), "");
}
