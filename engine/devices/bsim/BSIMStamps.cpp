/*
 * Turns the capacitances and conductances of one evaluated transistor into values for its 22
 * matrix elements. Overlap and junction parts are first merged with the intrinsic capacitances
 * into charge conductances, exchanged between drain and source for a reversed device, and then
 * spread over a table indexed by TBSIMelement. Conductive and capacitive tables are built
 * separately, so a caller can sum or scale them before adding them to the matrix. Fetch has to
 * succeed before either Add method, as both write through the pointers it stores.
 */
#include "BSIMStamps.h"

#include <cassert>
#include <cmath>
#include <utility>

bool TBSIMelements::Fetch(TAbstractMatrixFrame* matrix, int32_t d, int32_t g, int32_t s, int32_t b, int32_t dp,
                          int32_t sp) {
  // The pairs must stand in the order of TBSIMelement, since At and the entry tables share its
  // index: pair 6, {d, dp}, is beDDP.
  const int32_t rows[beElementCount][2] = {
      {d, d},  {g, g},  {s, s},   {b, b},  {dp, dp}, {sp, sp}, {d, dp}, {g, b},  {g, dp}, {g, sp}, {s, sp},
      {b, dp}, {b, sp}, {dp, sp}, {dp, d}, {b, g},   {dp, g},  {sp, g}, {sp, s}, {dp, b}, {sp, b}, {sp, dp},
  };
  for (int32_t k = 0; k < beElementCount; ++k) {
    At[k] = matrix->GetElement(rows[k][0], rows[k][1]);
    if (!At[k]) return false;
  }
  return true;
}

void TBSIMelements::AddReal(const double (&entry)[beElementCount]) const {
  for (int32_t k = 0; k < beElementCount; ++k) {
    // Catches a NaN before it spreads through the matrix, but only in builds where assert is
    // active.
    assert(!std::isnan(entry[k]));
    At[k]->Real += entry[k];
  }
}

void TBSIMelements::AddScaled(const double (&entry)[beElementCount], double re, double im) const {
  for (int32_t k = 0; k < beElementCount; ++k) {
    At[k]->Real += entry[k] * re;
    At[k]->Imag += entry[k] * im;
  }
}

TBSIMcapacitances InstanceFrameOfReversed(const TBSIMcapacitances& e) {
  TBSIMcapacitances c;
  c.cggb = e.cggb;
  c.cgdb = e.cgsb;
  c.cgsb = e.cgdb;
  c.cbgb = e.cbgb;
  c.cbdb = e.cbsb;
  c.cbsb = e.cbdb;
  // The evaluation's drain row is the source row (csgb, cssb, csdb).
  c.cdgb = -(c.cggb + c.cbgb + e.cdgb);
  // The column follows from the four charges summing to zero, with the evaluation's drain row
  // standing for the instance's source. In the gate column, cggb = 4, cbgb = -1 and e.cdgb = -1
  // give cdgb = -2.
  c.cddb = -(c.cgdb + c.cbdb + e.cdsb);
  c.cdsb = -(c.cgsb + c.cbsb + e.cddb);
  return c;
}

TBSIMchargeConductances ChargeConductanceTerms(const TBSIMchargeInput& in, double ag0) {
  const TBSIMcapacitances& c = in.caps;
  const double a0 = in.cgdOverlap, a1 = in.cgsOverlap, a2 = in.cgbOverlap, a3 = in.capbd, a4 = in.capbs;
  TBSIMchargeConductances gc;
  gc.gcdgb = (c.cdgb - a0) * ag0;
  gc.gcddb = (c.cddb + a3 + a0) * ag0;
  gc.gcdsb = c.cdsb * ag0;
  // The source row is the negative sum of the gate, bulk and drain rows, so each column adds to
  // zero. A new term in one row needs its counterpart in another.
  gc.gcsgb = -(c.cggb + c.cbgb + c.cdgb + a1) * ag0;
  gc.gcsdb = -(c.cgdb + c.cbdb + c.cddb) * ag0;
  gc.gcssb = (a4 + a1 - (c.cgsb + c.cbsb + c.cdsb)) * ag0;
  gc.gcggb = (c.cggb + a0 + a1 + a2) * ag0;
  gc.gcgdb = (c.cgdb - a0) * ag0;
  gc.gcgsb = (c.cgsb - a1) * ag0;
  gc.gcbgb = (c.cbgb - a2) * ag0;
  gc.gcbdb = (c.cbdb - a3) * ag0;
  gc.gcbsb = (c.cbsb - a4) * ag0;
  return gc;
}

TBSIMchargeInput Exchanged(const TBSIMchargeInput& in) {
  TBSIMchargeInput x = in;
  std::swap(x.cgdOverlap, x.cgsOverlap);
  std::swap(x.capbd, x.capbs);
  std::swap(x.vgd, x.vgs);
  return x;
}

