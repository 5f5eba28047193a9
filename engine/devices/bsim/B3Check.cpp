// The parameter check of a freshly built record: the check log in the
// temporary folder, every line again in the listing, and the repairs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "Device_BSIM3.h"
#include "EngineHooks.h"
#include "EngineReferences.h"
#include "MessageKinds.h"
#include "TAbstractSimulation.h"
#include "TFrontEndOps.h"
#include "WinSystem.h"
#include "runtime/EngineRunState.h"
#include "runtime/NumberFormat.h"

namespace {

// The longest temporary path the check accepts.
constexpr std::size_t kMaxTempPath = 255;

// The log, opened so that a link or a file of someone else planted under
// the fixed name is refused rather than written through.
class TCheckLog {
public:
  // The constructor reports failure by state, not by exception: each path that goes wrong leaves
  // fd at -1, so a caller has to ask IsOpen before writing.
  explicit TCheckLog(const std::string& folder) {
    // An empty folder would turn the name into a relative path and put the log in the working
    // directory. A folder of 255 characters is still accepted, one of 256 is not; the file name is
    // not counted.
    if (folder.empty() || folder.size() > kMaxTempPath) return;
    const std::string path = folder + "b3v3check.log";
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link, and
    // O_NONBLOCK keeps it from hanging on a FIFO that has no reader. O_TRUNC is left out on
    // purpose, because the file may be emptied only after the tests below. The mode 0644 matters
    // only when the file is created, and the umask still applies.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return;
    struct stat st {};
    // The tests go through the descriptor, so they judge the file that was really opened and not
    // whatever the path names by now. The order counts: ftruncate comes last, after the file is
    // known to be a regular one owned by the effective user, so a foreign file is closed with its
    // content intact.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || ::ftruncate(fd, 0) != 0) {
      ::close(fd);
      // Resetting fd marks the log as not open and keeps the destructor from closing the same
      // descriptor number a second time.
      fd = -1;
    }
  }
  // The descriptor belongs to this object alone and lives until the end of its scope, which in
  // CheckModel is the whole run of tests.
  ~TCheckLog() {
    if (fd >= 0) ::close(fd);
  }
  // A copy would hold the same descriptor, and the second destructor would then close a number
  // that may already belong to another file.
  TCheckLog(const TCheckLog&) = delete;
  TCheckLog& operator=(const TCheckLog&) = delete;

  // Line does not test this itself, so it is meant to be called only after IsOpen has returned
  // true.
  bool IsOpen() const { return fd >= 0; }
  // A failed write is ignored, as the listing still gets the line.
  void Line(const std::string& text) {
    // Each line ends in a lone carriage return, without a line feed. Text and ending go out in one
    // write call, and a short write is not continued.
    const std::string line = text + "\r";
    [[maybe_unused]] ssize_t written = ::write(fd, line.data(), line.size());
  }

private:
  // The initial -1 is what lets the constructor return early and still leave a valid, closed
  // object.
  int fd = -1;
};

// What a test reads and repairs.
struct TCheck {
  // All three members are references, so a repair changes the caller's own records and lasts after
  // the check has ended.
  TBSIM3model& Model;
  TBSIM3instance& Here;
  TBsim3SizeDependParam& P;
};

// The class decides only whether CheckModel returns true. Both kinds are written to the log and
// the listing in the same way.
enum TClass : uint8_t { cFatal, cWarning };

// One row of the table. Holds returns true when the parameter is out of range, that is, when the
// message is due. Rows written as !(x > 0) rather than x <= 0 also catch a NaN, since every
// ordered comparison with NaN is false. The text is Prefix, the formatted Value and the suffix; a
// null Repair leaves the value as it is.
struct TTest {
  bool (*Holds)(const TCheck&);
  const char* Prefix;
  double (*Value)(const TCheck&);  // nullptr: the prefix alone
  const char* Suffix;
  const char* ListingSuffix;  // nullptr: as in the log
  TClass Class;
  void (*Repair)(TCheck&);
  bool Always;  // false: only with paramchk 1
};

