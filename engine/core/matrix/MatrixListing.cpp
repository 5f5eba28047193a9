// The matrix listing: a picture of the structure (or the values) with a
// summary, written to the simulation's listing or collected as lines.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "EFatalError.h"
#include "ResultCodes.h"
#include "TListingSink.h"
#include "TMatrixFrame.h"

namespace {

// State shared by all matrices of the process: where Print sends its lines. The sink is a plain
// pointer that is not owned, so whoever sets it must keep it alive or set it back to nil.
struct TMatrixFrameUnit {
  TListingSink* Listing = nullptr;
};
TMatrixFrameUnit Unit;

// printf's %W.PE (or %-W.PE) written with the C locale's '.', whatever the
// process locale says.
std::string FormatE(double v, int width, int precision, bool leftAlign = false) {
  // The precisions used here are at most 5, so the longest text is 13 characters, as in
  // -1.23456E-308.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision);
  std::string s(buf, r.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  // The width is a minimum: -1.2346E+00 has 11 characters and stays whole in a width of 10,
  // pushing the rest of its line one to the right.
  if (int(s.size()) < width) {
    if (leftAlign) s.append(size_t(width) - s.size(), ' ');
    else s.insert(0, size_t(width) - s.size(), ' ');
  }
  return s;
}

std::string FormatInt(int64_t v, int width) {
  std::string s = std::to_string(v);
  if (int(s.size()) < width) s.insert(0, size_t(width) - s.size(), ' ');
  return s;
}

// For percentages: the density passed here is at most 100, which the buffer holds with ease, while
// a huge double in fixed form would not fit.
std::string FormatFixed2(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  return std::string(buf, r.ptr);
}

}  // namespace

void SetMatrixListing(TListingSink* sink) { Unit.Listing = sink; }

// Also turns off the fill-in setting, which is kept outside Unit.
void ResetMatrixFrameUnit() {
  Unit = TMatrixFrameUnit{};
  SetMatrixFillinsOneAtATime(false);
}

// The lines are built even with no sink set, so the effects of PrintLines on the elements and on
// Error are the same either way.
void TMatrixFrame::Print(bool printReordered, bool data, bool header) {
  std::vector<std::string> lines;
  PrintLines(lines, printReordered, data, header);
  if (Unit.Listing)
    for (const std::string& line : lines) Unit.Listing->WriteLine(line);
}

void TMatrixFrame::PrintToStrings(std::vector<std::string>& lines, bool printReordered, bool data, bool header) {
  PrintLines(lines, printReordered, data, header);
}

void TMatrixFrame::PrintLines(std::vector<std::string>& lines, bool printReordered, bool data, bool header) {
  if (!IsValid()) return;
  // The loops below read the elements, while the current factors may so far stand only in the
  // plan's packed arrays.
  PutFactorsInElements();
  const std::string dots(20, '.');
  // print order: internal when reordered, else ascending external index
  THeapArray<int32_t> rowOrder, colOrder;
  try {
    // Positions count from 1, so slot 0 stays unused. Nothing has been added to lines yet, so
    // running out of memory leaves them as they were.
    rowOrder.Resize(size_t(Size) + 1);
    colOrder.Resize(size_t(Size) + 1);
  } catch (const EFatalError&) {
    Error = rcOutOfMemory;
    return;
  }
  for (int32_t i = 1; i <= Size; ++i) rowOrder[i] = colOrder[i] = i;
  // Sorts internal positions by their external numbers: with positions 1, 2, 3 holding externals
  // 3, 1, 2, the order becomes 2, 3, 1.
  if (!printReordered) {
    std::sort(rowOrder.Data() + 1, rowOrder.Data() + Size + 1,
              [&](int32_t a, int32_t b) { return IntToExtRowMap[a] < IntToExtRowMap[b]; });
    std::sort(colOrder.Data() + 1, colOrder.Data() + Size + 1,
              [&](int32_t a, int32_t b) { return IntToExtColMap[a] < IntToExtColMap[b]; });
  }
  if (header) {
    lines.push_back(dots);
    lines.push_back("MATRIX SUMMARY");
    lines.push_back("");
    lines.push_back("Size of matrix = " + std::to_string(Size) + " x " + std::to_string(Size) + ".");
    if (Reordered && printReordered) lines.push_back("Matrix has been reordered.");
    lines.push_back("");
    lines.push_back(Factored ? "Matrix after factorization:" : "Matrix before factorization:");
  }
  int32_t columns = header ? 75 : 80;
  // A value takes 11 characters instead of one, so a strip holds 7 columns with the header (76 /
  // 10) and 8 without (81 / 10).
  if (data) columns = (columns + 1) / 10;
  double largest = 0.0, smallest = std::numeric_limits<double>::max();
  int64_t printed = 0;
  // Wide matrices are printed in strips: 20 columns at 7 each give 1 to 7, 8 to 14 and 15 to 20,
  // each strip with all rows.
  for (int32_t first = 1; first <= Size; first += columns) {
    const int32_t last = std::min(Size, first + columns - 1);
    if (data) {
      std::string line = "    ";
      for (int32_t j = first; j <= last; ++j) {
        line += ' ';
        line += FormatInt(IntToExtColMap[colOrder[j]], 10);
      }
      lines.push_back(line);
      lines.push_back("");
    } else if (printReordered) {
      lines.push_back("Columns " + std::to_string(first) + " to " + std::to_string(last) + ".");
    } else {
      lines.push_back("Columns " + std::to_string(IntToExtColMap[colOrder[first]]) + " to " +
                      std::to_string(IntToExtColMap[colOrder[last]]) + ".");
    }
    for (int32_t i = 1; i <= Size; ++i) {
      const int32_t row = rowOrder[i];
      // Only the reordered structure picture labels rows by position; listings with values show
      // external numbers, as their column headings do.
      std::string line = FormatInt(printReordered && !data ? i : IntToExtRowMap[row], 4);
      std::string imag = "    ";
      if (!data) line += " ";
      for (int32_t j = first; j <= last; ++j) {
        const int32_t col = colOrder[j];
        TMatrixElement* e = (row == col && Diag[row]) ? Diag[row] : FindInCol(row, col, false);
        if (e) {
          if (data) {
            line += ' ';
            line += FormatE(e->Real, 10, 4);
            imag += ' ';
            // One narrower than the real part, which leaves room for the j and keeps both lines at
            // 11 characters per column.
            imag += FormatE(e->Imag, 9, 3);
            imag += 'j';
          } else {
            line += "x";
          }
          const double mag = Magnitude(e);
          largest = std::max(largest, mag);
          // Stored zeros count as entries for the density but are passed over here, so the
          // smallest is the least nonzero magnitude, or the largest double when there is none.
          if (mag != 0.0) smallest = std::min(smallest, mag);
          ++printed;
        } else {
          line += data ? "        ..." : ".";
          imag += std::string(11, ' ');
        }
      }
      lines.push_back(line);
      if (Complex && data) lines.push_back(imag);
    }
  }
  if (!header) return;
  lines.push_back("Largest element in matrix = " + FormatE(largest, 1, 5, true) + ".");
  lines.push_back("Smallest element in matrix = " + FormatE(smallest, 1, 5, true) + ".");
  double largestDiag = 0.0, smallestDiag = std::numeric_limits<double>::max();
  for (int32_t i = 1; i <= Size; ++i) {
    if (!Diag[i]) continue;
    // Once factored, the diagonal holds the reciprocals of the pivots, since elimination inverts
    // them in place. Unlike above, a zero here does count as the smallest.
    const double mag = Magnitude(Diag[i]);
    largestDiag = std::max(largestDiag, mag);
    smallestDiag = std::min(smallestDiag, mag);
  }
  const char* kind = Factored ? "diagonal" : "pivot";
  lines.push_back(std::string("Largest ") + kind + " element = " + FormatE(largestDiag, 1, 5, true) + ".");
  lines.push_back(std::string("Smallest ") + kind + " element = " + FormatE(smallestDiag, 1, 5, true) + ".");
  // Stored entries over all places: 10 entries in a 4 x 4 matrix give 62.50%. An empty matrix
  // would divide by zero.
  const double density = Size == 0 ? 0.0 : double(printed) * 100.0 / (double(Size) * double(Size));
  lines.push_back("Density = " + FormatFixed2(density) + "%.");
  if (!NeedsOrdering) lines.push_back("Number of fill-ins = " + std::to_string(Fillins) + ".");
  lines.push_back(dots);
  lines.push_back("");
}
