#include "engine/RejectWorkbook.h"

#include <fcntl.h>
#include <locale.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <string_view>

#include "input/ExcelReader.h"
#include "input/xls/NumberFormatter.h"
#include "platform/Exception.h"
#include "platform/StringFormat.h"
#include "platform/TextConvert.h"

namespace tavrio {

namespace {

// The most UTF-16 units a cell holds; longer texts are cut to this, their last unit "…".
constexpr std::size_t kCellTextLimit = 32767;
// The highest built-in number format whose code BuiltInNumberFormat gives.
constexpr int kLastBuiltInFormat = 49;
// Width, in characters, given to the Reason column.
constexpr double kReasonWidth = 60;

// libxlsxwriter prints numbers with printf's %.16G, which follows the numeric locale: under a
// locale with a decimal comma the workbook would hold "1,5". The writer's thread uses the C
// locale while it runs; the process's locale is left alone.
class TCNumericLocale {
public:
    // newlocale failing is reported as bad_alloc; uselocale changes only the calling thread, and
    // the locale it replaced is kept so the destructor can put it back.
    TCNumericLocale() : FLocale(::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))) {
        if (FLocale == static_cast<locale_t>(nullptr)) {
            throw std::bad_alloc();
        }
        FPrevious = ::uselocale(FLocale);
    }
    // Restores the thread's previous locale before freeing the C locale, since freeing a locale
    // still in use by the thread is not allowed.
    ~TCNumericLocale() {
        ::uselocale(FPrevious);
        ::freelocale(FLocale);
    }
    TCNumericLocale(const TCNumericLocale&) = delete;
    TCNumericLocale& operator=(const TCNumericLocale&) = delete;

private:
    locale_t FLocale;
    locale_t FPrevious = static_cast<locale_t>(nullptr);
};

// Lets TWorkbookPtr free a workbook that was never closed (a Fail or bad_alloc midway); a closed
// workbook is released from the pointer first.
struct TWorkbookFree {
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};
using TWorkbookPtr = std::unique_ptr<lxw_workbook, TWorkbookFree>;

// `text` cut to what a cell holds, never inside a surrogate pair.
std::u16string CutToCell(std::u16string text) {
    // Keeps 32766 units plus "…", 32767 in all. When unit 32765 is a high surrogate it is dropped
    // too, so no half pair remains. The text then holds 32765 units plus the ellipsis.
    if (text.size() <= kCellTextLimit) {
        return text;
    }
    std::size_t keep = kCellTextLimit - 1;
    if (text[keep - 1] >= 0xD800 && text[keep - 1] <= 0xDBFF) {
        --keep;
    }
    text.resize(keep);
    text.push_back(u'\u2026');
    return text;
}

// Drops one trailing '$' from a sheet name, so "Data$" becomes "Data"; an empty name stays empty.
std::string_view WithoutDollar(std::string_view name) {
    return !name.empty() && name.back() == '$' ? name.substr(0, name.size() - 1) : name;
}

// An empty code counts as General, so a cell without a format code gets no number format.
bool IsGeneral(std::u16string_view code) {
    return code.empty() || IsGeneralWord(code);
}

// A failed row placed in the source: its sheet (0-based) and its row there.
struct TPlacedRow {
    // Points into the caller's row vector, which must outlive the groups built from it.
    const TRejectedRow* Row = nullptr;
    std::int32_t SheetIndex = 0;
    std::int32_t SheetRow = 0;
};

// The rows of one source sheet, in the order given.
struct TSheetGroup {
    std::int32_t SheetIndex = 0;
    std::vector<TPlacedRow> Rows;
};

// Lives for one Write: it holds references to the caller's file name, reader and layout, and owns
// the workbook until workbook_close takes it.
class TRejectWriter {
public:
    TRejectWriter(const std::string& fileName, TExcelReader& reader, const TRejectLayout& layout,
                  std::int32_t sheetRows)
        : FFileName(fileName), FReader(reader), FLayout(layout), FSheetRows(sheetRows) {}

