#pragma once
// Voltage-step limiting that keeps the Newton iterations of junction and
// field-effect devices from running away, and the Meyer gate capacitances.

double LimitVds(double vnew, double vold);
// flag becomes 1 when the voltage was limited, else 0.
double LimitJunctionVoltage(double vnew, double vold, double vt, double vcrit, int& flag);
double LimitFetVoltage(double vnew, double vold, double vto);
// vgb is part of the signature only; the capacitances follow from vgs and vgd.
void MeyerCapacitance(double vgs, double vgd, double vgb, double von, double vdsat, double& capgs, double& capgd,
                      double& capgb, double phi, double cox);
