/*
 * Turns a clock value, a name and a description into the comment lines that open a model text. The
 * clock is passed in rather than read here, so the same inputs give the same header.
 */
#include "ModelTextHeader.h"

#include <ctime>

#include "SysUtils.h"

namespace {

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

}  // namespace

TModelClock TModelClock::Now() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // The C library counts years from 1900 and months from 0.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

std::string ShortTimeText(const TModelClock& c) {
  // Hours 0 and 12 both show as 12, and 15 shows as 3 with "PM".
  int hour = c.Hour % 12 == 0 ? 12 : c.Hour % 12;
  return Format("%d:%02d %s", hour, c.Minute, c.Hour < 12 ? "AM" : "PM");
}

std::string LongDateText(const TModelClock& c) {
  // Month counts from 1, so 3 picks index 2, "March".
  return Format("%02d %s, %04d", c.Day, kMonthNames[(c.Month - 1) % 12], c.Year);
}

std::vector<std::string> ModelTextHeader(const std::string& name, const std::string& description,
                                         const TModelClock& clock) {
  std::vector<std::string> lines = {"*", "* This spice model was created using the Corvane Spice Model Wizard",
                                    "* Created: " + ShortTimeText(clock) + " on " + LongDateText(clock), "*"};
  if (!description.empty()) lines.push_back("* Description: " + description);
  if (!name.empty()) lines.push_back("* Component Name: " + name);
  lines.push_back("*");
  return lines;
}