    void Write(const std::string& partName, const std::vector<TRejectedRow>& rows);
    TRejectSummary& Summary() { return FSummary; }

private:
    // Every failure message names the target file; the text from `why` follows a colon.
    [[noreturn]] void Fail(const std::string& why) const {
        throw TException(
            Format("Cannot write the reject workbook %s: %s", FFileName.c_str(), why.c_str()));
    }
    // Turns a libxlsxwriter error code into a Fail carrying the library's own message, prefixed by
    // `what`.
    void Check(lxw_error error, const char* what) const {
        if (error != LXW_NO_ERROR) {
            Fail(Format("%s: %s", what, lxw_strerror(error)));
        }
    }
    // Runs a read of the source, an error of which names the source file.
    template <typename Read>
    auto Source(Read read) -> decltype(read()) {
        // bad_alloc passes through unchanged; any other std::exception becomes a TException naming
        // the source file. The return type follows the lambda, so void reads work too.
        try {
            return read();
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& error) {
            throw TException(NamingFile(FReader.GetFileName(), error.what()));
        }
    }
    // Assumes the reader has a back end; Write checks this before anything else calls it.
    TExcelObject& Backend() const { return *FReader.GetBackend(); }

    // Checks every row number and maps each to its sheet before any output exists, so a bad row
    // fails before a file is written.
    std::vector<TSheetGroup> Place(const std::vector<TRejectedRow>& rows);
    void SelectSheet(std::int32_t index);
    std::string SheetName(std::int32_t index) const {
        const std::vector<std::string>& names = Backend().SheetNames;
        return index >= 0 && static_cast<std::size_t>(index) < names.size()
                   ? std::string(WithoutDollar(names[static_cast<std::size_t>(index)]))
                   : std::string();
    }
    std::int32_t ColumnCount() const {
        return static_cast<std::int32_t>(Backend().ColumnNames.size());
    }
    void WriteSheet(const TSheetGroup& group, bool first);
    // Adds the worksheet of part `part` (1 for the first) of the rows of source sheet `base`.
    lxw_worksheet* AddWorksheet(const std::string& base, std::int32_t part);
    // Copies the source's skipped rows to the top of `sheet`; returns the widest of them.
    std::int32_t CopySkippedRows(lxw_worksheet* sheet);
    void CopyRow(std::int32_t sourceRow, std::int32_t columns, lxw_worksheet* sheet,
                 std::int32_t outRow);
    void CopyCell(std::int32_t row, std::int32_t column, lxw_worksheet* sheet, lxw_row_t outRow,
                  lxw_col_t outCol);
    // Writes a text, cut to what a cell holds; whether it was cut.
    bool WriteText(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, std::u16string text,
                   lxw_format* format);
    lxw_format* NumberFormat(const std::u16string& code, const double* dateSerial);

    const std::string& FFileName;
    TExcelReader& FReader;
    const TRejectLayout& FLayout;
    const std::int32_t FSheetRows;
    TRejectSummary FSummary;
    // The columns (0-based) of the row being copied whose texts were cut.
    std::vector<lxw_col_t> FCutColumns;
    TWorkbookPtr FWorkbook;
    // Formats keyed by number-format code (or "#N" for built-in N), so each distinct code is added
    // to the workbook once; the workbook owns and frees them.
    std::map<std::string, lxw_format*> FFormats;
    // Wrapping, top-aligned format for the Reason column, so multi-line reasons show in full.
    lxw_format* FWrap = nullptr;
    std::string FSheet;  // the name of the worksheet being written, for messages
};

