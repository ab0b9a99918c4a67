/*
 * Gives the data reader's row cursor over a workbook by driving one owned back end, made from the
 * file name's extension or from a factory that replaces that rule. Open makes and opens the back
 * end; SelectSheet or MoveTo then place the cursor, and Next, HasRow and the value getters read
 * from it. In all-sheets mode FCurrentRow counts rows across every sheet, FSheetStartRow holds
 * that count's value at the current sheet's first row, and AdvanceSheet moves the back end onward
 * to the sheet that holds the cursor. Back-end errors are re-raised through RethrowNamingFile so
 * their message names the file.
 */
#include "input/ExcelReader.h"

#include <exception>
#include <new>

#include "input/xls/NativeExcelObject.h"
#include "input/xlsx/PackageExcelObject.h"
#include "input/xlsx/ProviderExcelObject.h"
#include "platform/Exception.h"
#include "platform/NameValueList.h"
#include "platform/StringFormat.h"
#include "platform/TextConvert.h"

namespace tavrio {

namespace {

// Returned by GetSheetNames before Open, so callers always get a list to read.
const std::vector<std::string> kNoSheets;

// The file name's extension with its point, or empty when the name has none.
std::string_view ExtensionOf(std::string_view fileName) {
    // Only '/' counts as a separator: in "dir.x/book" the dot lies before the slash, so the
    // extension is empty.
    const std::size_t slash = fileName.find_last_of('/');
    const std::string_view name =
        slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    // The last dot wins: "book.v2.xlsx" gives ".xlsx".
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

}  // namespace

// Example: "a.xls" with "bad record" gives "a.xls: bad record"; a message already holding "a.xls"
// comes back as it is, so an error named once is never named twice.
std::string NamingFile(const std::string& fileName, const std::string& message) {
    if (fileName.empty() || message.find(fileName) != std::string::npos) {
        return message;
    }
    return fileName + ": " + message;
}

TExcelReader::TExcelReader() = default;
TExcelReader::~TExcelReader() = default;

bool TExcelReader::IsProviderWorkbook(std::string_view fileName) {
    // Plain comparison, so ".XLSX" is not a provider workbook and falls to the package test below.
    return ExtensionOf(fileName) == ".xlsx";
}

bool TExcelReader::IsPackageWorkbook(std::string_view fileName) {
    const std::string_view extension = ExtensionOf(fileName);
    return SameTextAscii(extension, ".xlsx") || SameTextAscii(extension, ".xlsm") ||
           SameTextAscii(extension, ".zip");
}

// The provider test comes first because ".xlsx" also passes the package test.
std::unique_ptr<TExcelObject> TExcelReader::CreateBackend(const std::string& fileName) {
    if (IsProviderWorkbook(fileName)) {
        return std::make_unique<TProviderExcelObject>();
    }
    if (IsPackageWorkbook(fileName)) {
        return std::make_unique<TPackageExcelObject>();
    }
    return std::make_unique<TNativeExcelObject>();
}

std::unique_ptr<TExcelObject> TExcelReader::CreateBackendReadAs(const std::string& fileName,
                                                                const std::string& readAs) {
    // Example: "r.xlsx" read as "a.xls" gets the package back end; read as "a.xlsx" it goes to
    // CreateBackend and so to the provider back end.
    if (IsPackageWorkbook(fileName) && !IsProviderWorkbook(readAs)) {
        return std::make_unique<TPackageExcelObject>();
    }
    return CreateBackend(fileName);
}

void TExcelReader::RethrowNamingFile() const {
    try {
        // Re-raises the error being handled so it can be sorted by type; an error that is not a
        // std::exception passes on unchanged.
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        throw TException(NamingFile(FFileName, error.what()));
    }
}

TExcelObject& TExcelReader::Backend() const {
    if (!FBackend) {
        throw TException("No workbook is open");
    }
    return *FBackend;
}

void TExcelReader::Open() {
    // Frees any earlier back end and resets the cursor before the new one is made.
    Close();
    // A factory may return null, which is reported below instead of being dereferenced.
    FBackend = FFactory ? FFactory(FFileName) : CreateBackend(FFileName);
    if (!FBackend) {
        throw TException(Format("Cannot read \"%s\": no reader for this file", FFileName.c_str()));
    }
    try {
        FBackend->Open(FFileName);
    } catch (...) {
        RethrowNamingFile();
    }
}

void TExcelReader::Close() {
    FBackend.reset();
    FRowCount = 0;
    FCurrentRow = 0;
    FSheetStartRow = 1;
    FSheetIndex = 0;
}

void TExcelReader::SelectSheet(std::int32_t index) {
    TExcelObject& backend = Backend();
    // The index is 0-based, but the message shows it 1-based.
    if (index < 0 || static_cast<std::size_t>(index) >= backend.SheetNames.size()) {
        throw TException(Format("%s has no sheet number %d (it has %zu)", FFileName.c_str(),
                                index + 1, backend.SheetNames.size()));
    }
    FSheetIndex = index;
    try {
        backend.SelectSheet(index);
        FCurrentRow = 1;
        FSheetStartRow = 1;
        // In all-sheets mode the row count covers every sheet, so the cursor can run past this
        // sheet's end.
        if (FAllSheets) {
            backend.CountAllRows();
            FRowCount = backend.TotalRowCount;
        } else {
            FRowCount = backend.RowCount;
        }
    } catch (...) {
        RethrowNamingFile();
    }
}

std::int32_t TExcelReader::GetSheetCount() const {
    return FBackend ? static_cast<std::int32_t>(FBackend->SheetNames.size()) : 0;
}

const std::vector<std::string>& TExcelReader::GetSheetNames() const {
    return FBackend ? FBackend->SheetNames : kNoSheets;
}

std::string TExcelReader::CurrentSheetName() {
    const std::vector<std::string>& names = GetSheetNames();
    // The back end's own index, not FSheetIndex, so in all-sheets mode the name follows the sheet
    // AdvanceSheet has moved to.
    const std::int32_t index = FBackend ? FBackend->SheetIndex : -1;
    return index >= 0 && static_cast<std::size_t>(index) < names.size()
               ? names[static_cast<std::size_t>(index)]
               : std::string();
}

std::int32_t TExcelReader::RowInSheet() const {
    // Example: the first sheet has 10 rows and the cursor is at 12; once on the second sheet
    // FSheetStartRow is 11, so the row in that sheet is 12 - 11 + 1 = 2.
    return FAllSheets ? FCurrentRow - FSheetStartRow + 1 : FCurrentRow;
}

bool TExcelReader::IsHeaderRow() const {
    return FHeader && RowInSheet() == 1;
}

void TExcelReader::AdvanceSheet() {
    if (!FAllSheets) {
        return;
    }
    TExcelObject& backend = Backend();
    // Crosses as many sheet ends as lie before the cursor, so empty sheets are passed over.
    const auto sheetCount = static_cast<std::int32_t>(backend.SheetNames.size());
    try {
        // With 10 rows on sheet 0, 0 on sheet 1 and the cursor at 12, the first pass sets the
        // start to 11 and selects sheet 1; its 0 rows are still fewer than 2, so the second pass
        // selects sheet 2. The loop stops at the last sheet.
        while (backend.RowCount < RowInSheet() && backend.SheetIndex + 1 < sheetCount) {
            FSheetStartRow += backend.RowCount;
            backend.SelectSheet(backend.SheetIndex + 1);
        }
    } catch (...) {
        RethrowNamingFile();
    }
}

void TExcelReader::MoveTo(std::int32_t row) {
    if (row > FRowCount || row < 1) {
        throw TException("Index out range.");
    }
    FCurrentRow = row;
    // In all-sheets mode the walk restarts from the first sheet, so a move backward finds its
    // sheet as well as a move forward.
    FSheetStartRow = 1;
    if (FAllSheets) {
        try {
            Backend().SelectSheet(0);
        } catch (...) {
            RethrowNamingFile();
        }
    }
    AdvanceSheet();
    // Landing on a header row moves on, through Next, to the first row after it that is not a
    // header.
    if (IsHeaderRow()) {
        Next();
    }
}

bool TExcelReader::HasRow() {
    return FCurrentRow <= FRowCount;
}

void TExcelReader::Next() {
    for (;;) {
        // Loops because in all-sheets mode each sheet may begin with a header; past the last row
        // it stops, leaving HasRow false.
        ++FCurrentRow;
        if (FCurrentRow > FRowCount) {
            return;
        }
        AdvanceSheet();
        if (!IsHeaderRow()) {
            return;
        }
    }
}

std::u16string TExcelReader::GetValue(std::int32_t column) {
    try {
        return Backend().GetCellDisplayText(RowInSheet(), column);
    } catch (...) {
        RethrowNamingFile();
    }
}

void TExcelReader::GetValueInto(std::int32_t column, std::u16string& out) {
    try {
        Backend().GetCellDisplayTextInto(RowInSheet(), column, out);
    } catch (...) {
        RethrowNamingFile();
    }
}

bool TExcelReader::GetDateSerial(std::int32_t column, double& serial) {
    try {
        return Backend().GetCellDateSerial(RowInSheet(), column, serial);
    } catch (...) {
        RethrowNamingFile();
    }
}

bool TExcelReader::GetNumber(std::int32_t column, double& value) {
    try {
        return Backend().GetCellNumber(RowInSheet(), column, value);
    } catch (...) {
        RethrowNamingFile();
    }
}

void TExcelReader::AppendValueUtf8(std::int32_t column, std::string& out) {
    try {
        Backend().AppendCellDisplayUtf8(RowInSheet(), column, out);
    } catch (...) {
        RethrowNamingFile();
    }
}

std::u16string TExcelReader::GetColumnName(std::int32_t column) {
    const std::vector<std::string>& names = Backend().ColumnNames;
    // Columns are 1-based here; the list is 0-based.
    if (column < 1 || static_cast<std::size_t>(column) > names.size()) {
        throw TException(
            NamingFile(FFileName, Format("Column %d is outside the %zu columns of sheet %s", column,
                                         names.size(), Backend().SheetName.c_str())));
    }
    return Utf8ToUtf16(names[static_cast<std::size_t>(column) - 1]);
}

std::int32_t TExcelReader::GetRowCount() {
    return FRowCount;
}

std::int32_t TExcelReader::GetColumnCount() {
    return static_cast<std::int32_t>(Backend().ColumnNames.size());
}

std::int32_t TExcelReader::GetHeaderRowCount() {
    if (!FHeader) {
        return 0;
    }
    // In all-sheets mode each sheet has one header row.
    return FAllSheets ? GetSheetCount() : 1;
}

std::int32_t TExcelReader::GetHeaderRowsPassed() {
    if (!FHeader) {
        return 0;
    }
    // In all-sheets mode, the number of sheets the cursor has entered so far, the current one
    // included.
    return FAllSheets ? Backend().SheetIndex + 1 : 1;
}

bool TExcelReader::LooksLikeHeader() {
    try {
        return Backend().LooksLikeHeader();
    } catch (...) {
        RethrowNamingFile();
    }
}

}  // namespace tavrio
