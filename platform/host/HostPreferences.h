#pragma once
// The host's own preference dialog ("Client:SetupPreferences"): a server's
// preference pages, listed on the left and embedded one at a time in a
// holder; OK and Apply save the modified pages, then the server's
// preferences; Cancel saves nothing.
#include <string>
#include "HostServer.h"

// parameters: "Server=NAME|PageName=P1|PageName2=P2...". False (traced as a
// failure) when the server or a page cannot be had.
bool RunPreferencesDialog(IServerModule* server, const std::string& parameters);