// Across all sheets, row.Row is an absolute row of the reader (1..GetRowCount). For a single sheet
// it already is the sheet's row.
std::vector<TSheetGroup> TRejectWriter::Place(const std::vector<TRejectedRow>& rows) {
    // The absolute rows of each sheet met so far, so the reader moves once per sheet.
    struct TSpan {
        std::int32_t Start;
        std::int32_t Count;
        std::int32_t SheetIndex;
    };
    std::vector<TSpan> spans;
    std::vector<TSheetGroup> groups;
    // Read once; rows outside 1..rowCount fail with the count in the message.
    const std::int32_t rowCount = FReader.GetRowCount();
    for (const TRejectedRow& row : rows) {
        if (row.Row < 1 || row.Row > rowCount) {
            Fail(Format("%s has no row %d (it has %d)", FReader.GetFileName().c_str(), row.Row,
                        rowCount));
        }
        TPlacedRow placed{&row, Backend().SheetIndex, row.Row};
        // Only the all-sheets case needs mapping. Otherwise every row belongs to the back end's
        // current sheet and SheetRow equals row.Row.
        if (FReader.GetAllSheets()) {
            const TSpan* span = nullptr;
            for (const TSpan& known : spans) {
                // Looks for a sheet span seen before, so the reader is moved only for the first
                // row of each sheet.
                if (row.Row >= known.Start && row.Row - known.Start < known.Count) {
                    span = &known;
                }
            }
            if (span == nullptr) {
                // MoveTo positions the reader on the row; landing on another row means row.Row is
                // a header row, which is refused.
                Source([&] { FReader.MoveTo(row.Row); });
                if (FReader.CurrentRow() != row.Row) {
                    Fail(Format("row %d of %s is a header row", row.Row,
                                FReader.GetFileName().c_str()));
                }
                // The sheet's first absolute row is derived from the current one. Moving to 120
                // and landing on sheet row 20 of a 50-row sheet gives Start 101 and Count 50, so
                // rows 101..150 map to sheet rows 1..50.
                spans.push_back({row.Row - FReader.CurrentSheetRow() + 1, Backend().RowCount,
                                 Backend().SheetIndex});
                span = &spans.back();
            }
            placed.SheetIndex = span->SheetIndex;
            placed.SheetRow = row.Row - span->Start + 1;
        }
        // Groups keep the order in which their sheets first appear; rows keep their given order
        // within a group.
        auto group = groups.begin();
        while (group != groups.end() && group->SheetIndex != placed.SheetIndex) {
            ++group;
        }
        if (group == groups.end()) {
            groups.push_back({placed.SheetIndex, {}});
            group = groups.end() - 1;
        }
        group->Rows.push_back(placed);
    }
    return groups;
}

void TRejectWriter::SelectSheet(std::int32_t index) {
    // One sheet alone is the back end's current sheet already, and stays so.
    if (FReader.GetAllSheets() && Backend().SheetIndex != index) {
        Source([&] { Backend().SelectSheet(index); });
    }
}

// Placing, adding the worksheets and closing must run in this order. Only workbook_close writes
// the part file, so a Fail before it leaves that file as created.
void TRejectWriter::Write(const std::string& partName, const std::vector<TRejectedRow>& rows) {
    if (FReader.GetBackend() == nullptr) {
        Fail("the source workbook is not open");
    }
    const std::vector<TSheetGroup> groups = Place(rows);
    FWorkbook.reset(workbook_new(partName.c_str()));
    if (!FWorkbook) {
        throw std::bad_alloc();
    }
    // One wrap format is shared by every Reason cell of the workbook.
    FWrap = workbook_add_format(FWorkbook.get());
    if (FWrap == nullptr) {
        throw std::bad_alloc();
    }
    format_set_text_wrap(FWrap);
    format_set_align(FWrap, LXW_ALIGN_VERTICAL_TOP);
    if (groups.empty()) {
        // A workbook holds at least one worksheet.
        if (workbook_add_worksheet(FWorkbook.get(), nullptr) == nullptr) {
            throw std::bad_alloc();
        }
    }
    // Only the first group receives the skipped rows at the top of its first worksheet.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        WriteSheet(groups[i], i == 0);
    }
    // workbook_close writes the file and frees the workbook, whatever it answers.
    const lxw_error closed = workbook_close(FWorkbook.release());
    // The pointer was released before the call, so a failed close is reported without a second
    // free.
    Check(closed, "the file could not be written");
}

