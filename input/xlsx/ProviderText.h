#pragma once

#include <string>

#include "input/xls/ExcelMask.h"
#include "input/xls/NumberLocale.h"
#include "platform/RegionalSettings.h"

namespace tavrio {

// Cell values as text in the style of the spreadsheet provider: numbers in the general form with
// the user's decimal separator (whole numbers in plain decimal), dates and times in the regional
// short formats, logical values as True and False.
class TProviderText {
public:
    explicit TProviderText(const TRegionalSettings& settings);

    void AppendNumber(std::u16string& out, double value) const;
    // A serial of the workbook's date system: the short date, then a blank and the time unless
    // the time is midnight; a serial below 1 is a time alone. The time shows seconds only when
    // it has some. Serials outside the calendar give the number.
    void AppendDateTime(std::u16string& out, double serial, bool date1904) const;
    static const char16_t* Boolean(bool value) { return value ? u"True" : u"False"; }

    // The short time picture with seconds after the minutes ("h:mm tt" gives "h:mm:ss tt").
    static std::string TimeWithSeconds(const std::string& shortTime);

private:
    TNumberLocale FLocale;
    TExcelMask FDate;
    TExcelMask FTime;
    TExcelMask FTimeSeconds;
};

}  // namespace tavrio
