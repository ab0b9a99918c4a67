/*
 * Keeps the state the import windows share: the open reader, the current sheet's first-row texts,
 * the target table's field types and names, and the session these choices are written into. A
 * workbook comes in through OpenWorkbook or AdoptWorkbook, and a sheet through SelectSheet or
 * AdoptWorkbook, which choose every column and size Fields to match. SetTable then reads the
 * table's fields and maps anew; ChooseField and LayFieldsOver adjust single entries afterwards.
 * SelectSheet and Preview dereference the reader, so they need a workbook open first.
 */
#include "engine/ImportController.h"

#include "database/DataOperator.h"
#include "input/ExcelReader.h"

namespace tavrio {

TImportController::TImportController(TDataOperator& data) : FData(data) {}

TImportController::~TImportController() = default;

void TImportController::OpenWorkbook(const std::string& fileName) {
    // The reader is built into a local first: if opening throws, FReader and the session stay as
    // they were.
    std::shared_ptr<TExcelReader> reader = tavrio::OpenWorkbook(fileName);
    FReader = std::move(reader);
    FGlance = false;
    FSession.DataFile = fileName;
    // The old names belong to the previous sheet; they stay empty until a sheet is selected.
    FSheetColumnNames.clear();
}

void TImportController::AdoptWorkbook(const TOpenedWorkbook& opened, TSheetChoice choice,
                                      bool keepChoices) {
    FReader = opened.Reader;
    FGlance = !opened.Whole;
    FSession.DataFile = FReader->GetFileName();
    FSheetColumnNames = opened.Summary.ColumnNames;
    // A workbook without sheet names leaves the session's sheet, header flag and columns as they
    // were.
    if (opened.SheetNames.empty()) {
        return;
    }
    FSession.Sheet = choice.AllSheets ? std::string("All")
                                      : opened.SheetNames.at(static_cast<std::size_t>(choice.Index));
    if (!keepChoices) {
        FSession.Header = opened.Summary.LooksLikeHeader;
        std::vector<std::int32_t> columns;
        for (std::size_t i = 0; i < FSheetColumnNames.size(); ++i) {
            columns.push_back(static_cast<std::int32_t>(i + 1));
        }
        SetColumns(std::move(columns));
    }
}

void TImportController::CloseWorkbook() {
    FReader.reset();
    FGlance = false;
    FSheetColumnNames.clear();
}

std::vector<std::string> TImportController::SheetNames() const {
    return FReader ? FReader->GetSheetNames() : std::vector<std::string>();
}

TSheetSummary TImportController::SelectSheet(bool allSheets, std::int32_t index) {
    FGlance = false;
    TSheetSummary summary = SelectPreviewSheet(*FReader, allSheets, index);
    FSheetColumnNames = summary.ColumnNames;
    FSession.Sheet = allSheets ? std::string("All") : FReader->GetSheetNames().at(index);
    FSession.Header = summary.LooksLikeHeader;
    std::vector<std::int32_t> columns;
    // Columns 1 to N for N first-row texts: a sheet with four names gets {1, 2, 3, 4}.
    for (std::size_t i = 0; i < FSheetColumnNames.size(); ++i) {
        columns.push_back(static_cast<std::int32_t>(i + 1));
    }
    SetColumns(std::move(columns));
    return summary;
}

void TImportController::SetColumns(std::vector<std::int32_t> columns) {
    FSession.Columns = std::move(columns);
    // resize keeps the entries below the new count and drops the rest, so entries follow
    // positions, not column numbers: changing {1, 2, 3} to {3, 1} keeps the first two entries as
    // they were mapped.
    FSession.Fields.resize(FSession.Columns.size());
}

std::vector<std::string> TImportController::ChosenColumnNames() const {
    std::vector<std::string> names;
    names.reserve(FSession.Columns.size());
    for (std::size_t row = 0; row < FSession.Columns.size(); ++row) {
        names.push_back(ChosenColumnName(row));
    }
    return names;
}

std::string TImportController::ChosenColumnName(std::size_t row) const {
    const std::int32_t column = row < FSession.Columns.size() ? FSession.Columns[row] : 0;
    // A column number outside 1 to the sheet's column count gives empty text: with two column
    // names, column 0 or 3 yields "".
    const bool known = column >= 1 && static_cast<std::size_t>(column) <= FSheetColumnNames.size();
    return known ? FSheetColumnNames[static_cast<std::size_t>(column - 1)] : std::string();
}

TSheetPreview TImportController::Preview() const {
    return ReadSheetPreview(*FReader, FSession.Columns, FSession.Header);
}

TMappingKind TImportController::SetTable(const std::string& schema, const std::string& table) {
    FSession.Schema = schema;
    FSession.Table = table;
    FFieldTypes.Clear();
    // Without a table name or a connection, no fields are read and FFieldTypes stays empty.
    if (!table.empty() && FData.IsConnected()) {
        try {
            FFieldTypes = FData.GetFieldTypes(schema, table);
        } catch (const std::exception&) {
            FFieldTypes.Clear();  // a name that is no table gives no fields
        }
    }
    // Recomputed on every call, so the names always follow the types just read.
    FFieldNames = FData.GetFieldNames(FFieldTypes);
    // Every entry is reset before mapping so no field of the previous table survives; AutoMap may
    // then leave them all empty.
    FSession.Fields.assign(FSession.Columns.size(), TMappedField());
    return AutoMap();
}

TMappingKind TImportController::AutoMap() {
    return AutoMapFields(ChosenColumnNames(), FFieldTypes, FSession.Header, FSession.Fields);
}

void TImportController::ChooseField(std::size_t row, const std::string& field) {
    TMappedField& entry = FSession.Fields.at(row);
    entry.Field = field;
    if (!field.empty()) {
        // Clearing the field keeps the entry's type as it was.
        entry.Type = FFieldTypes.Value(field);
    }
}

void TImportController::LayFieldsOver(const std::vector<TMappedField>& saved) {
    for (std::size_t i = 0; i < saved.size() && i < FSession.Fields.size(); ++i) {
        const TMappedField& stored = saved[i];
        TMappedField& field = FSession.Fields[i];
        // The field is taken even when empty, so a saved unmapped entry unmaps its column; the
        // other three keep the current text where the saved one is empty.
        field.Field = stored.Field;
        for (auto [value, target] : {std::pair{&stored.Type, &field.Type},
                                     std::pair{&stored.DateFormat, &field.DateFormat},
                                     std::pair{&stored.NullIf, &field.NullIf}}) {
            if (!value->empty()) {
                *target = *value;
            }
        }
    }
}

TNameValueList TImportController::ProposeTable(const std::string& defaultType) const {
    return ProposeTableColumns(FSheetColumnNames, FSession.Header, defaultType);
}

}  // namespace tavrio
