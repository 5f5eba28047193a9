#pragma once
// Document file ownership. The host marks every document one of its processes
// holds open with a lock file beside it ("~$" + file name + "_loc"); before a
// document that may be open in the host is overwritten, its lock file is read
// and the file is left alone when another machine, user or process holds it.
// The engine replaces its regression dump this way; the wizards write their
// model files with SaveStringsToFile.
#include <string>

class TStrings;

struct TFileOwnershipDetails {
  std::string ComputerName;
  std::string UserName;
  std::string ProcessID;
};

std::string GetOwnershipFileName(const std::string& documentPath);
// TRUE when the lock file exists and holds all three values. A lock file that
// exists but cannot be read raises std::runtime_error.
bool ReadOwnershipFile(const std::string& documentPath, TFileOwnershipDetails& details);
bool IsFileOwnedByOther(const std::string& documentPath, std::string& computerName, std::string& userName);

// mode 1: a "[Locked File]" line in the host's message panel; mode 2: a
// warning box; any other mode: nothing.
void ReportLockedFile(const std::string& documentPath, const std::string& computerName, const std::string& userName,
                      int mode);
void PostLockedFileMessage(const std::string& documentPath, const std::string& computerName,
                           const std::string& userName);
void ShowLockedFileWarning(const std::string& documentPath, const std::string& computerName,
                           const std::string& userName);

// Puts the temporary file's content at the target path. The target is never
// deleted first: the temporary file is renamed over it, after being copied
// into the target's folder when it lies on another file system, so that a
// failure leaves the old target intact. TRUE when the target holds the new
// content or nothing had to be done; FALSE when the target is locked (the
// temporary file is then deleted) or the replacement failed, in which case
// both files are kept and keptPath (when given) names the file that holds
// the new content.
bool ReplaceDocumentFile(const std::string& temporaryPath, const std::string& targetPath,
                         std::string* keptPath = nullptr);

// Writes the lines, each ended by CR LF, as 8-bit text in the Windows code
// page (see AnsiText.h): a byte that begins no UTF-8 character is written as
// it is, a character the page lacks becomes "?". FALSE, with a "[Locked
// File]" message and nothing written, when another owner holds the file.
// When the host has the file open, its document hears of the change before
// the write and after it, also when the write fails. The lines go to a
// temporary file beside the target that then replaces it, so a failed write
// leaves the old file whole; the failure is raised as EFCreateError. A host
// call that fails is raised as EHostCall.
bool SaveStringsToFile(const TStrings& lines, const std::string& fileName);

std::string GetComputerNameText();
std::string GetUserNameText();
std::string GetProcessIdText();
