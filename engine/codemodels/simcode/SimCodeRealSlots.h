#pragma once
// The simulated device's real state slots, which the device and the
// interpreter both read and write.
#include <cstdint>

namespace simcode_slots {
enum : int32_t {
  rPresent = 0, rPrevious = 1, rPwr = 2, rGnd = 3, rVil = 4, rVih = 5, rVol = 6, rVoh = 7,
  rV3s = 8, rRol = 9, rRoh = 10, rR3s = 11, rSimTemp = 12
};
}  // namespace simcode_slots
