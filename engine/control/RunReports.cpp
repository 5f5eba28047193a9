/*
 * Turns engine failures into error lines; a fatal one also raises a warning box and sets the stop
 * flag. InstallEngineReports stores ReportFatalAndStop in the run state, so code that holds that
 * state can report through the pointer.
 */
#include "RunReports.h"

#include "EngineBoxes.h"
#include "EngineHooks.h"
#include "runtime/EngineRunState.h"

void ReportFatalAndStop(const std::string& message) {
  EngineMessages().WriteErrorLine(message);
  ShowEngineWarningBox(message);
  EngineRunState().StopFlag = -1;
}

void ENHreport_conv_prob(int kind, const char* name, const char* message) {
  TAbstractMessageSink& out = EngineMessages();
  out.WriteErrorLine("");
  const char* word = nullptr;
  // For a kind outside 0 to 5 word stays null, which selects the unknown-type message below.
  if (kind == 0 || kind == 1) word = "node";
  else if (kind == 2) word = "branch current";
  else if (kind >= 3 && kind <= 5) word = "instance";
  if (!word) {
    out.WriteErrorLine("ERROR: Unknown error type in ENHreport_conv_prob");
    return;
  }
  out.WriteErrorLine(std::string("WARNING: Convergence problems at ") + word + " (" + (name ? name : "") + ").  " +
                     (message ? message : ""));
}

void ReportUnimplementedCommand(const std::string& name) {
  EngineMessages().WriteErrorLine("Error: Control command not implemented (" + name + ")");
}

void InstallEngineReports() { EngineRunState().FatalReport = &ReportFatalAndStop; }
