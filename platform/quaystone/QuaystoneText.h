#pragma once
// The workspace's interfaces pass wide texts; its own tables keep UTF-8.
#include <string>
#include "SysUtils.h"

namespace quaystone {
inline std::string W(const WideString& s) { return WideToUtf8(s); }
}  // namespace quaystone
