#pragma once
// A component's schematic pins: part id, designator, name and the host pin.
#include <memory>
#include <string>
#include <vector>
#include "Classes.h"
#include "HostSch.h"

class TSchPin : public TObject {
public:
  TSchPin(int partId, std::string designator, std::string name)
      : PartId(partId), Designator(std::move(designator)), Name(std::move(name)) {}
  static std::unique_ptr<TSchPin> CreateFromPin(ISch_Pin* pin);
  int PartId;
  std::string Designator, Name;
  TIntf<ISch_Pin> Pin;
};

class TSchPinList {
public:
  void Add(std::unique_ptr<TSchPin> pin) { pins_.push_back(std::move(pin)); }
  int Count() const { return int(pins_.size()); }
  TSchPin* Items(int index) const { return pins_.at(size_t(index)).get(); }
  void Clear() { pins_.clear(); }
  // Pins of the part, of part 0 and of the parts listed in partsText ("1, 3").
  void GetPinDesignators(int partId, TStringList& list, const std::string& partsText) const;
  // The same pins as "designator (name)", each with its TSchPin.
  void GetPinCaptions(int partId, TStringList& list, const std::string& partsText) const;

private:
  bool Selected(const TSchPin& pin, int partId, const std::string& partsText) const;
  std::vector<std::unique_ptr<TSchPin>> pins_;
};

// "1, 3" holds 3: items separated by ",", blanks ignored.
bool IsPartListed(const std::string& partsText, int part);
