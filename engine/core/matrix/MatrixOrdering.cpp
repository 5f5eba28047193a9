// Markowitz ordering with threshold pivoting on the linked elements: the
// pivot search, the row and column exchanges and the elimination of a step.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "EFatalError.h"
#include "ResultCodes.h"
#include "TMatrixFrame.h"

namespace {

constexpr int32_t LargestShort = 32766;
constexpr int32_t LargestProduct = 2147483646;
constexpr int32_t TiesMultiplier = 5;

int32_t Product(int32_t rowCount, int32_t colCount) {
  if ((rowCount > LargestShort && colCount != 0) || (colCount > LargestShort && rowCount != 0)) {
    const double p = double(rowCount) * double(colCount);
    return p < double(LargestProduct) ? int32_t(p) : LargestProduct;
  }
  return rowCount * colCount;
}

struct TRealElimination {
  static bool IsZero(const TMatrixElement* e) { return e->Real == 0.0; }
  static void Invert(TMatrixElement* e) { e->Real = 1.0 / e->Real; }
  static void Scale(TMatrixElement* e, const TMatrixElement* by) { e->Real *= by->Real; }
  static void MulSub(TMatrixElement* t, const TMatrixElement* a, const TMatrixElement* b) {
    t->Real -= a->Real * b->Real;
  }
};

struct TComplexElimination {
  static bool IsZero(const TMatrixElement* e) { return std::fabs(e->Real) + std::fabs(e->Imag) == 0.0; }
  static void Invert(TMatrixElement* e) {
    // the larger part first, as in the refactor
    if (std::fabs(e->Real) >= std::fabs(e->Imag)) {
      const double r = e->Imag / e->Real;
      const double re = 1.0 / (e->Real + r * e->Imag);
      e->Real = re;
      e->Imag = -r * re;
    } else {
      const double r = e->Real / e->Imag;
      const double im = -1.0 / (e->Imag + r * e->Real);
      e->Real = -r * im;
      e->Imag = im;
    }
  }
  static void Scale(TMatrixElement* e, const TMatrixElement* by) {
    const double re = e->Real * by->Real - e->Imag * by->Imag;
    e->Imag = e->Real * by->Imag + e->Imag * by->Real;
    e->Real = re;
  }
  static void MulSub(TMatrixElement* t, const TMatrixElement* a, const TMatrixElement* b) {
    t->Real -= a->Real * b->Real - a->Imag * b->Imag;
    t->Imag -= a->Real * b->Imag + a->Imag * b->Real;
  }
};

}  // namespace

int32_t TMatrixFrame::OrderAndFactorImpl(double relThreshold, double absThreshold) {
  if (!IsValid()) return rcInvalidMatrix;
  Error = rcOk;
  if (relThreshold <= 0.0 || relThreshold > 1.0) relThreshold = RelThreshold;
  RelThreshold = relThreshold;
  if (absThreshold < 0.0) absThreshold = AbsThreshold;
  AbsThreshold = absThreshold;
  int32_t step = 1;
  try {
    if (!NeedsOrdering) {
      // Keep the old order while its pivots stay large enough.
      for (; step <= Size; ++step) {
        TMatrixElement* pivot = Diag[step];
        if (!pivot) break;
        const double largest = FindLargestInCol(pivot->NextInCol);
        if (!(largest * RelThreshold < Magnitude(pivot))) break;
        if (Complex)
          RowColElimination<TComplexElimination>(pivot);
        else
          RowColElimination<TRealElimination>(pivot);
        if (Error > rcFatalLimit) return Error;
      }
      if (step > Size) {
        Reordered = true;
        Factored = true;
        if (PlanValid) Plan.LoadFactors(Complex);
        else if (!BuildPlan()) return Error;
        return Error;
      }
    }
    if (!RowsLinked) LinkRows();
    if (!InternalVectorsAllocated) CreateInternalVectors();
    PlanValid = false;
    InitActiveLinks(step);
    CountMarkowitz(step);
    MarkowitzProducts(step);
    MaxRowCountInLowerTri = -1;
    for (; step <= Size; ++step) {
      TMatrixElement* pivot = SearchForPivot(step);
      if (!pivot) return MatrixIsSingular(step);
      ExchangeRowsAndCols(pivot, step);
      if (Complex)
        RowColElimination<TComplexElimination>(pivot);
      else
        RowColElimination<TRealElimination>(pivot);
      if (Error > rcFatalLimit) return Error;
      UpdateMarkowitzNumbers(pivot);
      AdvanceActiveLinks(pivot);
    }
  } catch (const EFatalError&) {
    Error = rcOutOfMemory;
    return Error;
  }
  NeedsOrdering = false;
  Reordered = true;
  Factored = true;
  BuildPlan();
  return Error;
}

