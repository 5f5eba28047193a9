/*
 * Selects one document's temporary chart files by name, for RemoveAbandonedTempFiles to deal with.
 */
#include "OutputFile.h"

#include "WinTempFiles.h"

void TOutputFile::RemoveAbandoned(const std::string& folder, const std::string& base) {
  const std::string prefix = "." + base;
  // The 12 are the underscore, five characters like .csv. and the six-character suffix.
  RemoveAbandonedTempFiles(folder, [&prefix](const std::string& name) {
    // ".<base>_<chart>.csv.XXXXXX" and ".<base>_<chart>.png.XXXXXX"
    if (name.size() < prefix.size() + 12 || name.compare(0, prefix.size() + 1, prefix + "_") != 0) return false;
    const std::string head = name.substr(0, name.size() - 6);
    return (head.ends_with(".csv.") || head.ends_with(".png.")) && EndsWithTempSuffix(name, head);
  });
}
