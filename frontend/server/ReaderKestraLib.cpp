/*
 * Goes through a model file line by line and adds each model or subcircuit name it defines to the
 * datafile, with the simulator's prefix in front. The document kind decides which definitions
 * count: models, subcircuits or, for a library, both. Continuation lines are joined first, so a
 * definition is whole on one line.
 */
#include "ReaderKestraLib.h"
#include "ClientApi.h"
#include "ClientHolder.h"
#include "ServerModels.h"
#include "SpiceText.h"
#include "StringHelpers.h"

namespace {
// The comparison is exact, so the line must already be trimmed and in upper case.
bool TakeKeyword(const std::string& line, const char* keyword, std::string& token) {
  if (line.rfind(keyword, 0) != 0) return false;
  std::string rest = line.substr(std::char_traits<char>::length(keyword));
  NextSpiceToken(rest, true, token);
  return true;
}
}  // namespace

void TReaderKestraLib::AddName(TModelDatafile& datafile, const std::string& name) const {
  // With prefix "SIMetrix_", Q1 becomes "SIMetrix_Q1"; a name that already has the prefix is not
  // given it twice.
  datafile.AddModelName(StartsText(prefix_, name) ? name : prefix_ + name);
}

bool TReaderKestraLib::Read(TModelDatafile& datafile) {
  const std::string& file = datafile.FileName();
  if (!VFS_FileExists(file)) return false;
  const std::string kind = GetDocumentKindOf(file);
  if (SameText(kind, "MDL")) kind_ = kModelFile;
  else if (SameText(kind, "CKT")) kind_ = kSubcircuitFile;
  else if (SameText(kind, "LB")) {
    kind_ = kSimetrixLibrary;
    prefix_ = "SIMetrix_";
  } else return false;
  lines_.Clear();
  LoadLinesThroughVfs(file, lines_);
  JoinContinuationLines(lines_, false);
  for (int i = 0; i < lines_.Count(); ++i) {
    const std::string line = UpperCase(Trim(lines_.Strings(i)));
    std::string name;
    // Applies to the names that follow: after ".SIMULATOR SIMPLIS" they get "SIMPLIS_".
    if (TakeKeyword(line, ".SIMULATOR", name)) prefix_ = name + "_";
    else if (TakeKeyword(line, ".MODEL", name)) {
      if (kind_ != kSubcircuitFile && !name.empty()) AddName(datafile, name);
    } else if (TakeKeyword(line, ".SUBCKT", name) && kind_ != kModelFile) {
      // Names enclosed in "$" are left out, but their bodies are still skipped below.
      bool hidden = name.size() >= 2 && name.front() == '$' && name.back() == '$';
      if (!hidden && !name.empty()) AddName(datafile, name);
      // The body's names are the subcircuit's own; only lines that begin
      // with the keywords count, as a comment may mention them.
      for (int depth = 1; depth > 0 && i + 1 < lines_.Count();) {
        const std::string body = UpperCase(Trim(lines_.Strings(++i)));
        if (body.rfind(".SUBCKT", 0) == 0) ++depth;
        else if (body.rfind(".ENDS", 0) == 0) --depth;
      }
    }
  }
  return true;
}