// Part 1 keeps the sheet name unchanged, and workbook_validate_sheet_name refuses it if it is not
// a valid worksheet name.
lxw_worksheet* TRejectWriter::AddWorksheet(const std::string& base, std::int32_t part) {
    FSheet = base;
    if (part > 1) {
        // "S (2)": the base cut so the name keeps to the 31 characters a sheet name holds.
        const std::string suffix = Format(" (%d)", part);
        std::u16string name = Utf8ToUtf16(base);
        // Counted in UTF-16 units: part 2 has suffix " (2)" of 4 characters, so the base keeps at
        // most 27 units.
        const std::size_t room = 31 - suffix.size();
        if (name.size() > room) {
            std::size_t keep = room;
            if (keep > 0 && name[keep - 1] >= 0xD800 && name[keep - 1] <= 0xDBFF) {
                --keep;
            }
            name.resize(keep);
        }
        FSheet = Utf16ToUtf8(name) + suffix;
    }
    // Validated first, so a bad name is reported with the library's reason rather than only as a
    // failed add.
    const lxw_error valid = workbook_validate_sheet_name(FWorkbook.get(), FSheet.c_str());
    if (valid != LXW_NO_ERROR) {
        Fail(Format("the sheet name \"%s\" cannot name a worksheet: %s", FSheet.c_str(),
                    lxw_strerror(valid)));
    }
    lxw_worksheet* sheet = workbook_add_worksheet(FWorkbook.get(), FSheet.c_str());
    if (sheet == nullptr) {
        Fail(Format("the worksheet \"%s\" could not be added", FSheet.c_str()));
    }
    ++FSummary.Worksheets;
    return sheet;
}

// Adds worksheets for the group until every row is written, at most FSheetRows output rows each,
// counting skipped and header rows.
void TRejectWriter::WriteSheet(const TSheetGroup& group, bool first) {
    const std::string base = SheetName(group.SheetIndex);
    std::size_t next = 0;
    for (std::int32_t part = 1; part == 1 || next < group.Rows.size(); ++part) {
        lxw_worksheet* sheet = AddWorksheet(base, part);
        std::int32_t width = 0;
        std::int32_t outRow = 0;
        // Only the first worksheet of the first group gets the skipped rows; they then stand in
        // for the header row.
        const bool skipped = first && part == 1 && FLayout.SkipRows > 0;
        if (skipped) {
            width = CopySkippedRows(sheet);
            outRow = FLayout.SkipRows;
        }
        // Must follow CopySkippedRows, which may leave the back end on another sheet while copying
        // rows across sheets.
        SelectSheet(group.SheetIndex);
        const std::int32_t columns = ColumnCount();
        width = std::max(width, columns);
        if (FLayout.Header && !skipped) {
            CopyRow(1, columns, sheet, outRow++);
        }
        // Two columns past the widest row are needed for Source and Reason.
        if (width > LXW_COL_MAX - 2) {
            Fail(Format("sheet %s has %d columns, which leaves no room for the Source and Reason "
                        "columns (a worksheet holds %d)",
                        FSheet.c_str(), width, LXW_COL_MAX));
        }
        // A worksheet filled by its leading rows alone would take no failed row, and the loop
        // would add worksheets without end. For example, a header with sheetRows 1 fails here.
        if (outRow >= FSheetRows && next < group.Rows.size()) {
            Fail(Format("sheet %s leaves no room for the failed rows after its first %d rows",
                        FSheet.c_str(), outRow));
        }
        // Source and Reason sit right after the widest copied row, so skipped rows wider than the
        // sheet push them right.
        const auto sourceCol = static_cast<lxw_col_t>(width);
        const auto reasonCol = static_cast<lxw_col_t>(width + 1);
        Check(worksheet_set_column(sheet, reasonCol, reasonCol, kReasonWidth, nullptr),
              "the Reason column could not be set");
        if (FLayout.Header) {
            WriteText(sheet, 0, sourceCol, u"Source", nullptr);
            WriteText(sheet, 0, reasonCol, u"Reason", nullptr);
        }
        // Fills this worksheet until the group is done or FSheetRows rows are used; `next` carries
        // over to the next part.
        for (; next < group.Rows.size() && outRow < FSheetRows; ++next, ++outRow) {
            const TPlacedRow& placed = group.Rows[next];
            FCutColumns.clear();
            CopyRow(placed.SheetRow, columns, sheet, outRow);
            // Names the source sheet by its own name and row, not the output worksheet, which may
            // carry a " (2)" suffix.
            const std::string source = Format("Sheet %s, row %d", base.c_str(), placed.SheetRow);
            WriteText(sheet, static_cast<lxw_row_t>(outRow), sourceCol, Utf8ToUtf16(source),
                      nullptr);
            // A note is added to the reason for each cell cut while copying this row. The same
            // note goes into the summary, prefixed by the row's source and column letter.
            std::string reason = placed.Row->Reason;
            for (const lxw_col_t column : FCutColumns) {
                char name[LXW_MAX_COL_NAME_LENGTH];
                lxw_col_to_name(name, column, 0);
                const std::string note =
                    Format("The text of column %s is longer than a cell holds (32,767 "
                           "characters): this workbook has it cut, its last character \"\u2026\".",
                           name);
                reason += reason.empty() ? note : "\n" + note;
                FSummary.CutTexts.push_back(source + ", column " + name + ": " + note);
            }
            WriteText(sheet, static_cast<lxw_row_t>(outRow), reasonCol, Utf8ToUtf16(reason),
                      FWrap);
        }
    }
}

