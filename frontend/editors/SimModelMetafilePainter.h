#pragma once
// The model preview as a metafile file: a schematic component's simulation
// model run in one of its characteristic circuits and its chart drawn at one
// of three sizes, in colour or grey.
#include <string>
#include <vector>

#include "CharacteristicCircuits.h"
#include "HostSim.h"
#include "SimModelPreview.h"

struct TPreviewPictureSize {
  int width, height;
  double scale;  // drawing scale of the chart
};
// Size index 0: 256 pixels wide at scale 1; 1 and 2: 512 at 1.5; the height
// the width times 0.7, taken up. False for any other index.
bool PreviewPictureSize(int32_t sizeIndex, TPreviewPictureSize& size);

class TSimModelMetafilePainter : public TInterfacedObject<ISimModelPainter> {
public:
  HRESULT SetComponent(ISch_Component* component, ISch_Implementation* implementation) override;
  // A circuit index outside the list or an unknown size index fails and
  // writes nothing; so does a file that cannot be written.
  HRESULT PaintToFile(int32_t circuitIndex, bool grey, int32_t sizeIndex, const WideString& fileName) override;

  const std::vector<TCharacteristicCircuit*>& Circuits() const { return circuits_; }
  const std::string& Message() const { return message_; }

private:
  void Paint(int32_t circuitIndex, bool grey, const TPreviewPictureSize& size, const std::string& fileName);
  TIntf<ISch_Component> component_;
  TIntf<ISch_Implementation> implementation_;
  TSimModelPreviewRun run_;
  std::string message_ = kNoPreviewAvailable;
  std::vector<TCharacteristicCircuit*> circuits_;
};