// The perimeter tests on Pd and Ps apply only if at least one of the two sidewall capacitances is
// positive; with both at zero a perimeter below the width is neither reported nor raised.
bool Sidewall(const TCheck& c) { return c.Model.P(b3Cjsw) > 0 || c.Model.P(b3Cjswg) > 0; }

// In table order; a repair runs after its lines, so a test skipped after
// a repair finds its condition gone.
const TTest kTests[] = {
    {[](const TCheck& c) { return c.P.nlx < -c.P.leff; }, "Fatal: Nlx = ", [](const TCheck& c) { return c.P.nlx; },
     " is less than -Leff.", nullptr, cFatal, nullptr, true},
    {[](const TCheck& c) { return !(c.Model.P(b3Tox) > 0); }, "Fatal: Tox = ",
     [](const TCheck& c) { return c.Model.P(b3Tox); }, " is not positive.", nullptr, cFatal, nullptr, true},
    {[](const TCheck& c) { return !(c.P.nch > 0); }, "Fatal: Nch = ", [](const TCheck& c) { return c.P.nch; },
     " is not positive.", nullptr, cFatal, nullptr, true},
    {[](const TCheck& c) { return !(c.P.nsub > 0); }, "Fatal: Nsub = ", [](const TCheck& c) { return c.P.nsub; },
     " is not positive.", nullptr, cFatal, nullptr, true},
    {[](const TCheck& c) { return c.P.ngate < 0; }, "Fatal: Ngate = ", [](const TCheck& c) { return c.P.ngate; },
     " is not positive.", " Ngate is not positive.", cFatal, nullptr, true},
    {[](const TCheck& c) { return c.P.ngate > 1e25; }, "Fatal: Ngate = ", [](const TCheck& c) { return c.P.ngate; },
     " is too high.", " Ngate is too high", cFatal, nullptr, true},
    {[](const TCheck& c) { return !(c.P.xj > 0); }, "Fatal: Xj = ", [](const TCheck& c) { return c.P.xj; },
     " is not positive.", nullptr, cFatal, nullptr, true},
    {[](const TCheck& c) { return c.P.dvt1 < 0; }, "Fatal: Dvt1 = ", [](const TCheck& c) { return c.P.dvt1; },
     " is negative.", nullptr, cFatal, nullptr, true},
    {[](const TCheck& c) { return c.P.dvt1w < 0; }, "Fatal: Dvt1w = ", [](const TCheck& c) { return c.P.dvt1w; },
     " is negative.", nullptr, cFatal, nullptr, true},
    {[](const TCheck& c) { return c.P.w0 == -c.P.weff; }, "Fatal: (W0 + Weff) := 0 cauing divided-by-zero.", nullptr,
     "", nullptr, cFatal, nullptr, true},
    {[](const TCheck& c) { return c.P.dsub < 0; }, "Fatal: Dsub = ", [](const TCheck& c) { return c.P.dsub; },
     " is negative.", nullptr, cFatal, nullptr, true},
    {[](const TCheck& c) { return c.P.b1 == -c.P.weff; }, "Fatal: (B1 + Weff) := 0 causing divided-by-zero.", nullptr,
     "", nullptr, cFatal, nullptr, true},
    {[](const TCheck& c) { return !(c.P.u0temp > 0); }, "Fatal: u0 at current temperature = ",
     [](const TCheck& c) { return c.P.u0temp; }, " is not positive.", nullptr, cFatal, nullptr, true},
    {[](const TCheck& c) { return c.P.delta < 0; }, "Fatal: Delta = ", [](const TCheck& c) { return c.P.delta; },
     " is less than zero.", nullptr, cFatal, nullptr, true},
    {[](const TCheck& c) { return !(c.P.vsattemp > 0); }, "Fatal: Vsat at current temperature = ",
     [](const TCheck& c) { return c.P.vsattemp; }, " is not positive.", nullptr, cFatal, nullptr, true},
    {[](const TCheck& c) { return !(c.P.pclm > 0); }, "Fatal: Pclm = ", [](const TCheck& c) { return c.P.pclm; },
     " is not positive.", nullptr, cFatal, nullptr, true},
    {[](const TCheck& c) { return c.P.drout < 0; }, "Fatal: Drout = ", [](const TCheck& c) { return c.P.drout; },
     " is negative.", nullptr, cFatal, nullptr, true},
    {[](const TCheck& c) { return Sidewall(c) && c.Here.pd.Real() < c.P.weff; },
     "Warning: Pd = ", [](const TCheck& c) { return c.Here.pd.Real(); }, " is less than W.", nullptr, cWarning,
     [](TCheck& c) { c.Here.pd.Install(c.P.weff); }, true},
    {[](const TCheck& c) { return Sidewall(c) && c.Here.ps.Real() < c.P.weff; },
     "Warning: Ps = ", [](const TCheck& c) { return c.Here.ps.Real(); }, " is less than W.", nullptr, cWarning,
     [](TCheck& c) { c.Here.ps.Install(c.P.weff); }, true},
    {[](const TCheck& c) { return c.P.clc < 0; }, "Fatal: Clc = ", [](const TCheck& c) { return c.P.clc; },
     " is negative.", nullptr, cFatal, nullptr, true},

    {[](const TCheck& c) { return c.P.leff <= 5e-8; }, "Warning: Leff = ", [](const TCheck& c) { return c.P.leff; },
     " may be too small.", nullptr, cWarning, nullptr, false},
    {[](const TCheck& c) { return c.P.leffCV <= 5e-8; }, "Warning: Leff for CV = ",
     [](const TCheck& c) { return c.P.leffCV; }, " may be too small.", nullptr, cWarning, nullptr, false},
    {[](const TCheck& c) { return c.P.weff <= 1e-7; }, "Warning: Weff = ", [](const TCheck& c) { return c.P.weff; },
     " may be too small.", nullptr, cWarning, nullptr, false},
    {[](const TCheck& c) { return c.P.weffCV <= 1e-7; }, "Warning: Weff for CV = ",
     [](const TCheck& c) { return c.P.weffCV; }, " may be too small.", nullptr, cWarning, nullptr, false},
    {[](const TCheck& c) { return c.P.nlx < 0; }, "Warning: Nlx = ", [](const TCheck& c) { return c.P.nlx; },
     " is negative.", nullptr, cWarning, nullptr, false},
    {[](const TCheck& c) { return c.Model.P(b3Tox) < 1e-9; }, "Warning: Tox = ",
     [](const TCheck& c) { return c.Model.P(b3Tox); }, " is less than 10A.", nullptr, cWarning, nullptr, false},
    {[](const TCheck& c) { return c.P.nch <= 1e15; }, "Warning: Nch = ", [](const TCheck& c) { return c.P.nch; },
     " may be too small.", nullptr, cWarning, nullptr, false},
    {[](const TCheck& c) { return c.P.nch >= 1e21; }, "Warning: Nch = ", [](const TCheck& c) { return c.P.nch; },
     " may be too large.", nullptr, cWarning, nullptr, false},
    {[](const TCheck& c) { return c.P.nsub <= 1e14; }, "Warning: Nsub = ", [](const TCheck& c) { return c.P.nsub; },
     " may be too small.", nullptr, cWarning, nullptr, false},
    {[](const TCheck& c) { return c.P.nsub >= 1e21; }, "Warning: Nsub = ", [](const TCheck& c) { return c.P.nsub; },
     " may be too large.", nullptr, cWarning, nullptr, false},
    {[](const TCheck& c) { return c.P.ngate > 0 && c.P.ngate <= 1e18; }, "Warning: Ngate = ",
     [](const TCheck& c) { return c.P.ngate; }, " is less than 1.E18cm^-3.", nullptr, cWarning, nullptr, false},
    {[](const TCheck& c) { return c.P.dvt0 < 0; }, "Warning: Dvt0 = ", [](const TCheck& c) { return c.P.dvt0; },
     " is negative.", nullptr, cWarning, nullptr, false},
    {[](const TCheck& c) { return std::fabs(1e-6 / (c.P.w0 + c.P.weff)) > 10; },
     "Warning: (W0 + Weff) may be too small.", nullptr, "", nullptr, cWarning, nullptr, false},
    {[](const TCheck& c) { return c.P.nfactor < 0; }, "Warning: Nfactor = ",
     [](const TCheck& c) { return c.P.nfactor; }, " is negative.", nullptr, cWarning, nullptr, false},
    {[](const TCheck& c) { return c.P.cdsc < 0; }, "Warning: Cdsc = ", [](const TCheck& c) { return c.P.cdsc; },
     " is negative.", nullptr, cWarning, nullptr, false},
    {[](const TCheck& c) { return c.P.cdscd < 0; }, "Warning: Cdscd = ", [](const TCheck& c) { return c.P.cdscd; },
     " is negative.", nullptr, cWarning, nullptr, false},
    {[](const TCheck& c) { return c.P.eta0 < 0; }, "Warning: Eta0 = ", [](const TCheck& c) { return c.P.eta0; },
     " is negative.", nullptr, cWarning, nullptr, false},
    {[](const TCheck& c) { return std::fabs(1e-6 / (c.P.b1 + c.P.weff)) > 10; },
     "Warning: (B1 + Weff) may be too small.", nullptr, "", nullptr, cWarning, nullptr, false},
    {[](const TCheck& c) { return c.P.a2 < 0.01; }, "Warning: A2 = ", [](const TCheck& c) { return c.P.a2; },
     " is too small. Set to 0.01.", nullptr, cWarning, [](TCheck& c) { c.P.a2 = 0.01; }, false},
    {[](const TCheck& c) { return c.P.a2 > 1; }, "Warning: A2 = ", [](const TCheck& c) { return c.P.a2; },
     " is larger than 1. A2 is set to 1 and A1 is set to 0.", nullptr, cWarning,
     [](TCheck& c) {
       // A2 = 1.2 with A1 = 0.3 becomes A2 = 1 and A1 = 0. Both have to change together: with A1
       // at zero B3DrainCurrent takes Lambda straight from A2, so Lambda is then exactly 1 at
       // every gate drive.
       c.P.a2 = 1;
       c.P.a1 = 0;
     },
     false},
    {[](const TCheck& c) { return c.P.rdsw < 0; }, "Warning: Rdsw = ", [](const TCheck& c) { return c.P.rdsw; },
     " is negative. Set to zero.", nullptr, cWarning,
     [](TCheck& c) {
       // Both values are cleared because B3DrainCurrent computes its resistance from rds0, not
       // from rdsw. The next row asks for rds0 > 0 and so stays silent after this repair.
       c.P.rdsw = 0;
       c.P.rds0 = 0;
     },
     false},
    {[](const TCheck& c) { return c.P.rds0 > 0 && c.P.rds0 < 0.001; },
     "Warning: Rds at current temperature = ", [](const TCheck& c) { return c.P.rds0; },
     " is less than 0.001 ohm. Set to zero.", nullptr, cWarning, [](TCheck& c) { c.P.rds0 = 0; }, false},
    {[](const TCheck& c) { return c.P.vsattemp < 1e3; }, "Warning: Vsat at current temperature = ",
     [](const TCheck& c) { return c.P.vsattemp; }, " may be too small.", nullptr, cWarning, nullptr, false},
    {[](const TCheck& c) { return c.P.pdiblc1 < 0; }, "Warning: Pdibl1 = ", [](const TCheck& c) { return c.P.pdiblc1; },
     " is negative.", nullptr, cWarning, nullptr, false},
    {[](const TCheck& c) { return c.P.pdiblc2 < 0; }, "Warning: Pdibl2 = ", [](const TCheck& c) { return c.P.pdiblc2; },
     " is negative.", nullptr, cWarning, nullptr, false},
    {[](const TCheck& c) { return c.Model.P(b3Cgdo) < 0; },
     "Warning: cgdo = ", [](const TCheck& c) { return c.Model.P(b3Cgdo); }, " is negative. Set to zero.", nullptr,
     cWarning, [](TCheck& c) { c.Model.Param(b3Cgdo).Install(0); }, false},
    {[](const TCheck& c) { return c.Model.P(b3Cgso) < 0; },
     "Warning: cgso = ", [](const TCheck& c) { return c.Model.P(b3Cgso); }, " is negative. Set to zero.", nullptr,
     cWarning, [](TCheck& c) { c.Model.Param(b3Cgso).Install(0); }, false},
    {[](const TCheck& c) { return c.Model.P(b3Cgbo) < 0; },
     "Warning: cgbo = ", [](const TCheck& c) { return c.Model.P(b3Cgbo); }, " is negative. Set to zero.", nullptr,
     cWarning, [](TCheck& c) { c.Model.Param(b3Cgbo).Install(0); }, false},
};
// The row count is pinned, so a row lost or added by accident stops the build. A deliberate change
// of the table has to change this number too.
static_assert(std::size(kTests) == 48);

}  // namespace