void TMatrixFrame::CountMarkowitz(int32_t step) {
  for (int32_t i = step; i <= Size; ++i) {
    int32_t count = -1;
    TMatrixElement* e = FirstInRow[i];
    while (e && e->Col < step) e = e->NextInRow;
    for (; e; e = e->NextInRow) ++count;
    MarkowitzRow[i] = count;
  }
  for (int32_t i = step; i <= Size; ++i) {
    int32_t count = -1;
    TMatrixElement* e = FirstInCol[i];
    while (e && e->Row < step) e = e->NextInCol;
    for (; e; e = e->NextInCol) ++count;
    MarkowitzCol[i] = count;
  }
}

void TMatrixFrame::MarkowitzProducts(int32_t step) {
  Singletons = 0;
  for (int32_t i = step; i <= Size; ++i) {
    MarkowitzProd[i] = Product(MarkowitzRow[i], MarkowitzCol[i]);
    if (MarkowitzProd[i] == 0) ++Singletons;
  }
}

TMatrixElement* TMatrixFrame::SearchForPivot(int32_t step) {
  if (Singletons != 0) {
    if (TMatrixElement* p = SearchForSingleton(step)) {
      SelectionMethod = 's';
      return p;
    }
  }
  if (TMatrixElement* p = QuicklySearchDiagonal(step)) {
    SelectionMethod = 'q';
    return p;
  }
  if (TMatrixElement* p = SearchDiagonal(step)) {
    SelectionMethod = 'd';
    return p;
  }
  SelectionMethod = 'e';
  return SearchEntireMatrix(step);
}

double TMatrixFrame::FindLargestInCol(TMatrixElement* e) const {
  double largest = 0.0;
  for (; e; e = e->NextInCol) largest = std::max(largest, Magnitude(e));
  return largest;
}

double TMatrixFrame::FindBiggestInColExclude(TMatrixElement* e, int32_t step) const {
  const int32_t row = e->Row;
  TMatrixElement* p = *ColActive[e->Col];
  while (p && p->Row < step) p = p->NextInCol;
  double largest = 0.0;
  for (; p; p = p->NextInCol)
    if (p->Row != row) largest = std::max(largest, Magnitude(p));
  return largest;
}

TMatrixElement* TMatrixFrame::SearchForSingleton(int32_t step) {
  int32_t* prod = MarkowitzProd.Data();
  int32_t* scan = prod + Size + 1;
  prod[Size + 1] = prod[step];
  int32_t singletons = Singletons--;
  prod[step - 1] = 0;  // ends the scan below the step
  auto acceptable = [&](TMatrixElement* p) {
    const double mag = Magnitude(p);
    return mag > AbsThreshold && mag > RelThreshold * FindBiggestInColExclude(p, step);
  };
  while (singletons-- > 0) {
    while (*scan-- != 0) {
    }
    int32_t i = int32_t(scan - prod) + 1;
    if (i < step) break;
    if (i > Size) i = step;
    if (TMatrixElement* p = Diag[i]) {
      if (acceptable(p)) return p;
      continue;
    }
    auto firstInRow = [&]() {
      TMatrixElement* p = FirstInRow[i];
      while (p && p->Col < step) p = p->NextInRow;
      return p;
    };
    if (MarkowitzCol[i] == 0) {
      TMatrixElement* p = FirstInCol[i];
      while (p && p->Row < step) p = p->NextInCol;
      if (!p) break;  // the reduced column is empty: singular
      if (acceptable(p)) return p;
      if (MarkowitzRow[i] == 0) {
        p = firstInRow();
        if (!p) break;
        if (acceptable(p)) return p;
      }
    } else {
      TMatrixElement* p = firstInRow();
      if (!p) break;
      if (acceptable(p)) return p;
    }
  }
  ++Singletons;
  return nullptr;
}

