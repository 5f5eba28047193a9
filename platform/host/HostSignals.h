#pragma once
// SIGINT and SIGTERM while `halvard run` runs a deck do what the stop
// command does: the run ends as interrupted, with its listing deleted and
// the viewer's whole rows kept, and halvard prints its summary and exits
// with 130 or 143 as a shell expects of a process ended by that signal. The
// stop is sent on the main thread, when the engine next pumps; a second
// signal ends halvard at once. On a display (--show) a signal also closes
// the windows shown, before and after a run, so that halvard ends.
#include <string>

// From here on the two signals are caught.
void CatchStopSignals();
// Between the two calls a signal stops the run through the front end.
void SetRunInProgress(bool running);
// The windows on the display close at a signal.
void CloseWindowsOnStop();
// 128 + the signal's number once one arrived (130 for SIGINT, 143 for
// SIGTERM), else 0. Handles what arrived while nothing pumped.
int StopSignalExitCode();
