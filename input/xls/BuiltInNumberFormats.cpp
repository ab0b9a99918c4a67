/*
 * Maps a built-in number-format index to its format text, for workbooks that use an index without
 * defining its format. A fixed table of 59 strings covers indexes 0 to 58; indexes outside it give
 * null.
 */
#include "input/xls/NumberFormatter.h"

namespace tavrio {

namespace {

// The format strings that indexes 0 to 58 stand for when a workbook does not define them.
// clang-format off
constexpr const char16_t* kBuiltIn[59] = {
    u"",                                                   // 0: general
    u"0",                                                  // 1
    u"0.00",                                               // 2
    u"#,##0",                                              // 3
    u"#,##0.00",                                           // 4
    u"_($#,##0_);($#,##0)",                                // 5
    u"_($#,##0_);[Red]($#,##0)",                           // 6
    u"_($#,##0.00_);($#,##0.00)",                          // 7
    u"_($#,##0.00_);[Red]($#,##0.00)",                     // 8
    u"0%",                                                 // 9
    u"0.00%",                                              // 10
    u"0.00E+00",                                           // 11
    u"# ?/?",                                              // 12
    u"# ?\?/?\?",                                          // 13
    u"m/d/yy",                                             // 14
    u"d-mmm-y",                                            // 15
    u"d-mmm",                                              // 16
    u"mmm-yy",                                             // 17
    u"h:mm AM/PM",                                         // 18
    u"h:mm:ss AM/PM",                                      // 19
    u"h:mm",                                               // 20
    u"h:mm:SS",                                            // 21
    u"m/d/yy h:mm",                                        // 22
    u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"",  // 23 to 36
    u"_(#,##0_);(#,##0)",                                  // 37
    u"_(#,##0_);[Red](#,##0)",                             // 38
    u"_(#,##0.00_);(#,##0.00)",                            // 39
    u"_(#,##0.00_);[Red](#,##0.00)",                       // 40
    u"_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)",          // 41
    u"_($* #,##0_);_($* (#,##0);_($* \"-\"_);_(@_)",       // 42
    u"_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)",  // 43
    u"_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"??_);_(@_)",  // 44
    u"mm:ss",                                              // 45
    u"[h]:mm:ss",                                          // 46
    u"mm:ss.0",                                            // 47
    u"# #0.0E+0",                                          // 48
    u"@",                                                  // 49
    u"", u"", u"", u"", u"", u"", u"", u"", u"",           // 50 to 58
};
// clang-format on

}  // namespace

// Null means the index is outside the table. Index 0 (general) and the indexes that hold no format
// (23 to 36, 50 to 58) all give an empty string, so their text alone does not tell them apart.
const char16_t* BuiltInNumberFormat(int formatIndex) {
    if (formatIndex < 0 || formatIndex > 58) {
        return nullptr;
    }
    return kBuiltIn[formatIndex];
}

}  // namespace tavrio
