#pragma once
// Hidden temporary files that become result files when complete. A process
// killed at once (SIGKILL, a crash) leaves them behind, and nothing else
// would ever remove them. So a temporary file is held, with an advisory lock
// on its descriptor, for as long as its writer lives, and the next run of
// the same deck removes those that no live process holds: a concurrent run's
// files stay. (On Windows an open file cannot be deleted; the lock gives the
// same rule here.)
#include <functional>
#include <string>
#include "WinTypes.h"

// mkstemp on the pattern (its last six characters "XXXXXX"), held by the
// descriptor it answers, or -1 with errno set. The pattern becomes the name.
WINAPI_EXPORT int CreateHeldTempFile(std::string& pattern);
// Removes every regular file of the folder whose name `abandoned` accepts and
// that no live process holds; answers how many went.
WINAPI_EXPORT int RemoveAbandonedTempFiles(const std::string& folder,
                                           const std::function<bool(const std::string& name)>& abandoned);
// "<prefix>" followed by exactly n characters that mkstemp makes.
WINAPI_EXPORT bool EndsWithTempSuffix(const std::string& name, const std::string& prefix, std::size_t n = 6);
