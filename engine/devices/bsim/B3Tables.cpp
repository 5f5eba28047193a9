/*
 * Builds the parameter tables of the model and its instances once and answers lookups in them by
 * id. Constant rows hold the plain parameters; the constructor of the static table joins them with
 * rows generated from kB3Binned for the length, width and cross-term families, and files each id's
 * kind and default in two arrays indexed by id. Kind and PlainDefault read those arrays directly,
 * while the keyword lookups scan the rows. The table is made on the first call that needs it and
 * does not change afterwards, so pointers into it stay valid.
 */
#include "B3Tables.h"

#include <cmath>
#include <deque>
#include <iterator>
#include <limits>
#include <string>

namespace {

constexpr uint32_t kRealRow = ptReal | ptAsk | ptSet;
constexpr uint32_t kSelectorRow = ptInteger | ptAsk | ptSet;
constexpr uint32_t kPSpiceInstanceRow = kRealRow | ptUninteresting;
// Not-a-number cannot clash with a real default, whereas 0 is the true default of many rows. It
// compares unequal even to itself, so the test for it has to be std::isnan.
constexpr double kDependent = std::numeric_limits<double>::quiet_NaN();

constexpr TParameterDescriptor kInstanceRows[] = {
    {"l", b3iL, kRealRow, "Length"},
    {"w", b3iW, kRealRow, "Width"},
    {"ad", b3iAd, kRealRow, "Drain area"},
    {"as", b3iAs, kRealRow, "Source area"},
    {"pd", b3iPd, kRealRow, "Drain perimeter"},
    {"ps", b3iPs, kRealRow, "Source perimeter"},
    {"nrd", b3iNrd, kRealRow, "Number of squares in drain"},
    {"nrs", b3iNrs, kRealRow, "Number of squares in source"},
    {"off", b3iOff, ptFlag | ptAsk | ptSet, "Device is initially off"},
    {"nqsmod", b3iNqsmod, kSelectorRow, "Non-quasi-static model selector"},
    {"ic", b3iIc, ptSet | ptVector, "Vector of DS,GS,BS initial voltages"},
    {"gmbs", b3iGmbs, ptReal | ptAsk, "Gmb"},
    {"gm", b3iGm, ptReal | ptAsk, "Gm"},
    {"gds", b3iGds, ptReal | ptAsk, "Gds"},
    {"vdsat", b3iVdsat, ptReal | ptAsk, "Vdsat"},
    {"vth", b3iVth, ptReal | ptAsk, "Vth"},
    {"id", b3iId, ptReal | ptAsk, "Ids"},
    {"vbs", b3iVbs, ptReal | ptAsk, "Vbs"},
    {"vgs", b3iVgs, ptReal | ptAsk, "Vgs"},
    {"vds", b3iVds, ptReal | ptAsk, "Vds"},
    {"nrg", b3iNrg, kPSpiceInstanceRow, "Gate squares"},
    {"nrb", b3iNrb, kPSpiceInstanceRow, "Substrate squares"},
    {"m", b3iM, kPSpiceInstanceRow, "Parallel device multiplier"},
    {"n", b3iN, kPSpiceInstanceRow, "Series device multiplier"},
};
// Catches a row lost or doubled by accident; a row added on purpose means changing the number
// here.
static_assert(std::size(kInstanceRows) == 24);

// A row with its default: kDependent for the defaults setup derives.
struct TRow {
  const char* Keyword;
  // Two rows may share an id: vth0 and vtho both carry 146 and so name one parameter.
  int32_t Id;
  // addRow derives the kind from these flags, apart from the ids it treats specially.
  uint32_t Flags;
  double Default;
  const char* Description;
};

// The rows before the binned families.
constexpr TRow kHead[] = {
    {"capmod", 101, kSelectorRow, 2, "Capacitance model selector"},
    {"nqsmod", 102, kSelectorRow, 0, "Non-quasi-static model selector"},
    {"mobmod", 103, kSelectorRow, 1, "Mobility model selector"},
    {"noimod", 104, kSelectorRow, 1, "Noise model selector"},
    {"paramchk", 192, kSelectorRow, 0, "Model parameter checking selector"},
    {"binunit", 124, kSelectorRow, 1, "Bin  unit  selector"},
    {"version", 193, kRealRow, 3.1, "parameter for model version"},
    {"tox", 105, kRealRow, 1.5e-8, "Gate oxide thickness in meters"},
    {"cdsc", 106, kRealRow, 2.4e-4, "Drain/Source and channel coupling capacitance"},
    {"cdscb", 107, kRealRow, 0, "Body-bias dependence of cdsc"},
    {"cdscd", 181, kRealRow, 0, "Drain-bias dependence of cdsc"},
    {"cit", 108, kRealRow, 0, "Interface state capacitance"},
    {"nfactor", 109, kRealRow, 1, "Subthreshold swing Coefficient"},
    {"xj", 110, kRealRow, 1.5e-7, "Junction depth in meters"},
    {"vsat", 111, kRealRow, 8e4, "Saturation velocity at tnom"},
    {"at", 112, kRealRow, 3.3e4, "Temperature coefficient of vsat"},
    {"a0", 113, kRealRow, 1, "Non-uniform depletion width effect coefficient."},
    {"ags", 182, kRealRow, 0, "Gate bias  coefficient of Abulk."},
    {"a1", 114, kRealRow, 0, "Non-saturation effect coefficient"},
    {"a2", 115, kRealRow, 1, "Non-saturation effect coefficient"},
    {"keta", 116, kRealRow, -0.047, "Body-bias coefficient of non-uniform depletion width effect."},
    {"nsub", 117, kRealRow, 6e16, "Substrate doping concentration"},
    {"nch", 118, kRealRow, 1.7e17, "Channel doping concentration"},
    {"ngate", 120, kRealRow, 0, "Poly-gate doping concentration"},
    {"gamma1", 121, kRealRow, 0, "Vth body coefficient"},
    {"gamma2", 122, kRealRow, 0, "Vth body coefficient"},
    {"vbx", 123, kRealRow, 0, "Vth transition body Voltage"},
    {"vbm", 125, kRealRow, -3, "Maximum body voltage"},
    {"xt", 126, kRealRow, 1.55e-7, "Doping depth"},
    {"k1", 129, kRealRow, 0, "Bulk effect coefficient 1"},
    {"kt1", 130, kRealRow, -0.11, "Temperature coefficient of Vth"},
    {"kt1l", 131, kRealRow, 0, "Temperature coefficient of Vth"},
    {"kt2", 133, kRealRow, 0.022, "Body-coefficient of kt1"},
    {"k2", 132, kRealRow, 0, "Bulk effect coefficient 2"},
    {"k3", 134, kRealRow, 80, "Narrow width effect coefficient"},
    {"k3b", 135, kRealRow, 0, "Body effect coefficient of k3"},
    {"w0", 136, kRealRow, 2.5e-6, "Narrow width effect parameter"},
    {"nlx", 137, kRealRow, 1.74e-7, "Lateral non-uniform doping effect"},
    {"dvt0", 138, kRealRow, 2.2, "Short channel effect coeff. 0"},
    {"dvt1", 139, kRealRow, 0.53, "Short channel effect coeff. 1"},
    {"dvt2", 140, kRealRow, -0.032, "Short channel effect coeff. 2"},
    {"dvt0w", 141, kRealRow, 0, "Narrow Width coeff. 0"},
    {"dvt1w", 142, kRealRow, 5.3e6, "Narrow Width effect coeff. 1"},
    {"dvt2w", 143, kRealRow, -0.032, "Narrow Width effect coeff. 2"},
    {"drout", 144, kRealRow, 0.56, "DIBL coefficient of output resistance"},
    {"dsub", 145, kRealRow, kDependent, "DIBL coefficient in the subthreshold region"},
    {"vth0", 146, kRealRow, kDependent, "Threshold voltage"},
    {"vtho", 146, kRealRow, kDependent, "Threshold voltage"},
    {"ua", 147, kRealRow, 2.25e-9, "Linear gate dependence of mobility"},
    {"ua1", 148, kRealRow, 4.31e-9, "Temperature coefficient of ua"},
    {"ub", 149, kRealRow, 5.87e-19, "Quadratic gate dependence of mobility"},
    {"ub1", 150, kRealRow, -7.61e-18, "Temperature coefficient of ub"},
    {"uc", 151, kRealRow, kDependent, "Body-bias dependence of mobility"},
    {"uc1", 152, kRealRow, kDependent, "Temperature coefficient of uc"},
    {"u0", 153, kRealRow, kDependent, "Low-field mobility at Tnom"},
    {"ute", 154, kRealRow, -1.5, "Temperature coefficient of mobility"},
    {"voff", 155, kRealRow, -0.08, "Threshold voltage offset"},
    {"tnom", 501, kRealRow, kDependent, "Parameter measurement temperature"},
    {"cgso", 502, kRealRow, kDependent, "Gate-source overlap capacitance per width"},
    {"cgdo", 503, kRealRow, kDependent, "Gate-drain overlap capacitance per width"},
    {"cgbo", 504, kRealRow, kDependent, "Gate-bulk overlap capacitance per length"},
    {"xpart", 505, kRealRow, 0, "Channel charge partitioning"},
    {"elm", 185, kRealRow, 5, "Non-quasi-static Elmore Constant Parameter"},
    {"delta", 156, kRealRow, 0.01, "Effective Vds parameter"},
    {"rsh", 506, kRealRow, 0, "Source-drain sheet resistance"},
    {"rdsw", 157, kRealRow, 0, "Source-drain resistance per width"},
    {"prwg", 179, kRealRow, 0, "Gate-bias effect on parasitic resistance"},
    {"prwb", 180, kRealRow, 0, "Body-effect on parasitic resistance"},
    {"prt", 158, kRealRow, 0, "Temperature coefficient of parasitic resistance"},
    {"eta0", 161, kRealRow, 0.08, "Subthreshold region DIBL coefficient"},
    {"etab", 162, kRealRow, -0.07, "Subthreshold region DIBL coefficient"},
    {"pclm", 163, kRealRow, 1.3, "Channel length modulation Coefficient"},
    {"pdiblc1", 164, kRealRow, 0.39, "Drain-induced barrier lowering coefficient"},
    {"pdiblc2", 165, kRealRow, 0.0086, "Drain-induced barrier lowering coefficient"},
    {"pdiblcb", 178, kRealRow, 0, "Body-effect on drain-induced barrier lowering"},
    {"pscbe1", 166, kRealRow, 4.24e8, "Substrate current body-effect coefficient"},
    {"pscbe2", 167, kRealRow, 1e-5, "Substrate current body-effect coefficient"},
    {"pvag", 168, kRealRow, 0, "Gate dependence of output resistance parameter"},
    {"js", 507, kRealRow, 1e-4, "Source/drain junction reverse saturation current density"},
    {"jsw", 546, kRealRow, 0, "Sidewall junction reverse saturation current density"},
    {"pb", 508, kRealRow, 1, "Source/drain junction built-in potential"},
    {"nj", 541, kRealRow, 1, "Source/drain junction emission coefficient"},
    {"xti", 542, kRealRow, 3, "Junction current temperature exponent"},
    {"mj", 509, kRealRow, 0.5, "Source/drain bottom junction capacitance grading coefficient"},
    {"pbsw", 510, kRealRow, 1, "Source/drain sidewall junction capacitance built in potential"},
    {"mjsw", 511, kRealRow, 0.33, "Source/drain sidewall junction capacitance grading coefficient"},
    {"pbswg", 543, kRealRow, kDependent, "Source/drain (gate side) sidewall junction capacitance built in potential"},
    {"mjswg", 544, kRealRow, kDependent, "Source/drain (gate side) sidewall junction capacitance grading coefficient"},
    {"cj", 512, kRealRow, 5e-4, "Source/drain bottom junction capacitance per unit area"},
    {"vfbcv", 194, kRealRow, -1, "Flat Band Voltage parameter for capmod=0 only"},
    {"cjsw", 513, kRealRow, 5e-10, "Source/drain sidewall junction capacitance per unit periphery"},
    {"cjswg", 545, kRealRow, kDependent, "Source/drain (gate side) sidewall junction capacitance per unit width"},
    {"lint", 519, kRealRow, 0, "Length reduction parameter"},
    {"ll", 520, kRealRow, 0, "Length reduction parameter"},
    {"lln", 521, kRealRow, 1, "Length reduction parameter"},
    {"lw", 522, kRealRow, 0, "Length reduction parameter"},
    {"lwn", 523, kRealRow, 1, "Length reduction parameter"},
    {"lwl", 524, kRealRow, 0, "Length reduction parameter"},
    {"lmin", 525, kRealRow, 0, "Minimum length for the model"},
    {"lmax", 526, kRealRow, 1, "Maximum length for the model"},
    {"wr", 169, kRealRow, 1, "Width dependence of rds"},
    {"wint", 527, kRealRow, 0, "Width reduction parameter"},
    {"dwg", 170, kRealRow, 0, "Width reduction parameter"},
    {"dwb", 171, kRealRow, 0, "Width reduction parameter"},
    {"wl", 528, kRealRow, 0, "Width reduction parameter"},
    {"wln", 529, kRealRow, 1, "Width reduction parameter"},
    {"ww", 530, kRealRow, 0, "Width reduction parameter"},
    {"wwn", 531, kRealRow, 1, "Width reduction parameter"},
    {"wwl", 532, kRealRow, 0, "Width reduction parameter"},
    {"wmin", 533, kRealRow, 0, "Minimum width for the model"},
    {"wmax", 534, kRealRow, 1, "Maximum width for the model"},
    {"b0", 172, kRealRow, 0, "Abulk narrow width parameter"},
    {"b1", 173, kRealRow, 0, "Abulk narrow width parameter"},
    {"cgsl", 186, kRealRow, 0, "New C-V model parameter"},
    {"cgdl", 187, kRealRow, 0, "New C-V model parameter"},
    {"ckappa", 188, kRealRow, 0.6, "New C-V model parameter"},
    {"cf", 189, kRealRow, kDependent, "Fringe capacitance parameter"},
    {"clc", 190, kRealRow, 1e-7, "Vdsat parameter for C-V model"},
    {"cle", 191, kRealRow, 0.6, "Vdsat parameter for C-V model"},
    {"dwc", 535, kRealRow, kDependent, "Delta W for C-V model"},
    {"dlc", 536, kRealRow, kDependent, "Delta L for C-V model"},
    {"alpha0", 174, kRealRow, 0, "substrate current model parameter"},
    {"beta0", 175, kRealRow, 30, "substrate current model parameter"},
};
// Six selectors and the version come first, then 116 real parameters. The total enters
// kModelRowCount, so this check points at the right list when a row is added or dropped.
static_assert(std::size(kHead) == 7 + 116);

// The rows after the binned families.
constexpr TRow kTail[] = {
    {"noia", 516, kRealRow, kDependent, "Flicker noise parameter"},
    {"noib", 517, kRealRow, kDependent, "Flicker noise parameter"},
    {"noic", 518, kRealRow, kDependent, "Flicker noise parameter"},
    {"em", 537, kRealRow, 4.1e7, "Flicker noise parameter"},
    {"ef", 538, kRealRow, 1, "Flicker noise frequency exponent"},
    {"af", 539, kRealRow, 1, "Flicker noise exponent"},
    {"kf", 540, kRealRow, 0, "Flicker noise coefficient"},
    {"nmos", 514, ptFlag | ptSet, kDependent, "Flag to indicate NMOS"},
    {"pmos", 515, ptFlag | ptSet, kDependent, "Flag to indicate PMOS"},
    {"GDSNOI", 547, kRealRow, kDependent, "channel shot noise coefficient (use with NLEV=3)"},
    {"JSSW", 548, kRealRow, kDependent, "bulk p-nsaturation sidewall current/length"},
    {"L", 549, kRealRow, kDependent, "channel length"},
    {"N", 550, kRealRow, kDependent, "bulk p-nemission coefficient"},
    {"NLEV", 551, kRealRow, kDependent, "noise equation selector"},
    {"RB", 552, kRealRow, kDependent, "bulk ohmic resistance"},
    {"RDS", 553, kRealRow, kDependent, "drain-source shunt resistance"},
    {"RG", 554, kRealRow, kDependent, "gate ohmic resistance"},
    {"TT", 555, kRealRow, kDependent, "bulk p-n transit time"},
    {"W", 556, kRealRow, kDependent, "channel width"},
};

using P = TBsim3SizeDependParam;

constexpr int32_t kFirstModelId = b3FirstId, kLastModelId = b3LastPSpice;
// Each family has the 77 binned parameters plus one row for the second spelling of the threshold,
// so 3 * 78 = 234 rows; with 123 before them and 19 after, that makes 376.
constexpr std::size_t kModelRowCount = std::size(kHead) + 3 * (77 + 1) + std::size(kTail);
static_assert(kModelRowCount == 376);

// ModelRows in the base points into this object's own Rows, so a copy would still refer to the
// object it was copied from. The static in Tables is the one instance made here.
struct TTables : TB3Tables {
  // Filled from the front by the constructor. The index n is not checked against the size, so a
  // new add call needs kModelRowCount raised with it.
  TParameterDescriptor Rows[kModelRowCount];
  // One slot for each id in the range, gaps included. An id without a row keeps the enumeration's
  // zero value.
  TB3idKind Kinds[kLastModelId - kFirstModelId + 1] = {};
  double Defaults[kLastModelId - kFirstModelId + 1] = {};
  // A deque does not move its elements when it grows at the end, so c_str pointers into it stay
  // good. A vector would move the strings when it reallocates, and short ones may hold their
  // characters inside the object.
  std::deque<std::string> Texts;  // the family keywords and descriptions made here

