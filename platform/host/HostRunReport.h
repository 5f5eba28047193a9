#pragma once
// What `halvard run` tells the terminal about one simulation. The host has no
// screen, so it answers for what a person would see: the message panel's
// errors and warnings as they arrive, the front end's boxes and the documents
// it opens to report the run's status, and the files the run left beside the
// deck. The outcome comes only from those; nothing here guesses at results.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One line of the workspace's message panel as the host receives it.
struct TPanelMessage {
  std::string Kind;  // "[Error]", "[Warning]" ...
  std::string Text, Document, CallbackParameters;
};

// "deck.nsx:4: error: text" for a message of an error or warning kind (the
// text without its own leading "Error - " or "Error on line 4: "); empty
// for the other kinds.
std::string TerminalLine(const TPanelMessage& message);

// A message of an error kind ("[Error]", "[Fatal Error]", "[Panic]").
bool IsErrorMessage(const TPanelMessage& message);

// A box's or file's text on one terminal line: its line breaks (CR, LF or
// both) become "; ", blank lines go.
std::string OneTerminalLine(const std::string& text);

class THostRunReport {
public:
  // Notes the files beside the deck as they are before the run.
  explicit THostRunReport(std::string deck);

  void PanelMessage(const TPanelMessage& message);
  void ErrorBox(const std::string& text);
  void DocumentOpened(const std::string& kind, const std::string& file);
  // A text of the status bar: the engine leaves its final status there, and
  // an incomplete or interrupted run says so nowhere else.
  void StatusText(const std::string& text);

  // Call once the run's files are written (the viewer's at its close).
  void CollectResults();
  // The lines of the error file this run wrote that did not reach the panel,
  // each as "deck.nsx: text" ("deck.nsx:4: text" where it names its line).
  std::vector<std::string> ErrorFileLines() const;
  // An error box, error messages, an error file, or a run that did not
  // complete or was interrupted: the run did not succeed.
  bool Failed() const;
  bool Interrupted() const { return ending_ == TEnding::Interrupted; }
  // "rc_lowpass: success, results in /dir (rc_lowpass.sim, 3 CSV, 3 PNG)"
  std::string Summary() const;

private:
  struct TFileStamp {
    int64_t inode = 0, size = 0, modified = 0;
    bool operator==(const TFileStamp&) const = default;
  };
  std::map<std::string, TFileStamp> Snapshot() const;
  bool IsResultName(const std::string& name) const;
  std::string ErrorFile() const;  // the error file among the results, or empty

  std::string deck_, folder_, base_;
  std::map<std::string, TFileStamp> before_;
  std::vector<std::string> results_;  // file names this run wrote
  std::vector<std::string> errorBoxes_;
  std::vector<std::string> panelTexts_;  // what the panel showed, without kind words
  enum class TEnding { Completed, Incomplete, Interrupted };
  TEnding ending_ = TEnding::Completed;
  std::string endingText_;  // the status text that ended the run, as the engine wrote it
  int errors_ = 0, warnings_ = 0;
  std::string firstError_;     // the first error's text, for the summary of a run that did not complete
  bool listingShown_ = false;  // the front end opened the listing: a run with warnings
};
