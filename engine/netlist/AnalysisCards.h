#pragma once
// The dot cards of the second pass: analysis cards create the jobs of the
// deck's task and set their parameters by keyword, option cards set the
// options job, .nodeset and .ic set node values, .set runs the control
// language's set command, and .end ends the pass. "*PLOT" comments feed the
// list of requested outputs. Every problem is appended to its card's error
// text; only .end stops the pass.
#include <cstdint>

class TAbstractCircuit;
class TAbstractJob;
class TAbstractTask;
class TNode;
struct TCard;
struct TSymbolTable;
struct wordlist;

// True only for ".end".
bool ParseAnalysisCard(TAbstractCircuit* circuit, TSymbolTable* table, TCard* card, TNode* ground, TAbstractTask* task);
void ParseOptionsCard(TAbstractCircuit* circuit, TAbstractJob* options, TCard* card, TSymbolTable* table);
// Id of the simulator's node parameter of that keyword, -1 when none.
int32_t FindNodeParam(const char* keyword);

// The requested outputs, in the order first seen, without duplicates
// (compared ignoring case). Each "*PLOT" card names its analysis ("TRAN",
// "AC" ...): its outputs are the requests of that analysis's charts only.
void ReadPlotRequestCard(TCard* card);
// A request of the analysis given (none: of every analysis).
void AddPlotRequest(const char* name, const char* analysis = nullptr);
void ResetPlotRequestList();
// A new list the caller frees: the requests of the analysis, by its plot
// name ("Transient Analysis") or its card's keyword ("TRAN"); none: every
// request.
wordlist* CopyPlotRequestList(const char* analysis = nullptr);

// Once every card is read: an output node of .tf or .noise that no device
// terminal is bound to is an error on its card.
void CheckAnalysisOutputNodes(TAbstractCircuit* circuit);

// Installs ParseAnalysisCard as the device pass's dot-card reader.
void InstallAnalysisCardParser();
