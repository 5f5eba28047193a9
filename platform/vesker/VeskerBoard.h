#pragma once
// The PCB editor stand-in's object table: one section of a fixture per
// object handle, values by name. The exports exchange values with it in
// the order of each query's value list.
#include <memory>
#include <span>
#include <string>
#include <vector>
#include "IniFiles.h"
#include "VeskerApi.h"

struct TVeskerPadLayer {
  uint8_t Shape = 0;
  int32_t XSize = 0;
  int32_t YSize = 0;
  int32_t Radius = 0;
  uint8_t Percentage = 0;
};

class TVeskerBoard {
public:
  // FALSE when the file does not exist (the table is then empty).
  bool LoadFixture(const std::string& path);
  bool Known(TPcbObjectHandle handle) const;
  std::string Value(TPcbObjectHandle handle, const std::string& name) const;
  void SetValue(TPcbObjectHandle handle, const std::string& name, const std::string& value);
  int32_t IntValue(TPcbObjectHandle handle, const std::string& name) const;

  // Mode 1 fills the caller's variables, any other mode stores them;
  // 1 for an unknown handle.
  int32_t Exchange(uint8_t mode, TPcbObjectHandle handle, std::span<const TPcbValueField> list, void* const* values);

  // Pad layers "L<n>=shape,xsize,ysize,radius,pct"; FALSE for an unknown
  // handle or a layer above 82.
  bool PadLayer(TPcbObjectHandle handle, uint8_t layer, TVeskerPadLayer& value) const;
  bool SetPadLayer(TPcbObjectHandle handle, uint8_t layer, const TVeskerPadLayer& value);

  // Class members "Members=A,B".
  std::vector<std::string> Members(TPcbObjectHandle handle) const;
  void SetMembers(TPcbObjectHandle handle, const std::vector<std::string>& members);

private:
  std::unique_ptr<TMemIniFile> ini_;
};

TVeskerBoard& Board();

std::string FromPcbText(const TPcbShortText& text);
void ToPcbText(const std::string& value, TPcbShortText& text);
