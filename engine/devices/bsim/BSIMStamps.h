#pragma once
// The matrix side of the short-channel MOSFETs: the 22 elements in the
// order the matrix receives them, the charge conductances of the nine
// intrinsic capacitances with the overlap and junction ones, and the one
// table of entries that the load, the AC and the pole-zero stamps share.
#include <cstdint>

#include "TAbstractMatrixFrame.h"
#include "TMatrixElement.h"

// The elements by (row, column); D', S' the internal drain and source.
enum TBSIMelement : int32_t {
  beDD,
  beGG,
  beSS,
  beBB,
  beDPDP,
  beSPSP,
  beDDP,
  beGB,
  beGDP,
  beGSP,
  beSSP,
  beBDP,
  beBSP,
  beDPSP,
  beDPD,
  beBG,
  beDPG,
  beSPG,
  beSPS,
  beDPB,
  beSPB,
  beSPDP,
  beElementCount
};

struct TBSIMelements {
  TMatrixElement* At[beElementCount] = {};

  // false when an element could not be had; the fetch order fixes the
  // pivot order, so it stays as it is.
  bool Fetch(TAbstractMatrixFrame* matrix, int32_t d, int32_t g, int32_t s, int32_t b, int32_t dp, int32_t sp);
  // Adds entry[k] to the real part of element k.
  void AddReal(const double (&entry)[beElementCount]) const;
  // Adds entry[k]·re to the real and entry[k]·im to the imaginary part.
  void AddScaled(const double (&entry)[beElementCount], double re, double im) const;
};

// The intrinsic capacitances: cXYb is dQX/dVY with the bulk as reference.
struct TBSIMcapacitances {
  double cggb = 0, cgdb = 0, cgsb = 0, cbgb = 0, cbdb = 0, cbsb = 0, cdgb = 0, cddb = 0, cdsb = 0;
};

// In reverse mode the evaluation's drain is the instance's source: its
// drain row is the instance's source row. The instance's drain row then
// follows from charge conservation, so that the small-signal stamps read
// the values of this iteration, not those of an earlier one.
TBSIMcapacitances InstanceFrameOfReversed(const TBSIMcapacitances& evaluated);

// What the charge conductances are built from, in one orientation.
struct TBSIMchargeInput {
  double cgdOverlap = 0, cgsOverlap = 0, cgbOverlap = 0;  // a0, a1, a2
  double capbd = 0, capbs = 0;                            // a3, a4
  TBSIMcapacitances caps;
  double vgd = 0, vgs = 0, vgb = 0;
};

struct TBSIMchargeConductances {
  double gcggb = 0, gcgdb = 0, gcgsb = 0, gcbgb = 0, gcbdb = 0, gcbsb = 0;
  double gcdgb = 0, gcddb = 0, gcdsb = 0, gcsgb = 0, gcsdb = 0, gcssb = 0;
};

// The twelve charge conductances with the factor ag0 (1 for the bare
// capacitive terms of the small-signal stamps).
TBSIMchargeConductances ChargeConductanceTerms(const TBSIMchargeInput& in, double ag0);

// The drain and source roles exchanged.
TBSIMchargeInput Exchanged(const TBSIMchargeInput& in);
TBSIMchargeConductances Exchanged(const TBSIMchargeConductances& gc);

// The charge conductances and the overlap charges added to the intrinsic
// ones: qgate, qbulk and qdrain in and out, qsource the rest.
void B1ChargeConductances(double ag0, const TBSIMchargeInput& in, TBSIMchargeConductances& gc, double& qgate,
                          double& qbulk, double& qdrain, double& qsource);
// The second type's routine is the same computation.
inline void B2ChargeConductances(double ag0, const TBSIMchargeInput& in, TBSIMchargeConductances& gc, double& qgate,
                                 double& qbulk, double& qdrain, double& qsource) {
  B1ChargeConductances(ag0, in, gc, qgate, qbulk, qdrain, qsource);
}

// The conductances of the linearised device; xnrm = 1 in normal mode,
// 0 in reverse mode.
struct TBSIMconductances {
  double gdpr = 0, gspr = 0, gm = 0, gds = 0, gmbs = 0, gbd = 0, gbs = 0;
  bool normal = true;
};

// The entries by element: the conductive part, and the capacitive part of
// a set of charge conductances.
void ConductiveEntries(const TBSIMconductances& g, double (&entry)[beElementCount]);
void CapacitiveEntries(const TBSIMchargeConductances& gc, double (&entry)[beElementCount]);
