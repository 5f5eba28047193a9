#pragma once
// Measured data read from a delimited text file into a grid, a row per line.
#include <string>

class TXPTreeList;

enum class TImportMode { imAppend, imReplace };

// Opens the file first: when it cannot be read the message is
// "Cannot open file <path>." and the grid keeps its rows. Otherwise
// (imReplace: after the grid's rows are removed) each line that is not blank
// becomes a row whose fields, split at the separator and trimmed of blanks,
// fill the columns from the first; fields beyond the last column are dropped.
// Lines end at CR LF, CR or LF; quotes have no meaning.
bool ImportTextFileToGrid(char separator, TXPTreeList& grid, const std::string& fileName, std::string& message,
                          TImportMode mode = TImportMode::imAppend);
