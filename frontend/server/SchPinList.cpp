/*
 * Builds pin records from host pins and lists those that belong to a chosen part. CreateFromPin
 * copies the texts as UTF-8 and keeps the host pin beside them; both listing methods empty the
 * caller's list, then filter pins_ through Selected, which also accepts pins of part 0.
 */
#include "SchPinList.h"
#include "ClientHolder.h"

std::unique_ptr<TSchPin> TSchPin::CreateFromPin(ISch_Pin* pin) {
  int32_t part = 0;
  WideString designator, name;
  CheckHost(pin->GetOwnerPartId(part), "GetOwnerPartId");
  CheckHost(pin->GetDesignator(designator), "GetDesignator");
  CheckHost(pin->GetName(name), "GetName");
  auto p = std::make_unique<TSchPin>(part, WideToUtf8(designator), WideToUtf8(name));
  p->Pin = TIntf<ISch_Pin>(pin);
  return p;
}

bool IsPartListed(const std::string& partsText, int part) {
  // Items are compared as text: "1, 3" gives "1", then " 3", which becomes "3" and matches part 3,
  // while "03" would not.
  std::string rest = partsText;
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string item = rest.substr(0, comma);
    rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
    item.erase(std::remove(item.begin(), item.end(), ' '), item.end());
    if (!item.empty() && item == std::to_string(part)) return true;
  }
  return false;
}

bool TSchPinList::Selected(const TSchPin& pin, int partId, const std::string& partsText) const {
  return pin.PartId == partId || pin.PartId == 0 || IsPartListed(partsText, pin.PartId);
}

void TSchPinList::GetPinDesignators(int partId, TStringList& list, const std::string& partsText) const {
  list.Clear();
  for (auto& p : pins_)
    if (Selected(*p, partId, partsText)) list.Add(p->Designator);
}

void TSchPinList::GetPinCaptions(int partId, TStringList& list, const std::string& partsText) const {
  // The pointers added here stay owned by pins_, so they must not be used after Clear.
  list.Clear();
  for (auto& p : pins_)
    if (Selected(*p, partId, partsText)) list.AddObject(p->Designator + " (" + p->Name + ")", p.get());
}
