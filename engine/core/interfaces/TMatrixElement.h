#pragma once
// One stored entry of the circuit matrix. Elements never move once created,
// so devices keep pointers to them and stamp Real (and Imag) directly.
#include <cstdint>

struct TMatrixElement {
  double Real;
  double Imag;
  int32_t Row;                // internal index
  int32_t Col;                // internal index
  TMatrixElement* NextInRow;  // rows sorted by column
  TMatrixElement* NextInCol;  // columns sorted by row
};