TMatrixElement* TMatrixFrame::QuicklySearchDiagonal(int32_t step) {
  int32_t* prod = MarkowitzProd.Data();
  int32_t minProduct = std::numeric_limits<int32_t>::max();
  TMatrixElement* chosen = nullptr;
  prod[Size + 1] = prod[step];
  prod[step - 1] = -1;
  for (int32_t* scan = prod + Size + 2;;) {
    --scan;
    while (*scan >= minProduct) --scan;
    int32_t i = int32_t(scan - prod);
    if (i < step) break;
    if (i > Size) i = step;
    TMatrixElement* diag = Diag[i];
    if (!diag) continue;
    const double mag = Magnitude(diag);
    if (mag <= AbsThreshold) continue;
    if (*scan == 1) {
      // One other element in the row and one in the column, placed
      // symmetrically and no larger: take it without further search.
      TMatrixElement* inRow = FirstInRow[i];
      while (inRow && (inRow->Col < step || inRow->Col == i)) inRow = inRow->NextInRow;
      TMatrixElement* inCol = FirstInCol[i];
      while (inCol && (inCol->Row < step || inCol->Row == i)) inCol = inCol->NextInCol;
      if (inRow && inCol && inRow->Col == inCol->Row &&
          mag >= std::max(Magnitude(inRow), Magnitude(inCol)))
        return diag;
    }
    minProduct = *scan;
    chosen = diag;
  }
  if (chosen && Magnitude(chosen) <= RelThreshold * FindBiggestInColExclude(chosen, step))
    chosen = nullptr;
  return chosen;
}

TMatrixElement* TMatrixFrame::SearchDiagonal(int32_t step) {
  int32_t* prod = MarkowitzProd.Data();
  int32_t minProduct = std::numeric_limits<int32_t>::max();
  TMatrixElement* chosen = nullptr;
  double ratioOfAccepted = 0.0;
  int32_t ties = 0;
  prod[Size + 1] = prod[step];
  for (int32_t j = Size + 1; j > step; --j) {
    const int32_t product = prod[j];
    if (product > minProduct) continue;
    const int32_t i = j > Size ? step : j;
    TMatrixElement* diag = Diag[i];
    if (!diag) continue;
    const double mag = Magnitude(diag);
    if (mag <= AbsThreshold) continue;
    const double largest = FindBiggestInColExclude(diag, step);
    if (mag <= RelThreshold * largest) continue;
    if (product < minProduct) {
      chosen = diag;
      minProduct = product;
      ratioOfAccepted = largest / mag;
      ties = 0;
    } else {
      ++ties;
      const double ratio = largest / mag;
      if (ratio < ratioOfAccepted) {
        chosen = diag;
        ratioOfAccepted = ratio;
      }
      if (int64_t(ties) >= int64_t(minProduct) * TiesMultiplier) return chosen;
    }
  }
  return chosen;
}

