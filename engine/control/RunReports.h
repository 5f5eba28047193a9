#pragma once
// Reports of the engine that the control language owns: the fatal report
// that stops a run, the convergence-problem report and the report of control
// commands that are not implemented.
#include <string>

// Writes the message to the error file, shows it in a warning box with an OK
// button (the message-box provider answers at once in a batch run) and sets
// the stop flag. The run then ends as unable to complete (12), keeping its
// error file; only Pellar_Stop makes a run "interrupted".
void ReportFatalAndStop(const std::string& message);

void ENHreport_conv_prob(int kind, const char* name, const char* message);
void ReportUnimplementedCommand(const std::string& name);

// Installs the fatal report into the engine's run state (called when a run
// begins, so that the heap's reports reach it).
void InstallEngineReports();
