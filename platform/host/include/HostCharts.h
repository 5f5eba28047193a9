#pragma once
// The waveform viewer's charts as the front end's model preview uses them: a
// chart collection (the charts of one data document) that draws its current
// chart into a device context, and a chart that fits its waveforms.
#include <cstdint>

#include "HostBase.h"

class IPlotwellChart : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{6C0E2B57-91D3-4A8F-B7E4-2D5F18A9C063}");
  // The X axis takes the data's range again; the drawing follows.
  virtual HRESULT FitWaveforms() = 0;
};

class IPlotwellChartCollection : public IInterface {
public:
  static constexpr TGUID IID = MakeGUID("{A3F71D08-5E6B-4C29-8D14-7B9E0C2F46D5}");
  // Draws the current chart over the DC's logical area: its window extent
  // from its window origin under MM_ANISOTROPIC, else its clip box. dc is a
  // device-context handle.
  virtual HRESULT Draw(uintptr_t dc) = 0;
  // The active chart of the document, or its first; none without charts.
  virtual HRESULT GetCurrentChart(IPlotwellChart** out) = 0;
};
