#pragma once
// The comment header every wizard's model text starts with.
#include <string>
#include <vector>

// The moment a model text is made (local time).
struct TModelClock {
  int Year = 2000, Month = 1, Day = 1, Hour = 0, Minute = 0;
  static TModelClock Now();
};

// The locale's short time ("3:07 PM") and the date as "dd mmmm, yyyy".
std::string ShortTimeText(const TModelClock& clock);
std::string LongDateText(const TModelClock& clock);
// "*", the maker line, "* Created: ...", "*", the description and name lines
// when given, "*".
std::vector<std::string> ModelTextHeader(const std::string& name, const std::string& description,
                                         const TModelClock& clock);
