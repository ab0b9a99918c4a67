#include "input/xlsx/PackageExcelBase.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "input/xls/ExcelDateTime.h"
#include "platform/Exception.h"
#include "platform/StringFormat.h"

namespace tavrio {

// Ids above 0xFFFF are clamped: 70000 becomes 65535, which the formatter then sees as a large
// custom index.
int TPackageExcelBase::FormatIndex(std::uint32_t formatId) {
    return formatId > 0xFFFF ? 0xFFFF : static_cast<int>(formatId);
}

TPackageExcelBase::TPackageExcelBase(const TRegionalSettings& settings)
    : FSettings(settings), FFormatter(settings) {}

TPackageExcelBase::~TPackageExcelBase() = default;

void TPackageExcelBase::OpenMemory(std::span<const std::uint8_t> bytes,
                                   const std::string& displayName) {
    // The sheets are listed only after the package has opened. A failed open throws before
    // ListSheets runs.
    OpenPackage(displayName, &bytes);
    ListSheets();
}

void TPackageExcelBase::OpenPackage(const std::string& fileName,
                                    const std::span<const std::uint8_t>* bytes) {
    // Everything is cleared before opening, so a failed open leaves empty lists rather than the
    // previous workbook's sheets.
    SheetNames.clear();
    ColumnNames.clear();
    FileName = fileName;
    FSheetOf.clear();
    FExtents.clear();
    FCells.reset();
    FLoaded = -1;
    FStyleIsDate.clear();
    // The limits are copied and given this object's cancel flag on each open, so a flag changed
    // between opens takes effect.
    TPackageLimits limits = FWorkbook.Limits();
    limits.Cancelled = Cancelled;
    FWorkbook.SetLimits(limits);
    FGlance = GlanceRows > 0;
    // A negative GlanceRows is passed as 0, the same as no glance.
    FWorkbook.SetGlanceRows(static_cast<std::uint32_t>(std::max(GlanceRows, 0)));
    if (bytes != nullptr) {
        FWorkbook.OpenMemory(*bytes, fileName);
    } else {
        FWorkbook.Open(fileName);
    }
    // The date system is known only once the workbook is open, so the formatter is set here,
    // before any cell is rendered.
    FFormatter.SetDate1904(FWorkbook.Date1904());
    for (std::size_t i = 0; i < FWorkbook.Sheets().size(); ++i) {
        SheetNames.push_back(FWorkbook.Sheets()[i].Name);
        FSheetOf.push_back(i);
    }
    FExtents.resize(SheetNames.size());
}

void TPackageExcelBase::AddStandInSheet(const std::string& name) {
    SheetNames.push_back(name);
    FSheetOf.push_back(std::numeric_limits<std::size_t>::max());
    FExtents.push_back({true, 0, 0});
}

// Compacts the three parallel vectors in one pass and keeps their order. Out-of-range and repeated
// indexes are ignored; for example, names A, B, C with indexes {1, 7, 1} become A, C.
void TPackageExcelBase::EraseSheetNames(const std::vector<std::size_t>& indexes) {
    std::vector<bool> drop(SheetNames.size(), false);
    for (const std::size_t index : indexes) {
        if (index < drop.size()) {
            drop[index] = true;
        }
    }
    std::size_t write = 0;
    for (std::size_t read = 0; read < SheetNames.size(); ++read) {
        if (drop[read]) {
            continue;
        }
        if (write != read) {
            SheetNames[write] = std::move(SheetNames[read]);
            FSheetOf[write] = FSheetOf[read];
            FExtents[write] = FExtents[read];
        }
        ++write;
    }
    SheetNames.resize(write);
    FSheetOf.resize(write);
    FExtents.resize(write);
}

void TPackageExcelBase::LoadSheet(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= SheetNames.size()) {
        throw TException(Format("List index out of bounds (%d)", index));
    }
    // SheetIndex and SheetName are updated even when the sheet is already loaded and nothing is
    // read.
    SheetIndex = index;
    SheetName = SheetNames[static_cast<std::size_t>(index)];
    if (FLoaded == index && FCells) {
        return;
    }
    // The old store is released before the new sheet is read, so two sheets' cells are never held
    // at once. FLoaded stays -1 if ReadSheet throws.
    FCells.reset();
    FLoaded = -1;
    const std::size_t sheet = FSheetOf[static_cast<std::size_t>(index)];
    FCells = sheet == std::numeric_limits<std::size_t>::max() ? std::make_unique<TCellStore>()
                                                              : FWorkbook.ReadSheet(sheet);
    FLoaded = index;
    // Loading a sheet also fixes its extent, so a later Extents call need not measure it.
    FExtents[static_cast<std::size_t>(index)] = {true, FCells->LastRow(), FCells->LastColumn()};
}

void TPackageExcelBase::Extents(std::size_t index, std::uint32_t& lastRow,
                                std::uint32_t& lastColumn) {
    if (index >= SheetNames.size()) {
        throw TException(Format("List index out of bounds (%zu)", index));
    }
    TExtent& extent = FExtents[index];
    if (!extent.Known) {
        const std::size_t sheet = FSheetOf[index];
        if (sheet != std::numeric_limits<std::size_t>::max()) {
            FWorkbook.MeasureSheet(sheet, extent.LastRow, extent.LastColumn);
        }
        extent.Known = true;
    }
    lastRow = extent.LastRow;
    lastColumn = extent.LastColumn;
}