  TTables() {
    ModelRows = Rows;
    ModelRowCount = kModelRowCount;
    InstanceRows = kInstanceRows;
    InstanceRowCount = std::size(kInstanceRows);
    // An id with no row must not look as if its default were 0. The rows added below overwrite
    // their own slots.
    for (double& d : Defaults) d = kDependent;
    std::size_t n = 0;
    auto text = [&](std::string s) { return Texts.emplace_back(std::move(s)).c_str(); };
    // Rows are stored in the order of the calls, kind and default by id. When an id is added twice
    // the later call wins in the two arrays, which changes nothing as long as both spellings bring
    // the same values, as those of the threshold do.
    auto add = [&](const char* keyword, int32_t id, uint32_t flags, double value, const char* description,
                   TB3idKind kind) {
      Rows[n++] = {keyword, id, flags, description};
      Kinds[id - kFirstModelId] = kind;
      Defaults[id - kFirstModelId] = value;
    };
    auto addRow = [&](const TRow& r) {
      // ptInteger is tested before ptFlag, and a row with neither counts as real.
      TB3idKind kind = (r.Flags & ptInteger) ? b3kSelector : (r.Flags & ptFlag) ? b3kFlag : b3kReal;
      if (r.Id == b3Version) kind = b3kVersion;
      // Placed last so that it overrides what the flags say: a row in the PSpice range becomes
      // b3kPSpice even if it is flagged real, and PlainDefault then refuses it. The version row is
      // kept out of the plain reals in the same way, although it has a default of 3.1.
      if (r.Id >= b3FirstPSpice) kind = b3kPSpice;
      add(r.Keyword, r.Id, r.Flags, r.Default, r.Description, kind);
    };
    for (const TRow& r : kHead) addRow(r);
    const char* prefixes[] = {"l", "w", "p"};
    const char* dependences[] = {"Length dependence of ", "Width dependence of ", "Cross-term dependence of "};
    for (int family = 0; family < 3; ++family) {
      for (const TB3Binned& b : kB3Binned) {
        // The families lie 100 ids apart: cdsc has LId 201, so lcdsc is 201, wcdsc 301 and pcdsc
        // 401. The LIds run from 201 to 289, which keeps the families from overlapping and leaves
        // them below 501, where the unbinned ids resume.
        const int32_t id = b.LId + 100 * family;
        const bool threshold = b.Id == b3Vth0;
        // Descriptions call the threshold vto, while its keywords are built from vth0 and vtho.
        // The text is made once and shared by both rows.
        const char* description = text(std::string(dependences[family]) + (threshold ? "vto" : b.Keyword));
        // The dependences default to 0 even where the parameter itself has a derived default: dsub
        // has no fixed value, ldsub has 0.
        add(text(std::string(prefixes[family]) + b.Keyword), id, kRealRow, 0.0, description, b3kReal);
        // The second spelling goes in after the first, which makes lvtho the one ModelKeyword
        // returns for id 242.
        if (threshold) add(text(std::string(prefixes[family]) + "vtho"), id, kRealRow, 0.0, description, b3kReal);
      }
    }
    for (const TRow& r : kTail) addRow(r);
  }
};

// The static is built on the first call, and C++ makes concurrent first calls wait for it. The
// constructor must not use Kind or PlainDefault: both come back here, and entering the
// initialisation again from within is undefined behaviour.
const TTables& Tables() {
  static const TTables tables;
  return tables;
}

// Scans from the end so that the last of several spellings is returned: 146 gives vtho, not vth0.
// Testing i before lowering it ends the loop at 0 without a wrapped index reaching the body, and a
// count of 0 skips the loop.
const char* LastKeyword(const TParameterDescriptor* rows, std::size_t count, int32_t id) {
  for (std::size_t i = count; i-- > 0;)
    if (rows[i].Id == id) return rows[i].Keyword;
  return "";
}

}  // namespace

