#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ExcelLoadConfig.h"
#include "engine/FieldMapping.h"
#include "engine/SheetPreview.h"
#include "engine/WorkbookOpening.h"
#include "platform/NameValueList.h"

namespace tavrio {

class TDataOperator;
class TExcelReader;

// What the import form and the wizard's pages have in common, without a widget: the workbook
// open in the row source, the chosen sheet and columns, the target table and its fields, and the
// mapping of each chosen column to a field. The windows show it and turn their controls into its
// session; a run takes a copy of the session and the row source.
//
// Session().Fields holds one entry per chosen column, in the order of Session().Columns.
class TImportController {
public:
    // The data operator must outlive the controller.
    explicit TImportController(TDataOperator& data);
    ~TImportController();

    TExcelLoadConfig& Session() { return FSession; }
    const TExcelLoadConfig& Session() const { return FSession; }

    // ---- The workbook ----

    // Opens the workbook in a new row source, which replaces the current one only when it
    // opened; the reader's error travels on. The session's workbook is the file afterwards.
    void OpenWorkbook(const std::string& fileName);
    bool HasWorkbook() const { return FReader != nullptr; }
    // Takes a workbook that an opening delivered, with its sheet chosen, as OpenWorkbook and
    // SelectSheet would leave it. With `keepChoices` (the whole workbook following its glance)
    // the chosen columns and the header flag stay as the user left them.
    void AdoptWorkbook(const TOpenedWorkbook& opened, TSheetChoice choice, bool keepChoices);
    // Whether the row source holds only a glance at the sheet's first rows: no run may read it.
    bool IsGlance() const { return FReader != nullptr && FGlance; }
    // Drops the workbook (an opening cancelled): no row source until the next one.
    void CloseWorkbook();
    // The open row source (shared with a run in progress); null before a workbook opened.
    const std::shared_ptr<TExcelReader>& Reader() const { return FReader; }
    std::vector<std::string> SheetNames() const;
    // Makes the sheet at `index` (0-based), or with `allSheets` every sheet in turn, current:
    // every column is chosen, the header flag follows the row source's guess and the session's
    // sheet is the sheet's name ("All" for all sheets).
    TSheetSummary SelectSheet(bool allSheets, std::int32_t index);
    // The first-row texts of every column of the current sheet.
    const std::vector<std::string>& SheetColumnNames() const { return FSheetColumnNames; }
    // Chooses the columns (1-based); the mapping keeps its first entries and gains empty ones.
    void SetColumns(std::vector<std::int32_t> columns);
    // The first-row texts of the chosen columns (empty for a column the sheet lacks).
    std::vector<std::string> ChosenColumnNames() const;
    // The first-row text of the column of mapping entry `row`.
    std::string ChosenColumnName(std::size_t row) const;
    // The first rows of the chosen columns (see ReadSheetPreview).
    TSheetPreview Preview() const;

    // ---- The table ----

    // Makes the table the target: its fields are read (a name that is no table has none), the
    // mapping is emptied and mapped anew automatically (how is the answer).
    TMappingKind SetTable(const std::string& schema, const std::string& table);
    // The table's "name=type code" lines in ordinal order, and their names.
    const TNameValueList& TableFieldTypes() const { return FFieldTypes; }
    const std::vector<std::string>& TableFieldNames() const { return FFieldNames; }

    // ---- The mapping ----

    // The automatic mapping of the chosen columns onto the table's fields (see AutoMapFields).
    TMappingKind AutoMap();
    // Maps the column of entry `row` to the field; a named field brings its type from the table.
    void ChooseField(std::size_t row, const std::string& field);
    // Lays saved fields over the mapping, entry by entry (as many as both have): each takes the
    // saved field, and the saved type, date format and NULLIF where they are not empty.
    void LayFieldsOver(const std::vector<TMappedField>& saved);
    // The columns New proposes for a table made from the sheet.
    TNameValueList ProposeTable(const std::string& defaultType) const;

private:
    TDataOperator& FData;
    TExcelLoadConfig FSession;
    std::shared_ptr<TExcelReader> FReader;
    bool FGlance = false;
    std::vector<std::string> FSheetColumnNames;
    TNameValueList FFieldTypes;
    std::vector<std::string> FFieldNames;
};

}  // namespace tavrio
