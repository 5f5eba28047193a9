#pragma once
// What the viewer could not do is never silent: it goes to stderr and, when
// the workspace manager is loaded, to the host's message panel as an error.
#include <string>

// "Plotwell: <what> <subject>: <reason>". Allocates nothing to reach stderr,
// so it also serves when memory has run out.
void ReportViewerFailure(const char* what, const std::string& subject, const char* reason);
