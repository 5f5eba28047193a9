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

class THostRunReport {
public:
  // Notes the files beside the deck as they are before the run.
  explicit THostRunReport(std::string deck);

  void PanelMessage(const TPanelMessage& message);
  void ErrorBox(const std::string& text);
  void DocumentOpened(const std::string& kind, const std::string& file);

  // Call once the run's files are written (the viewer's at its close).
  void CollectResults();
  // An error box, error messages or an error file: the run did not succeed.
  bool Failed() const;
  // "rc_lowpass: success, results in /dir (rc_lowpass.sim, 3 CSV, 3 PNG)"
  std::string Summary() const;

private:
  struct TFileStamp {
    int64_t inode = 0, size = 0, modified = 0;
    bool operator==(const TFileStamp&) const = default;
  };
  std::map<std::string, TFileStamp> Snapshot() const;
  bool IsResultName(const std::string& name) const;

  std::string deck_, folder_, base_;
  std::map<std::string, TFileStamp> before_;
  std::vector<std::string> results_;  // file names this run wrote
  std::vector<std::string> errorBoxes_;
  int errors_ = 0, warnings_ = 0;
  bool listingShown_ = false;  // the front end opened the listing: a run with warnings
};