// TCheckLog builds the same path by itself from the folder and the file name, so a new name has to
// be set in both places.
std::string B3CheckLogPath() { return GetTempFolder() + "b3v3check.log"; }

// With a current simulation the text becomes a line of its listing; without one it goes to the
// host messages as a warning, so it is not lost when no simulation exists.
void B3ListingWarning(const std::string& text) {
  if (TAbstractSimulation* simulation = CurrentSimulation()) simulation->WriteSimLine(text, false, true);
  else EngineMessages().AddHostMessage(mkWarning, text, -1);
}

// The format has to fit exactly these arguments: up to two %s, the instance name first and the
// model name second.
void B3ReportFatal(const char* format, const char* instance, const char* model) {
  // Passing a null pointer for %s is undefined behaviour, so a missing name is replaced by empty
  // text before either route uses it.
  const char* i = instance ? instance : "";
  const char* m = model ? model : "";
  if (const TFrontEndOps* frontEnd = FrontEnd()) {
    // The front end gets the format and the names separately. The return keeps the same error from
    // being reported again to the host.
    frontEnd->ErrorReport(ErrFatal, -1, format, i, m);
    return;
  }
  char text[512];
  // snprintf cuts the text at 511 characters plus the terminating zero, so long names shorten the
  // message but cannot overrun the buffer.
  std::snprintf(text, sizeof text, format, i, m);
  EngineMessages().AddHostMessage(mkFatalError, text, -1);
}