// Each entry gives a keyword, the id of the parameter itself, the id of its length dependence and
// the matching member of TBsim3SizeDependParam. LId is written out because its distance from Id
// varies: 95 for cdsc, 96 for ags, 97 for cgsl. Keep all 77 filled: a shorter list would still
// compile and leave entries with a null keyword, which the string building in TTables cannot take.
const TB3Binned kB3Binned[77] = {
    {"cdsc", 106, 201, &P::cdsc},       {"cdscb", 107, 202, &P::cdscb},     {"cdscd", 181, 277, &P::cdscd},
    {"cit", 108, 203, &P::cit},         {"nfactor", 109, 204, &P::nfactor}, {"xj", 110, 205, &P::xj},
    {"vsat", 111, 206, &P::vsat},       {"at", 112, 207, &P::at},           {"a0", 113, 208, &P::a0},
    {"ags", 182, 278, &P::ags},         {"a1", 114, 209, &P::a1},           {"a2", 115, 210, &P::a2},
    {"keta", 116, 211, &P::keta},       {"nsub", 117, 212, &P::nsub},       {"nch", 118, 213, &P::nch},
    {"ngate", 120, 215, &P::ngate},     {"gamma1", 121, 216, &P::gamma1},   {"gamma2", 122, 217, &P::gamma2},
    {"vbx", 123, 218, &P::vbx},         {"vbm", 125, 220, &P::vbm},         {"xt", 126, 222, &P::xt},
    {"k1", 129, 225, &P::k1},           {"kt1", 130, 226, &P::kt1},         {"kt1l", 131, 227, &P::kt1l},
    {"kt2", 133, 229, &P::kt2},         {"k2", 132, 228, &P::k2},           {"k3", 134, 230, &P::k3},
    {"k3b", 135, 231, &P::k3b},         {"w0", 136, 232, &P::w0},           {"nlx", 137, 233, &P::nlx},
    {"dvt0", 138, 234, &P::dvt0},       {"dvt1", 139, 235, &P::dvt1},       {"dvt2", 140, 236, &P::dvt2},
    {"dvt0w", 141, 237, &P::dvt0w},     {"dvt1w", 142, 238, &P::dvt1w},     {"dvt2w", 143, 239, &P::dvt2w},
    {"drout", 144, 240, &P::drout},     {"dsub", 145, 241, &P::dsub},       {"vth0", 146, 242, &P::vth0},
    {"ua", 147, 243, &P::ua},           {"ua1", 148, 244, &P::ua1},         {"ub", 149, 245, &P::ub},
    {"ub1", 150, 246, &P::ub1},         {"uc", 151, 247, &P::uc},           {"uc1", 152, 248, &P::uc1},
    {"u0", 153, 249, &P::u0},           {"ute", 154, 250, &P::ute},         {"voff", 155, 251, &P::voff},
    {"elm", 185, 282, &P::elm},         {"delta", 156, 252, &P::delta},     {"rdsw", 157, 253, &P::rdsw},
    {"prwg", 179, 275, &P::prwg},       {"prwb", 180, 276, &P::prwb},       {"prt", 158, 254, &P::prt},
    {"eta0", 161, 257, &P::eta0},       {"etab", 162, 258, &P::etab},       {"pclm", 163, 259, &P::pclm},
    {"pdiblc1", 164, 260, &P::pdiblc1}, {"pdiblc2", 165, 261, &P::pdiblc2}, {"pdiblcb", 178, 274, &P::pdiblcb},
    {"pscbe1", 166, 262, &P::pscbe1},   {"pscbe2", 167, 263, &P::pscbe2},   {"pvag", 168, 264, &P::pvag},
    {"wr", 169, 265, &P::wr},           {"dwg", 170, 266, &P::dwg},         {"dwb", 171, 267, &P::dwb},
    {"b0", 172, 268, &P::b0},           {"b1", 173, 269, &P::b1},           {"cgsl", 186, 283, &P::cgsl},
    {"cgdl", 187, 284, &P::cgdl},       {"ckappa", 188, 285, &P::ckappa},   {"cf", 189, 286, &P::cf},
    {"clc", 190, 287, &P::clc},         {"cle", 191, 288, &P::cle},         {"alpha0", 174, 270, &P::alpha0},
    {"beta0", 175, 271, &P::beta0},     {"vfbcv", 194, 289, &P::vfbcv},
};

TB3idKind TB3Tables::Kind(int32_t id) const {
  // The range test has to come before the id is turned into an index. An id inside the range but
  // without a row is not caught here; it reports the zero value left in Kinds.
  if (id < kFirstModelId || id > kLastModelId) return b3kNone;
  return Tables().Kinds[id - kFirstModelId];
}

// Succeeds only for real parameters with a fixed default. tox gives 1.5e-8 and true; capmod
// returns false with value untouched; dsub returns false too, but after value has been set to
// not-a-number, so a caller must look at the result before using value.
bool TB3Tables::PlainDefault(int32_t id, double& value) const {
  if (Kind(id) != b3kReal) return false;
  value = Tables().Defaults[id - kFirstModelId];
  return !std::isnan(value);
}

// An id alone does not tell which spelling was typed, so a message built from this may show vtho
// where the input said vth0.
const char* TB3Tables::ModelKeyword(int32_t id) const { return LastKeyword(ModelRows, ModelRowCount, id); }
const char* TB3Tables::InstanceKeyword(int32_t id) const { return LastKeyword(InstanceRows, InstanceRowCount, id); }

const TB3Tables& B3Tables() { return Tables(); }