std::int32_t TRejectWriter::CopySkippedRows(lxw_worksheet* sheet) {
    // Alone, the reader's sheet holds them; across all sheets they are the first rows of the
    // workbook, from the first sheet on.
    std::int32_t left = FLayout.SkipRows;
    std::int32_t outRow = 0;
    std::int32_t width = 0;
    // With all sheets, skipped rows are the workbook's first rows, starting at sheet 0; otherwise
    // they come from the current sheet only.
    std::int32_t index = FReader.GetAllSheets() ? 0 : Backend().SheetIndex;
    const auto sheetCount = static_cast<std::int32_t>(Backend().SheetNames.size());
    while (left > 0 && index < sheetCount) {
        SelectSheet(index);
        // A sheet shorter than what is left gives all its rows. Skipping 5 with a 3-row first
        // sheet copies 3 there and 2 from the next sheet.
        const std::int32_t rows = std::min(left, Backend().RowCount);
        const std::int32_t columns = ColumnCount();
        width = std::max(width, columns);
        for (std::int32_t row = 1; row <= rows; ++row) {
            CopyRow(row, columns, sheet, outRow++);
        }
        left -= rows;
        // A single sheet never continues into the next one, even when it has fewer rows than
        // SkipRows.
        if (!FReader.GetAllSheets()) {
            break;
        }
        ++index;
    }
    return width;
}

void TRejectWriter::CopyRow(std::int32_t sourceRow, std::int32_t columns, lxw_worksheet* sheet,
                            std::int32_t outRow) {
    // Refuses an output row past what a worksheet holds before any of its cells is written.
    if (outRow < 0 || outRow >= static_cast<std::int32_t>(LXW_ROW_MAX)) {
        Fail(Format("sheet %s has more rows than a worksheet holds (%d)", FSheet.c_str(),
                    static_cast<int>(LXW_ROW_MAX)));
    }
    // Source columns are 1-based, output columns 0-based: column 1 lands in column A.
    for (std::int32_t column = 1; column <= columns; ++column) {
        CopyCell(sourceRow, column, sheet, static_cast<lxw_row_t>(outRow),
                 static_cast<lxw_col_t>(column - 1));
    }
}

// Chooses how to write each cell by its content; empty cells are left unwritten.
void TRejectWriter::CopyCell(std::int32_t row, std::int32_t column, lxw_worksheet* sheet,
                             lxw_row_t outRow, lxw_col_t outCol) {
    TExcelObject& backend = Backend();
    const TCellContent content = Source([&] { return backend.GetCellContent(row, column); });
    switch (content) {
        case TCellContent::Empty:
            return;
        case TCellContent::Text: {
            // Text cells keep their format code too, so a text format on the source cell stays on
            // the copy.
            const std::u16string code =
                Source([&] { return backend.GetCellFormatCode(row, column); });
            WriteText(sheet, outRow, outCol,
                      Source([&] { return backend.GetCellText(row, column); }),
                      NumberFormat(code, nullptr));
            return;
        }
        case TCellContent::Number: {
            const std::u16string code =
                Source([&] { return backend.GetCellFormatCode(row, column); });
            // A date goes as its serial of the 1900 system, the only one written here.
            double value = 0;
            // A date is asked for first and passes its serial to NumberFormat, so a date under
            // General still gets a date format. Plain numbers follow.
            if (Source([&] { return backend.GetCellDateSerial(row, column, value); })) {
                Check(worksheet_write_number(sheet, outRow, outCol, value,
                                             NumberFormat(code, &value)),
                      "a date could not be written");
            } else if (Source([&] { return backend.GetCellNumber(row, column, value); })) {
                Check(worksheet_write_number(sheet, outRow, outCol, value,
                                             NumberFormat(code, nullptr)),
                      "a number could not be written");
            } else {
                // A stored number that is not finite: the error text it displays.
                WriteText(sheet, outRow, outCol,
                          Source([&] { return backend.GetCellDisplayText(row, column); }), nullptr);
            }
            return;
        }
        case TCellContent::Logical: {
            // The back end may give a logical as bool, integer or double; any non-zero number
            // counts as true, and another kind writes false.
            const TVariant value = Source([&] { return backend.GetCellValue(row, column); });
            bool set = false;
            if (const bool* logical = std::get_if<bool>(&value)) {
                set = *logical;
            } else if (const std::int64_t* integer = std::get_if<std::int64_t>(&value)) {
                set = *integer != 0;
            } else if (const double* number = std::get_if<double>(&value)) {
                set = *number != 0;
            }
            Check(worksheet_write_boolean(sheet, outRow, outCol, set ? 1 : 0, nullptr),
                  "a logical value could not be written");
            return;
        }
        case TCellContent::Error:
            WriteText(sheet, outRow, outCol,
                      Source([&] { return backend.GetCellText(row, column); }), nullptr);
            return;
    }
}