TBSIMchargeConductances Exchanged(const TBSIMchargeConductances& gc) {
  TBSIMchargeConductances x;
  // Gate and bulk rows only swap their drain and source columns. The drain and source rows also
  // change places, so gcddb comes from gcssb and gcdsb from gcsdb.
  x.gcggb = gc.gcggb;
  x.gcgdb = gc.gcgsb;
  x.gcgsb = gc.gcgdb;
  x.gcbgb = gc.gcbgb;
  x.gcbdb = gc.gcbsb;
  x.gcbsb = gc.gcbdb;
  x.gcdgb = gc.gcsgb;
  x.gcddb = gc.gcssb;
  x.gcdsb = gc.gcsdb;
  x.gcsgb = gc.gcdgb;
  x.gcsdb = gc.gcdsb;
  x.gcssb = gc.gcddb;
  return x;
}

void B1ChargeConductances(double ag0, const TBSIMchargeInput& in, TBSIMchargeConductances& gc, double& qgate,
                          double& qbulk, double& qdrain, double& qsource) {
  gc = ChargeConductanceTerms(in, ag0);
  const double qgd = in.cgdOverlap * in.vgd, qgs = in.cgsOverlap * in.vgs, qgb = in.cgbOverlap * in.vgb;
  qgate += qgd + qgs + qgb;
  qbulk -= qgb;
  qdrain -= qgd;
  // Computed last, from the updated charges, so the source picks up its overlap share unasked.
  // Charges 5, -2, -1 with qgd = 1, qgs = 2 and qgb = 0.5 become 8.5, -2.5, -2 and leave qsource =
  // -4.
  qsource = -(qgate + qbulk + qdrain);
}

void ConductiveEntries(const TBSIMconductances& g, double (&e)[beElementCount]) {
  const double xnrm = g.normal ? 1.0 : 0.0, xrev = 1.0 - xnrm, dir = xnrm - xrev;
  // Both transconductances are controlled from the terminal acting as source, so their sum lands
  // in the S' column in normal mode and in the D' column in reverse. With gm = 3, gmbs = 1 and gds
  // = 2, reverse mode gives beSPDP = -6 and beDPG = -3.
  const double gmt = g.gm + g.gmbs;
  e[beDD] = g.gdpr;
  e[beGG] = 0.0;
  e[beSS] = g.gspr;
  e[beBB] = g.gbd + g.gbs;
  e[beDPDP] = g.gdpr + g.gds + g.gbd + xrev * gmt;
  e[beSPSP] = g.gspr + g.gds + g.gbs + xnrm * gmt;
  e[beDDP] = -g.gdpr;
  e[beGB] = 0.0;
  e[beGDP] = 0.0;
  e[beGSP] = 0.0;
  e[beSSP] = -g.gspr;
  e[beBDP] = -g.gbd;
  e[beBSP] = -g.gbs;
  e[beDPSP] = -g.gds - xnrm * gmt;
  e[beDPD] = -g.gdpr;
  e[beBG] = 0.0;
  e[beDPG] = dir * g.gm;
  e[beSPG] = -dir * g.gm;
  e[beSPS] = -g.gspr;
  e[beDPB] = -g.gbd + dir * g.gmbs;
  e[beSPB] = -g.gbs - dir * g.gmbs;
  e[beSPDP] = -g.gds - xrev * gmt;
}

void CapacitiveEntries(const TBSIMchargeConductances& gc, double (&e)[beElementCount]) {
  e[beDD] = 0.0;
  e[beGG] = gc.gcggb;
  e[beSS] = 0.0;
  // Voltages are referred to the bulk, so each bulk-column entry is the negative sum of its row's
  // other entries. The outer drain and source carry no charge terms.
  e[beBB] = -gc.gcbgb - gc.gcbdb - gc.gcbsb;
  e[beDPDP] = gc.gcddb;
  e[beSPSP] = gc.gcssb;
  e[beDDP] = 0.0;
  e[beGB] = -gc.gcggb - gc.gcgdb - gc.gcgsb;
  e[beGDP] = gc.gcgdb;
  e[beGSP] = gc.gcgsb;
  e[beSSP] = 0.0;
  e[beBDP] = gc.gcbdb;
  e[beBSP] = gc.gcbsb;
  e[beDPSP] = gc.gcdsb;
  e[beDPD] = 0.0;
  e[beBG] = gc.gcbgb;
  e[beDPG] = gc.gcdgb;
  e[beSPG] = gc.gcsgb;
  e[beSPS] = 0.0;
  e[beDPB] = -gc.gcdgb - gc.gcddb - gc.gcdsb;
  e[beSPB] = -gc.gcsgb - gc.gcsdb - gc.gcssb;
  e[beSPDP] = gc.gcsdb;
}