const TStoredCell* TPackageExcelBase::Cell(std::int32_t row, std::int32_t column) const {
    // Without a loaded sheet, or for a row or column below 1, there is no cell.
    if (!FCells || row < 1 || column < 1) {
        return nullptr;
    }
    return FCells->Find(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(column));
}

// Only for string kinds. Shared strings come from the workbook; Text and Error cells index the
// loaded sheet's own texts.
std::u16string_view TPackageExcelBase::CellString(const TStoredCell& cell) const {
    if (cell.Kind == TCellKind::SharedString) {
        return FWorkbook.SharedStrings().At(static_cast<std::size_t>(cell.Payload));
    }
    return FCells->Texts().At(static_cast<std::size_t>(cell.Payload));
}

std::uint32_t TPackageExcelBase::CellFormat(const TStoredCell& cell,
                                            std::u16string_view& formatString) const {
    // A custom format wins over a built-in one of the same id. An id above 0xFFFF without a custom
    // format yields an empty string, which is treated as General.
    const std::uint32_t id = FWorkbook.Styles().FormatIdOf(cell.Style);
    if (const std::u16string* custom = FWorkbook.Styles().CustomFormat(id)) {
        formatString = *custom;
    } else if (const char16_t* builtIn =
                   id <= 0xFFFF ? BuiltInNumberFormat(static_cast<int>(id)) : nullptr) {
        formatString = builtIn;
    } else {
        formatString = {};
    }
    return id;
}

bool TPackageExcelBase::IsDateCell(const TStoredCell& cell) {
    if (cell.Kind == TCellKind::Date) {
        return true;
    }
    // Styles past the cell formats all mean General: they share the last slot.
    const std::size_t count = FWorkbook.Styles().CellFormatCount();
    // For example, with 10 cell formats, style 3 uses slot 3, while styles 10 and 40 both use slot
    // 10.
    const std::size_t slot = cell.Style < count ? cell.Style : count;
    // The cache is rebuilt whenever the count of cell formats differs from its size, with -1
    // meaning not checked yet.
    if (FStyleIsDate.size() != count + 1) {
        FStyleIsDate.assign(count + 1, -1);
    }
    if (FStyleIsDate[slot] < 0) {
        std::u16string_view formatString;
        const std::uint32_t id = CellFormat(cell, formatString);
        FStyleIsDate[slot] =
            formatString.size() < 256 && FFormatter.IsDateTimeFormat(FormatIndex(id), formatString);
    }
    return FStyleIsDate[slot] != 0;
}

bool TPackageExcelBase::GetCellDateSerial(std::int32_t row, std::int32_t column, double& serial) {
    const TStoredCell* cell = Cell(row, column);
    if (cell == nullptr || (cell->Kind != TCellKind::Number && cell->Kind != TCellKind::Date)) {
        return false;
    }
    if (!IsDateCell(*cell)) {
        return false;
    }
    // A time of day or a duration is the same serial in both date systems.
    bool calendarDay = true;
    if (FWorkbook.Date1904()) {
        std::u16string_view formatString;
        const std::uint32_t id = CellFormat(*cell, formatString);
        calendarDay = FFormatter.ShowsCalendarDay(FormatIndex(id), formatString);
    }
    // The serial is moved between date systems only for a 1904 workbook whose format shows a
    // calendar day.
    return SerialIn1900System(cell->Number(), FWorkbook.Date1904() && calendarDay, serial);
}

bool TPackageExcelBase::GetCellNumber(std::int32_t row, std::int32_t column, double& value) {
    const TStoredCell* cell = Cell(row, column);
    if (cell == nullptr || (cell->Kind != TCellKind::Number && cell->Kind != TCellKind::Date)) {
        return false;
    }
    // The sheet reader keeps "inf" and "nan" as text; this holds whatever reaches the store.
    const double number = cell->Number();
    // An infinite or NaN value reports no number and leaves value untouched.
    if (!std::isfinite(number)) {
        return false;
    }
    value = number;
    return true;
}

TCellContent TPackageExcelBase::GetCellContent(std::int32_t row, std::int32_t column) {
    const TStoredCell* cell = Cell(row, column);
    if (cell == nullptr) {
        return TCellContent::Empty;
    }
    switch (cell->Kind) {
        case TCellKind::Number:
        case TCellKind::Date:
            return TCellContent::Number;
        case TCellKind::SharedString:
        case TCellKind::Text:
            return TCellContent::Text;
        case TCellKind::Boolean:
            return TCellContent::Logical;
        case TCellKind::Error:
            return TCellContent::Error;
    }
    // Reached only for a kind value outside the listed ones.
    return TCellContent::Empty;
}

std::u16string TPackageExcelBase::GetCellFormatCode(std::int32_t row, std::int32_t column) {
    const TStoredCell* cell = Cell(row, column);
    if (cell == nullptr) {
        return {};
    }
    std::u16string_view formatString;
    CellFormat(*cell, formatString);
    // A General format code is returned empty, as for a missing cell.
    return IsGeneralWord(formatString) ? std::u16string() : std::u16string(formatString);
}

}  // namespace tavrio
