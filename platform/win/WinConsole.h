#pragma once
// Console control events: SIGINT arrives as CTRL_C_EVENT, SIGTERM as
// CTRL_CLOSE_EVENT. Windows calls the handlers on a thread of their own; here
// the signal only marks the event (all a signal handler may safely do) and
// the handlers run on the thread that next looks at its message queue, as
// a plug-in's pump inside a long call does, or that calls
// DispatchConsoleEvents. The first signal of a kind goes to the handlers;
// a second one ends the process as it would without them.
#include "WinTypes.h"

constexpr DWORD CTRL_C_EVENT = 0, CTRL_CLOSE_EVENT = 2;

using PHANDLER_ROUTINE = BOOL (*)(DWORD ctrlType);

// Adds (add true) or removes the handler; the first added installs the
// signal handlers. The latest handler added is asked first; one that answers
// TRUE ends the event's round.
WINAPI_EXPORT BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add);
// Runs the handlers of the events that arrived since the last call.
WINAPI_EXPORT void DispatchConsoleEvents();
// A descriptor that becomes readable when a signal arrives, so that a wait
// for the display wakes for it (-1 before the first handler is added).
WINAPI_EXPORT int ConsoleEventDescriptor();