TMatrixElement* TMatrixFrame::SearchEntireMatrix(int32_t step) {
  TMatrixElement* chosen = nullptr;
  TMatrixElement* largestElement = nullptr;
  double largestMag = 0.0, ratioOfAccepted = 0.0;
  int64_t minProduct = std::numeric_limits<int64_t>::max();
  int64_t ties = 0;
  for (int32_t i = step; i <= Size; ++i) {
    TMatrixElement* e = FirstInCol[i];
    while (e && e->Row < step) e = e->NextInCol;
    const double largestInCol = FindLargestInCol(e);
    if (largestInCol == 0.0) continue;
    for (; e; e = e->NextInCol) {
      const double mag = Magnitude(e);
      if (mag > largestMag) {
        largestMag = mag;
        largestElement = e;
      }
      const int64_t product = int64_t(MarkowitzRow[e->Row]) * MarkowitzCol[e->Col];
      if (product <= minProduct && mag > RelThreshold * largestInCol && mag > AbsThreshold) {
        if (product < minProduct) {
          chosen = e;
          minProduct = product;
          ratioOfAccepted = largestInCol / mag;
          ties = 0;
        } else {
          ++ties;
          const double ratio = largestInCol / mag;
          if (ratio < ratioOfAccepted) {
            chosen = e;
            ratioOfAccepted = ratio;
          }
          if (ties >= minProduct * TiesMultiplier) return chosen;
        }
      }
    }
  }
  if (chosen) return chosen;
  if (largestMag == 0.0) {
    Error = rcSingularMatrix;
    return nullptr;
  }
  Error = rcOk;
  return largestElement;
}

void TMatrixFrame::ExchangeRowsAndCols(TMatrixElement* pivot, int32_t step) {
  const int32_t row = pivot->Row, col = pivot->Col;
  PivotsOriginalRow = row;
  PivotsOriginalCol = col;
  if (row == step && col == step) return;
  int32_t* prod = MarkowitzProd.Data();
  auto track = [&](int32_t i, int32_t old) {
    prod[i] = Product(MarkowitzRow[i], MarkowitzCol[i]);
    if ((prod[i] == 0) != (old == 0)) {
      if (old == 0)
        --Singletons;
      else
        ++Singletons;
    }
  };
  if (row == col) {
    RowExchange(step, row);
    ColExchange(step, col);
    std::swap(prod[step], prod[row]);
    std::swap(Diag[row], Diag[step]);
    return;
  }
  const int32_t oldStep = prod[step], oldRow = prod[row], oldCol = prod[col];
  if (row != step) {
    RowExchange(step, row);
    NumberOfInterchangesIsOdd = !NumberOfInterchangesIsOdd;
    track(row, oldRow);
  }
  if (col != step) {
    ColExchange(step, col);
    NumberOfInterchangesIsOdd = !NumberOfInterchangesIsOdd;
    track(col, oldCol);
    Diag[col] = FindInCol(col, col, false);
  }
  if (row != step) Diag[row] = FindInCol(row, row, false);
  Diag[step] = FindInCol(step, step, false);
  track(step, oldStep);
}

namespace {

// The lists of two indices trade places as wholes; their active links go with
// them, except a link that is the list head itself, which stays with its slot.
void SwapActive(THeapArray<TMatrixElement**>& active, THeapArray<TMatrixElement*>& heads,
                int32_t a, int32_t b) {
  TMatrixElement** la = active[a];
  TMatrixElement** lb = active[b];
  active[a] = lb == &heads[b] ? &heads[a] : lb;
  active[b] = la == &heads[a] ? &heads[b] : la;
}

}  // namespace

void TMatrixFrame::InitActiveLinks(int32_t step) {
  for (int32_t i = 1; i <= Size; ++i) {
    TMatrixElement** c = &FirstInCol[i];
    while (*c && (*c)->Row < step) c = &(*c)->NextInCol;
    ColActive[i] = c;
    TMatrixElement** r = &FirstInRow[i];
    while (*r && (*r)->Col < step) r = &(*r)->NextInRow;
    RowActive[i] = r;
  }
}

