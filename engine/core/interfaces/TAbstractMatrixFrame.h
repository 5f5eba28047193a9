#pragma once
// The circuit matrix as devices and analyses see it. Element access on hot
// paths goes through the element pointers handed out by GetElement, never
// through these virtual calls.
//
// All indices are external equation numbers; 0 is ground and is never
// stored. Vectors passed to the solves are indexed by external equation
// number and hold GetSize() + 1 entries (entry 0 unused).
#include <cstdint>
#include <string>
#include <vector>

#include "TComplex.h"
#include "TMatrixElement.h"

class TAbstractMatrixFrame {
public:
  virtual ~TAbstractMatrixFrame() = default;

  // Element (row, col), created when absent; a dummy element for ground;
  // nullptr when memory runs out.
  virtual TMatrixElement* GetElement(int32_t row, int32_t col) = 0;
  virtual void Clear() = 0;
  // Complex LU factorisation with the existing order.
  virtual int32_t Factor(double unused) = 0;
  // Real LU factorisation with the existing order after adding gmin to the diagonal.
  virtual int32_t FactorGmin(double pivtol, double gmin) = 0;
  // Complex ordering and factorisation; swapCount is set to 1.
  virtual int32_t OrderAndFactor(int32_t& swapCount, double pivtol, double pivrel) = 0;
  // Real ordering and factorisation after adding gmin to the diagonal.
  virtual int32_t OrderAndFactorGmin(double pivtol, double pivrel, double gmin) = 0;
  virtual void SolveTransposed(double* rhs, double* irhs, double* spare, double* ispare) = 0;
  virtual void SolveComplex(double* rhs, double* irhs, double* spare, double* ispare) = 0;
  virtual void Solve(double* rhs, double* spare) = 0;
  virtual int32_t GetSize() = 0;
  // Whether the equation has an element in its row or column.
  virtual bool HasEquation(int32_t equation) = 0;
  virtual int32_t Preorder() = 0;
  virtual void WhereSingular(int32_t& row, int32_t& col) = 0;
  virtual TMatrixElement* FindElement(int32_t row, int32_t col, bool create) = 0;
  // Determinant = mantissa * 2^exponent.
  virtual int32_t Determinant(TComplex& mantissa, int32_t& exponent) = 0;
  virtual int32_t AddColumn(int32_t target, int32_t source) = 0;
  virtual int32_t ZeroColumn(int32_t col) = 0;
  virtual int32_t GetError() = 0;
  virtual void Print(bool printReordered, bool data, bool header) = 0;
  virtual void PrintToStrings(std::vector<std::string>& lines, bool printReordered, bool data, bool header) = 0;
  // Drops the pivot order and the fill-ins of the orderings so far: the next
  // factorisation orders from the matrix's own structure and values.
  virtual void OrderAfresh() = 0;

  // The constant part of a load. Elements fetched while FetchConstantStamps
  // is on take only stamps that stay the same while the load's inputs do;
  // every other element is a varying one. After Clear and the constant
  // stamps, KeepConstantPart keeps what the varying elements hold; at a
  // later load with the same constant stamps, RestoreConstantPart stands for
  // Clear and those stamps: it puts the kept values back in the varying
  // elements, and answers false (nothing done) where the elements no longer
  // hold the last factored load, so that the caller loads afresh. Between it
  // and the factor only the varying elements may be written.
  virtual void FetchConstantStamps(bool) {}
  virtual void KeepConstantPart() {}
  virtual bool RestoreConstantPart() { return false; }
};
