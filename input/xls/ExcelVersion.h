#pragma once

namespace tavrio {

// The format generation of a workbook, as its container tells it: a bare file's first record
// (BIFF2 to BIFF4), the "Book" stream (BIFF5/7) or the "Workbook" stream (BIFF8). Ordered, so
// "from xvExcel50 on" is a comparison.
enum TExcelVersion {
    xvNone,
    xvExcel21,
    xvExcel30,
    xvExcel40,
    xvExcel50,
    xvExcel97,
    xvExcel2007,
};

}  // namespace tavrio