// After the step: the pivot row leaves every column it touches, the pivot
// column every row.
void TMatrixFrame::AdvanceActiveLinks(TMatrixElement* pivot) {
  const int32_t step = pivot->Row;
  for (TMatrixElement* e = FirstInRow[step]; e; e = e->NextInRow)
    if (e->Col >= step && *ColActive[e->Col] == e) ColActive[e->Col] = &e->NextInCol;
  for (TMatrixElement* e = FirstInCol[step]; e; e = e->NextInCol)
    if (e->Row >= step && *RowActive[e->Row] == e) RowActive[e->Row] = &e->NextInRow;
}

// Swaps rows row1 < row2: every element of either row changes place in its
// column list, which stays sorted by row.
void TMatrixFrame::RowExchange(int32_t row1, int32_t row2) {
  if (row1 > row2) std::swap(row1, row2);
  TMatrixElement* r1 = FirstInRow[row1];
  TMatrixElement* r2 = FirstInRow[row2];
  while (r1 || r2) {
    TMatrixElement *e1 = nullptr, *e2 = nullptr;
    int32_t col;
    if (!r2 || (r1 && r1->Col < r2->Col)) {
      e1 = r1;
      col = r1->Col;
      r1 = r1->NextInRow;
    } else if (!r1 || r2->Col < r1->Col) {
      e2 = r2;
      col = r2->Col;
      r2 = r2->NextInRow;
    } else {
      e1 = r1;
      e2 = r2;
      col = r1->Col;
      r1 = r1->NextInRow;
      r2 = r2->NextInRow;
    }
    ExchangeColElements(row1, e1, row2, e2, col);
  }
  std::swap(MarkowitzRow[row1], MarkowitzRow[row2]);
  std::swap(FirstInRow[row1], FirstInRow[row2]);
  SwapActive(RowActive, FirstInRow, row1, row2);
  std::swap(IntToExtRowMap[row1], IntToExtRowMap[row2]);
  ExtToIntRowMap[IntToExtRowMap[row1]] = row1;
  ExtToIntRowMap[IntToExtRowMap[row2]] = row2;
}

void TMatrixFrame::ColExchange(int32_t col1, int32_t col2) {
  if (col1 > col2) std::swap(col1, col2);
  TMatrixElement* c1 = FirstInCol[col1];
  TMatrixElement* c2 = FirstInCol[col2];
  while (c1 || c2) {
    TMatrixElement *e1 = nullptr, *e2 = nullptr;
    int32_t row;
    if (!c2 || (c1 && c1->Row < c2->Row)) {
      e1 = c1;
      row = c1->Row;
      c1 = c1->NextInCol;
    } else if (!c1 || c2->Row < c1->Row) {
      e2 = c2;
      row = c2->Row;
      c2 = c2->NextInCol;
    } else {
      e1 = c1;
      e2 = c2;
      row = c1->Row;
      c1 = c1->NextInCol;
      c2 = c2->NextInCol;
    }
    ExchangeRowElements(col1, e1, col2, e2, row);
  }
  std::swap(MarkowitzCol[col1], MarkowitzCol[col2]);
  std::swap(FirstInCol[col1], FirstInCol[col2]);
  SwapActive(ColActive, FirstInCol, col1, col2);
  std::swap(IntToExtColMap[col1], IntToExtColMap[col2]);
  ExtToIntColMap[IntToExtColMap[col1]] = col1;
  ExtToIntColMap[IntToExtColMap[col2]] = col2;
}

