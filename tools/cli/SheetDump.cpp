/*
 * Writes the rows of one or all sheets of an open workbook reader as delimited text to a sink.
 * DumpSheets picks the sheets and builds one TDelimitedWriter for all of them. DumpOneSheet
 * selects a sheet, walks the reader's cursor from row 1 and collects text in a buffer, which goes
 * to the sink once it reaches 64 KiB and once more when the sheet ends. A cell that cannot be read
 * is written empty, reported to the sink with its place and counted in the total that DumpSheets
 * returns.
 */
#include "tools/cli/SheetDump.h"

#include <vector>

#include "platform/Exception.h"

namespace tavrio::cli {

namespace {

// Flushes the buffer to the sink once it holds this much.
constexpr std::size_t kFlushSize = 1 << 16;

// "file, sheet "S", row r, column c: message", the file named once. The row source's errors
// name it at their start ("file: message"); the place then goes between the two.
std::string CellFailure(const std::string& fileName, const std::string& sheetName, std::int32_t row,
                        std::int32_t column, const std::string& message) {
    // With file "a.xlsx" and message "a.xlsx: bad date", the result is "a.xlsx, sheet "S", row 2,
    // column 3: bad date". A message naming the file elsewhere only gets the place in front. Any
    // other message gets both the file and the place.
    const std::string where = "sheet \"" + sheetName + "\", row " + std::to_string(row) +
                              ", column " + std::to_string(column);
    const std::string named = fileName + ": ";
    if (message.rfind(named, 0) == 0) {
        return fileName + ", " + where + ": " + message.substr(named.size());
    }
    if (message.find(fileName) != std::string::npos) {
        return where + ": " + message;
    }
    return fileName + ", " + where + ": " + message;
}

std::string ListNames(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) {
        // Each name is quoted and joined with ", ": ["A","B"] gives "A", "B" in quotes, and an
        // empty list gives "none".
        list += list.empty() ? "\"" : ", \"";
        list += name + "\"";
    }
    return list.empty() ? "none" : list;
}

void DumpOneSheet(TExcelReader& reader, std::int32_t index, const TDumpOptions& options,
                  const TDelimitedWriter& writer, TDumpSink& sink, std::int64_t& failures) {
    reader.SelectSheet(index);
    const std::int32_t rows = reader.GetRowCount();
    const std::int32_t columns = reader.GetColumnCount();
    const std::string& sheetName = reader.GetSheetNames()[static_cast<std::size_t>(index)];

    std::string out;
    // The comment line is written only when several sheets may follow or it was asked for.
    if (options.AllSheets || options.SheetLine) {
        writer.WriteComment("sheet: " + sheetName + " (" + std::to_string(rows) + " rows, " +
                                std::to_string(columns) + " columns)",
                            out);
    }
    // A sheet with no rows yields only its comment line, which the final Write still delivers.
    if (rows >= 1) {
        // Set again for each sheet, because selecting a sheet comes before it.
        reader.SetHeader(options.SkipHeader);
        // Each cell's text arrives in UTF-8 in one reused buffer: no text is made per cell.
        std::string field;
        for (reader.MoveTo(1); reader.HasRow(); reader.Next()) {
            for (std::int32_t c = 1; c <= columns; ++c) {
                field.clear();
                try {
                    reader.AppendValueUtf8(c, field);
                } catch (const std::exception& e) {
                    // Whatever the failed read had already appended is dropped, so the field is
                    // written empty.
                    field.clear();
                    ++failures;
                    sink.CellFailed(
                        CellFailure(options.FileName, sheetName, reader.CurrentRow(), c, e.what()));
                }
                // A separator goes before every column but the first, and the writer is told which
                // field starts the row.
                if (c > 1) {
                    writer.WriteSeparator(out);
                }
                writer.WriteUtf8Field(field, c == 1, out);
            }
            writer.EndRow(out);
            // The buffer is handed over only at the end of a row, so each piece holds whole
            // records as TDumpSink expects.
            if (out.size() >= kFlushSize) {
                sink.Write(out);
                out.clear();
            }
        }
    }
    // Also delivers a remainder under the flush size, which may be empty.
    sink.Write(out);
}

}  // namespace

std::int32_t FindSheet(const TExcelReader& reader, const std::string& name,
                       const std::string& fileName) {
    const std::vector<std::string>& names = reader.GetSheetNames();
    // The exact name is tried against every sheet before the "$" form, so an exact match wins over
    // a "$" match.
    for (const std::string& candidate : {name, name + "$"}) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] == candidate) {
                return static_cast<std::int32_t>(i);
            }
        }
    }
    throw TException(fileName + " has no sheet named \"" + name +
                     "\" (its sheets: " + ListNames(names) + ")");
}

std::int64_t DumpSheets(TExcelReader& reader, const TDumpOptions& options, TDumpSink& sink) {
    const TDelimitedWriter writer(options.Style, options.Crlf ? TLineEnd::CrLf : TLineEnd::Lf);
    // Cleared before any sheet is selected, so each sheet is read on its own.
    reader.SetAllSheets(false);
    std::int64_t failures = 0;
    if (!options.SheetName.empty()) {
        DumpOneSheet(reader, FindSheet(reader, options.SheetName, options.FileName), options,
                     writer, sink, failures);
        return failures;
    }
    const std::int32_t sheetCount = reader.GetSheetCount();
    // Only the unnamed path checks for an empty workbook; a named sheet fails in FindSheet
    // instead.
    if (sheetCount == 0) {
        throw TException(options.FileName + " holds no sheet");
    }
    // Without AllSheets only the first sheet, index 0, is dumped.
    const std::int32_t last = options.AllSheets ? sheetCount - 1 : 0;
    for (std::int32_t i = 0; i <= last; ++i) {
        DumpOneSheet(reader, i, options, writer, sink, failures);
    }
    return failures;
}

}  // namespace tavrio::cli
