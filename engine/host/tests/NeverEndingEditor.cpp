// A misbehaving PCB editor: it answers every class member index, so the
// member list never ends.
#include "VeskerApi.h"

extern "C" __attribute__((visibility("default"))) int32_t PcbApi_GetMemberFromClassAt(TPcbObjectHandle, int32_t,
                                                                                      TPcbShortText* name) {
  if (name) name->Length = 0;
  return 0;
}
