#pragma once
// The model card of the measured forward route with a 100 MHz unity-gain
// frequency: the text builder's test and the wizard's whole-road test expect
// the same lines.
#include <string>
#include <vector>

inline const std::vector<std::string> kForwardRouteCard = {".MODEL Q1 NPN",
                                                           "+(",
                                                           "+     IS = 1.0023E-0015",
                                                           "+     RE = 0.5151",
                                                           "+     RC = 2.0000",
                                                           "+     RB = 4.6817",
                                                           "+     BF = 145.8098",
                                                           "+     NF = 1.0001",
                                                           "+    VAF = 59.8102",
                                                           "+    IKF = 0.0530",
                                                           "+    ISE = 1.9297E-0013",
                                                           "+     NE = 1.7950",
                                                           "+     TF = 1.59154943091895e-09",
                                                           "+)"};
