#pragma once
// A chart's result file, written through the one writer: a temporary file
// beside its final name moved over it when complete, so that a reader never
// sees half a file and a write that fails leaves the earlier file as it was.
#include <string>

#include "WinFileWriter.h"

class TOutputFile : public TReplacingFile {
public:
  explicit TOutputFile(std::string path) : TReplacingFile(std::move(path), 0644) {}
  // Removes the temporary chart files of the document base (the data
  // document's path without its extension, file name part only) in the
  // folder that a viewer which died left: those no live process holds.
  static void RemoveAbandoned(const std::string& folder, const std::string& base);
};
