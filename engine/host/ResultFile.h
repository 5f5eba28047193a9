#pragma once
// A result file of the run (listing, error file, sweep data, regression
// dump) written whole or not at all: the text goes to a file created
// exclusively beside the target and replaces the target only when the run
// commits it, so that a crash, a kill or a failed write never leaves a
// truncated file where a complete one stood. What a crash leaves is the
// hidden temporary file ".<name>.~XXXXXX", the partial text for a post-mortem,
// until the next run of the deck removes it.
#include <string>

#include "runtime/EngineUtils.h"

class TResultFile {
public:
  TResultFile() = default;
  TResultFile(const TResultFile&) = delete;
  TResultFile& operator=(const TResultFile&) = delete;
  ~TResultFile() { Discard(); }  // not committed: the previous file stays

  // False when the target's folder takes no new file or the target is not a
  // regular file (a folder, a device) that a rename could replace.
  bool Open(const std::string& target);
  bool IsOpen() const { return File.IsOpen(); }
  bool Write(const std::string& text);
  // Puts the text at the target through the file-ownership unit's move-over
  // (a locked target is left alone). False when a write failed, the target
  // is locked or the rename failed; keptPath then names the file that holds
  // the new text, or is empty when nothing was kept.
  bool Commit(std::string* keptPath = nullptr);
  // Drops the text; the target stays as it was.
  void Discard();
  const std::string& Target() const { return TargetName; }
  // Removes the temporary files of this target that a run which died left
  // (those that no live process holds).
  static void RemoveAbandoned(const std::string& target);

private:
  TTextFile File;
  std::string TargetName, TemporaryName;
  bool WriteFailed = false;
};
