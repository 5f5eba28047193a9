#pragma once
// The control language's part of starting an engine run: every unit of this
// folder that keeps state across runs is reset here, and the reports that
// lower layers call are installed. The simulation object calls it from its
// constructor.
void ResetControlLanguage();
