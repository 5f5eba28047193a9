#pragma once
// The one table of module names the libraries look each other up by, as the
// system writes them; the Windows services map them onto the files here
// ("Quaystone.DLL" -> "Quaystone.so"), comparing case-insensitively.
#include <string_view>

inline constexpr std::string_view kQuaystoneModule = "Quaystone.DLL";
inline constexpr std::string_view kPlotwellModule = "Plotwell.dll";
inline constexpr std::string_view kKestraModule = "Kestra.dll";
inline constexpr std::string_view kPellarModule = "pellar.dll";
inline constexpr std::string_view kRavelinModule = "Ravelin.dll";
inline constexpr std::string_view kVeskerModule = "Vesker.dll";
inline constexpr std::string_view kSchModule = "Sch.dll";
