#pragma once
// Voltage-step limiting that keeps the Newton iterations of junction and
// field-effect devices from running away, and the Meyer gate capacitances.
// Inline: the device loads call them for every instance at every iteration.
#include <algorithm>
#include <cmath>

inline double LimitVds(double vnew, double vold) {
  if (vold >= 3.5) {
    if (vnew > vold) vnew = std::min(vnew, 3.0 * vold + 2.0);
    else if (vnew < 3.5) vnew = std::max(vnew, 2.0);
  } else {
    if (vnew > vold) vnew = std::min(vnew, 4.0);
    else vnew = std::max(vnew, -0.5);
  }
  return vnew;
}

// flag becomes 1 when the voltage was limited, else 0.
inline double LimitJunctionVoltage(double vnew, double vold, double vt, double vcrit, int& flag) {
  if (vnew > vcrit && std::fabs(vnew - vold) > 2.0 * vt) {
    if (vold > 0) {
      double arg = 1.0 + (vnew - vold) / vt;
      vnew = arg > 0 ? vold + vt * std::log(arg) : vcrit;
    } else {
      vnew = vt * std::log(vnew / vt);
    }
    flag = 1;
  } else {
    flag = 0;
  }
  return vnew;
}

inline double LimitFetVoltage(double vnew, double vold, double vto) {
  double vtsthi = std::fabs(2.0 * (vold - vto)) + 2.0;
  double vtstlo = vtsthi / 2.0 + 2.0;
  double vtox = vto + 3.5;
  double delv = vnew - vold;
  if (vold >= vto) {
    if (vold >= vtox) {
      if (delv <= 0) {
        if (vnew >= vtox) {
          if (-delv > vtstlo) vnew = vold - vtstlo;
        } else {
          vnew = std::max(vnew, vto + 2.0);
        }
      } else if (delv >= vtsthi) {
        vnew = vold + vtsthi;
      }
    } else {
      vnew = delv <= 0 ? std::max(vnew, vto - 0.5) : std::min(vnew, vto + 4.0);
    }
  } else if (delv <= 0) {
    if (-delv > vtsthi) vnew = vold - vtsthi;
  } else {
    double vtemp = vto + 0.5;
    if (vnew > vtemp) vnew = vtemp;
    else if (delv > vtstlo) vnew = vold + vtstlo;
  }
  return vnew;
}

// vgb is part of the signature only; the capacitances follow from vgs and vgd.
inline void MeyerCapacitance(double vgs, double vgd, double, double von, double vdsat, double& capgs, double& capgd,
                             double& capgb, double phi, double cox) {
  double vgst = vgs - von;
  if (vgst <= -phi) {
    capgb = cox / 2.0;
    capgs = capgd = 0.0;
  } else if (vgst <= -phi / 2.0) {
    capgb = -vgst * cox / (2.0 * phi);
    capgs = capgd = 0.0;
  } else if (vgst <= 0) {
    capgb = -vgst * cox / (2.0 * phi);
    capgs = vgst * cox / (1.5 * phi) + cox / 3.0;
    capgd = 0.0;
  } else {
    double vds = vgs - vgd;
    if (vdsat <= vds) {
      capgs = cox / 3.0;
      capgd = capgb = 0.0;
    } else {
      double vddif = 2.0 * vdsat - vds;
      double vddif1 = vdsat - vds;
      double vddif2 = vddif * vddif;
      capgd = cox * (1.0 - vdsat * vdsat / vddif2) / 3.0;
      capgs = cox * (1.0 - vddif1 * vddif1 / vddif2) / 3.0;
      capgb = 0.0;
    }
  }
}