// Returns true if at least one fatal row applied. False covers three outcomes: no row applied,
// only warnings applied, or the log could not be opened.
bool TBSIM3info::CheckModel(TBSIM3model& model, TBSIM3instance& here, TAbstractCircuit*) {
  TCheckLog log(GetTempFolder());
  if (!log.IsOpen()) {
    // Without the log the function leaves before the table, so the repairs are skipped along with
    // the messages and the parameters keep their values.
    B3ListingWarning("Warning: Can't open log file. Parameter checking skipped.");
    return false;
  }
  log.Line("BSIM3V3 Parameter Check");
  // GetName may return null, and building a std::string from a null pointer is undefined, hence
  // the empty text.
  log.Line(std::string("Model = ") + (model.GetName() ? model.GetName() : ""));
  log.Line("W = " + FormatFloatText(here.w.Real()) + ", L = " + FormatFloatText(here.l.Real()));
  // sizeParams is dereferenced without a test, so the size-dependent record has to be attached to
  // the instance before this call.
  TCheck c{model, here, *here.sizeParams};
  bool fatal = false;
  // A fatal row does not end the loop, so one run lists every problem, and repairs further down
  // still take place.
  for (const TTest& t : kTests) {
    // Rows with Always false need paramchk to be exactly 1. This skips their repairs as well: a
    // negative Rdsw, for example, stays negative with any other setting.
    if (!t.Always && model.paramchk != 1) continue;
    if (!t.Holds(c)) continue;
    // The value is formatted before the repair runs, so the message shows what the user gave. For
    // A2 = 0.005 the text reports that number although the record holds 0.01 afterwards.
    const std::string head = t.Value ? t.Prefix + FormatFloatText(t.Value(c)) : t.Prefix;
    log.Line(head + t.Suffix);
    // The listing text differs from the log only in the two Ngate rows, which bring their own
    // ending.
    B3ListingWarning(head + (t.ListingSuffix ? t.ListingSuffix : t.Suffix));
    if (t.Class == cFatal) fatal = true;
    // The repair acts on the record that later rows read. An A2 of 0.005 is raised to 0.01 here,
    // and the following test for A2 > 1 sees the new value.
    if (t.Repair) t.Repair(c);
  }
  return fatal;
}
