#pragma once

#include <string>
#include <string_view>

#include "platform/RegionalSettings.h"

namespace tavrio {

// Reads a date in the short date format or as yyyy-mm-dd, each with an optional time, or a time
// alone (on 30 December 1899), as the stored text "YYYY-MM-DD HH:MM:SS". False when the text is
// not one, or names a day that does not exist.
bool ParseDateText(std::string_view text, const TRegionalSettings& settings, std::string& stored);

// "YYYY-MM-DD HH:MM:SS" of a date (years 0 to 9999) and the seconds of its day.
std::string DateTimeText(long year, int month, int day, long seconds);

}  // namespace tavrio