// Returns whether the text was cut; cut columns are recorded for the row's Reason.
bool TRejectWriter::WriteText(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col,
                              std::u16string text, lxw_format* format) {
    // Decided before the move, since CutToCell takes the text.
    const bool cut = text.size() > kCellTextLimit;
    const std::string utf8 = Utf16ToUtf8(CutToCell(std::move(text)));
    if (cut) {
        FCutColumns.push_back(col);
    }
    // An empty text writes nothing and leaves the cell empty.
    if (utf8.empty()) {
        return cut;
    }
    const lxw_error written = worksheet_write_string(sheet, row, col, utf8.c_str(), format);
    if (written != LXW_NO_ERROR) {
        Fail(Format("sheet %s, row %u: %s", FSheet.c_str(), static_cast<unsigned>(row) + 1,
                    lxw_strerror(written)));
    }
    return cut;
}

// Returns a cached format for `code`, or nullptr so the number is written under General.
lxw_format* TRejectWriter::NumberFormat(const std::u16string& code, const double* dateSerial) {
    std::string key;
    int builtIn = 0;
    // Only an exact match with one of the built-in codes 1..49 is taken as that built-in; General
    // skips the search.
    for (int index = 1; index <= kLastBuiltInFormat && !IsGeneral(code); ++index) {
        const char16_t* text = BuiltInNumberFormat(index);
        if (text != nullptr && *text != u'\0' && code == text) {
            builtIn = index;
            break;
        }
    }
    // A custom code too long for libxlsxwriter's field is dropped, so the number is written under
    // General.
    if (builtIn == 0 && !IsGeneral(code)) {
        key = Utf16ToUtf8(code);
        // libxlsxwriter keeps a format code in a fixed field and would cut a longer one, which
        // would show the number under some other format: the number goes alone instead.
        if (key.size() >= LXW_FORMAT_FIELD_LEN) {
            key.clear();
        }
    }
    if (builtIn == 0 && key.empty()) {
        // Date-only when the serial is whole, date and time otherwise: 45000.0 gets the first
        // format, 45000.5 the second.
        if (dateSerial == nullptr) {
            return nullptr;
        }
        // A date without a date format of its own (a date cell of a package under General).
        key =
            *dateSerial == std::floor(*dateSerial) ? "yyyy\\-mm\\-dd" : "yyyy\\-mm\\-dd\\ hh:mm:ss";
    }
    // Built-ins are keyed "#N" and set by index, not by code text.
    if (builtIn != 0) {
        key = Format("#%d", builtIn);
    }
    auto found = FFormats.find(key);
    if (found != FFormats.end()) {
        return found->second;
    }
    lxw_format* format = workbook_add_format(FWorkbook.get());
    if (format == nullptr) {
        throw std::bad_alloc();
    }
    if (builtIn != 0) {
        format_set_num_format_index(format, static_cast<std::uint8_t>(builtIn));
    } else {
        format_set_num_format(format, key.c_str());
    }
    FFormats.emplace(key, format);
    return format;
}

