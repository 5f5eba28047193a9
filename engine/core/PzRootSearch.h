#pragma once
// The search for the roots of a determinant in the complex s plane: outward
// guesses and bracketing along the real axis, a parabola through three real
// trials to close in on a sign change or on a minimum of the magnitude,
// Muller steps once a minimum suggests a complex pair, and deflation of the
// determinant by every root found, so that the next root stands out.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PzScaledComplex.h"
#include "TComplex.h"

struct TPzRoot {
  double Real = 0.0;
  double Imag = 0.0;  // >= 0; a complex root stands for its conjugate too
  int32_t Multiplicity = 1;
};

// What the search asks of the circuit and says to the run.
class TPzSearchHost {
public:
  enum class TReport { Interrupted, IterationLimit, Failure };
  virtual ~TPzSearchHost() = default;
  // The determinant at s (signed): 0 with mantissa and binary exponent; 102
  // when the matrix is singular there; any other code ends the search.
  virtual int32_t Determinant(const TComplex& s, TComplex& mantissa, int32_t& exponent) = 0;
  // Polled after every trial.
  virtual bool StopRequested() = 0;
  // The box for a strategy the search has no answer for; it must not block.
  virtual void ShowStrategyError(const std::string& text) = 0;
  virtual void Report(TReport kind, const std::string& text) = 0;
};

struct TPzTrial;

class TPzRootSearch {
public:
  explicit TPzRootSearch(TPzSearchHost& host);
  ~TPzRootSearch();
  TPzRootSearch(const TPzRootSearch&) = delete;
  TPzRootSearch& operator=(const TPzRootSearch&) = delete;

  // Searches for at most maxRoots roots (counting a complex pair twice).
  // 0 with the roots in the order of their real parts; -1 when stopped; 109
  // when every trial was a root (the input does not reach the output); 1
  // for a lost search; or the determinant's failing code.
  int32_t Run(int32_t maxRoots, std::vector<TPzRoot>& roots);
  // Trials made by the last run.
  int32_t TrialCount() const { return NextNumber - 1; }
  // Roots counted by the last run (a complex pair twice).
  int32_t RootCount() const { return Roots; }

private:
  enum class TOutcome { Evaluated, NewRoot, RootAgain, Alias, Failed };

  void Reset();
  bool GoOn() const;
  int32_t Strategy();
  bool MoveSet(int32_t step);
  int32_t MakeTrial(int32_t step, TComplex& s);
  double Guess();
  TComplex MullerStep() const;
  int32_t ParabolaStep(double& x);
  TOutcome Evaluate(TComplex s, TPzTrial*& trial, int32_t& code);
  bool MoveAside(TComplex& s, const TPzTrial* near, double abstol, double reltol) const;
  void Insert(TPzTrial* trial);
  void FoundRoot(TPzTrial* root, bool isNew);
  void RebuildSet();
  TPzTrial* NewTrial(const TComplex& s);
  void Link(TPzTrial* trial, TPzTrial* after);
  void Drop(TPzTrial* trial);
  TPzTrial* FromAnchor();
  TPzTrial* Before(const TPzTrial* trial);
  TPzTrial* After(const TPzTrial* trial);
  int32_t Fail(const char* text);

  TPzSearchHost& Host;
  std::vector<std::unique_ptr<TPzTrial>> Owned;  // every trial made, dropped ones too
  TPzTrial* Head = nullptr;                      // the trials by real, then imaginary part
  TPzTrial* Anchor = nullptr;
  TPzTrial* Left = nullptr;
  TPzTrial* Middle = nullptr;
  TPzTrial* Right = nullptr;
  int32_t Mode = 0;  // 0 free, 1 bracket left-middle, 2 middle-right, 3 extremum
  int32_t LastInsertion = 0;
  int32_t RepeatCount = 0;
  double LastGuess = 0.0;  // also the direction of the last neighbour search
  double HighestGuess = -1.0, LowestGuess = 1.0;
  int32_t Roots = 0;
  int32_t MaxRoots = 0;
  int32_t SinceRoot = 0;
  TPzScaled Aberration;  // imaginary offset of a minimum; zero when none
  int32_t NextNumber = 1;
  bool StrategyErrorShown = false;
};
