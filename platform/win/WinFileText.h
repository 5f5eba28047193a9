#pragma once
// A whole file read into a string with the system's calls: the library's
// streams build the C++ locale at their first use and copy through their own
// buffers, which a batch run's few small reads (settings, the registry)
// would pay for alone.
#include <string>

#include "WinTypes.h"

// False when the file cannot be opened; what cannot be read past the open
// (a folder) reads as empty, and a read that fails part way keeps what came.
WINAPI_EXPORT bool ReadFileText(const std::string& path, std::string& text);