namespace {

// Moves the elements at index a (e1) and b (e2), a < b, of one linked list to
// each other's place; next/index select the list (column or row links).
template <TMatrixElement* TMatrixElement::*Next, int32_t TMatrixElement::*Index>
void ExchangeInList(TMatrixElement** head, int32_t a, TMatrixElement* e1, int32_t b,
                    TMatrixElement* e2) {
  TMatrixElement** above1 = head;
  while (*above1 && (*above1)->*Index < a) above1 = &((*above1)->*Next);
  if (e1 && e2) {
    // both present: swap their positions
    TMatrixElement** above2 = &(e1->*Next);
    while (*above2 != e2) above2 = &((*above2)->*Next);
    if (above2 == &(e1->*Next)) {
      *above1 = e2;
      e1->*Next = e2->*Next;
      e2->*Next = e1;
    } else {
      TMatrixElement* after1 = e1->*Next;
      *above1 = e2;
      *above2 = e1;
      std::swap(e1->*Next, e2->*Next);
      e2->*Next = after1;
    }
  } else if (e1) {
    // e1 moves down to just before the first index beyond b
    *above1 = e1->*Next;
    TMatrixElement** at = above1;
    while (*at && (*at)->*Index < b) at = &((*at)->*Next);
    e1->*Next = *at;
    *at = e1;
  } else {
    // e2 moves up to where index a would sit
    TMatrixElement** above2 = above1;
    while (*above2 != e2) above2 = &((*above2)->*Next);
    *above2 = e2->*Next;
    e2->*Next = *above1;
    *above1 = e2;
  }
  if (e1) e1->*Index = b;
  if (e2) e2->*Index = a;
}

}  // namespace

void TMatrixFrame::ExchangeColElements(int32_t row1, TMatrixElement* e1, int32_t row2,
                                       TMatrixElement* e2, int32_t col) {
  // row1 is the step: the search starts where the active part does
  ExchangeInList<&TMatrixElement::NextInCol, &TMatrixElement::Row>(ColActive[col], row1, e1,
                                                                    row2, e2);
}

void TMatrixFrame::ExchangeRowElements(int32_t col1, TMatrixElement* e1, int32_t col2,
                                       TMatrixElement* e2, int32_t row) {
  ExchangeInList<&TMatrixElement::NextInRow, &TMatrixElement::Col>(RowActive[row], col1, e1,
                                                                    col2, e2);
}

template <class Kind>
void TMatrixFrame::RowColElimination(TMatrixElement* pivot) {
  if (Kind::IsZero(pivot)) {
    MatrixIsSingular(pivot->Row);
    return;
  }
  Kind::Invert(pivot);
  for (TMatrixElement* upper = pivot->NextInRow; upper; upper = upper->NextInRow) {
    Kind::Scale(upper, pivot);
    TMatrixElement** above = &upper->NextInCol;
    for (TMatrixElement* lower = pivot->NextInCol; lower; lower = lower->NextInCol) {
      const int32_t row = lower->Row;
      while (*above && (*above)->Row < row) above = &(*above)->NextInCol;
      TMatrixElement* sub = *above;
      if (!sub || sub->Row > row) sub = CreateFillin(row, upper->Col, above);
      Kind::MulSub(sub, upper, lower);
      above = &sub->NextInCol;
    }
  }
}

TMatrixElement* TMatrixFrame::CreateFillin(int32_t row, int32_t col, TMatrixElement** above) {
  TMatrixElement* e = CreateElement(row, col, above, true, RowActive[row]);
  int32_t* prod = MarkowitzProd.Data();
  if (++MarkowitzRow[row] == 1) --Singletons;
  prod[row] = Product(MarkowitzRow[row], MarkowitzCol[row]);
  if (++MarkowitzCol[col] == 1) --Singletons;
  prod[col] = Product(MarkowitzRow[col], MarkowitzCol[col]);
  return e;
}

void TMatrixFrame::UpdateMarkowitzNumbers(TMatrixElement* pivot) {
  int32_t* prod = MarkowitzProd.Data();
  for (TMatrixElement* e = pivot->NextInCol; e; e = e->NextInCol) {
    const int32_t row = e->Row;
    --MarkowitzRow[row];
    prod[row] = Product(MarkowitzRow[row], MarkowitzCol[row]);
    if (MarkowitzRow[row] == 0) ++Singletons;
  }
  for (TMatrixElement* e = pivot->NextInRow; e; e = e->NextInRow) {
    const int32_t col = e->Col;
    --MarkowitzCol[col];
    prod[col] = Product(MarkowitzRow[col], MarkowitzCol[col]);
    if (MarkowitzCol[col] == 0 && MarkowitzRow[col] != 0) ++Singletons;
  }
}