// Forces the written bytes of `path` to the disk, so the rename cannot expose a file whose
// blocks were never written.
void SyncFile(const std::string& path, const std::string& fileName) {
    // Opened read-only just to fsync. On failure errno is saved before close can change it, and
    // the message names the target, not the part.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        throw TException(Format("Cannot write the reject workbook %s: %s", fileName.c_str(),
                                std::strerror(error)));
    }
    ::close(fd);
}

}  // namespace

// Returns the summary of the worksheets written and the texts cut. The target is replaced only
// when the whole workbook was written.
TRejectSummary WriteRejectWorkbook(const std::string& fileName, TExcelReader& reader,
                                   const TRejectLayout& layout,
                                   const std::vector<TRejectedRow>& rows, std::int32_t sheetRows) {
    namespace fs = std::filesystem;
    // Builds, and does not throw, the exception, so each caller decides when to throw it.
    const auto fail = [&](const std::string& why) {
        return TException(
            Format("Cannot write the reject workbook %s: %s", fileName.c_str(), why.c_str()));
    };
    if (fileName.empty()) {
        throw TException("Cannot write the reject workbook: no file name is given");
    }
    std::error_code same;
    // With an error code, a target that does not exist yet compares as not equivalent instead of
    // raising.
    if (!reader.GetFileName().empty() && fs::equivalent(fileName, reader.GetFileName(), same)) {
        throw fail("it is the workbook being imported; choose another file");
    }
    if (layout.SkipRows < 0) {
        throw fail(Format("%d rows to skip", layout.SkipRows));
    }
    // A request below 1 becomes 1 and one above kRejectSheetRows becomes kRejectSheetRows, so
    // every worksheet takes at least one failed row.
    sheetRows = std::clamp(sheetRows, 1, kRejectSheetRows);
    TRejectSummary summary;

    // Written beside the target, then renamed over it: the target is either the old file or
    // the whole new one.
    const std::string partName = fileName + ".part";
    {
        // libxlsxwriter tells only that it could not create the file; this tells why.
        const int fd = ::open(partName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        // Creating the part here first gives errno's reason for a failure, such as a missing
        // folder or no permission.
        if (fd < 0) {
            throw fail(std::strerror(errno));
        }
        ::close(fd);
    }
    try {
        // Kept for the whole write, so every number libxlsxwriter prints uses a decimal point.
        const TCNumericLocale cLocale;
        TRejectWriter writer(fileName, reader, layout, sheetRows);
        writer.Write(partName, rows);
        // Taken before the sync and rename, which can still throw; on a throw the summary is not
        // returned.
        summary = std::move(writer.Summary());
        // Synced before renaming, so the name never points at a file whose data is not on disk.
        SyncFile(partName, fileName);
        if (std::rename(partName.c_str(), fileName.c_str()) != 0) {
            throw fail(std::strerror(errno));
        }
    } catch (...) {
        // Any failure removes the part file, ignoring errors from the removal, and rethrows the
        // original exception.
        std::error_code ignored;
        fs::remove(partName, ignored);
        throw;
    }
    // The rename itself reaches the disk with its folder.
    const fs::path folder = fs::path(fileName).parent_path();
    // A name without a folder refers to the current directory; failing to open or sync it is not
    // reported, since the workbook is already in place.
    const int dir =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return summary;
}

// Turns a writer message into reason text: line ends become "\n", and a leading part ended by a
// blank line is dropped.
std::string RejectReason(std::string_view message) {
    std::string text;
    text.reserve(message.size());
    for (std::size_t i = 0; i < message.size(); ++i) {
        // CR LF keeps only its LF; a lone CR becomes LF.
        if (message[i] == '\r') {
            if (i + 1 < message.size() && message[i + 1] == '\n') {
                continue;
            }
            text += '\n';
        } else {
            text += message[i];
        }
    }
    const std::size_t gap = text.find("\n\n");
    // Text must follow the blank line, or the whole message is kept. For example, "INSERT
    // …\r\n\r\nERROR: bad value" gives "ERROR: bad value".
    if (gap != std::string::npos && gap + 2 < text.size()) {
        text.erase(0, gap + 2);
    }
    return text;
}

}  // namespace tavrio
