#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "input/DataReader.h"
#include "input/ExcelObject.h"

namespace tavrio {

// `message` naming `fileName`: unchanged when it names the file already, else "fileName: "
// followed by it. The one rule by which errors of reading a workbook name their file.
std::string NamingFile(const std::string& fileName, const std::string& message);

// Makes the back end for a workbook file.
using TExcelObjectFactory = std::function<std::unique_ptr<TExcelObject>(const std::string&)>;

// The row source over a workbook. Open picks the back end by the file name's extension:
// ".xlsx" exactly (letter case significant) gives the provider back end, other package names
// the native package back end, anything else the native one. The reader owns its back end: Close,
// the next Open and the destructor free it. In all-sheets mode the rows of every sheet follow each
// other in workbook order. Every error of the back end that leaves the reader (opening, choosing a
// sheet, reading a cell) names the file once, by NamingFile; the reader's own cursor errors
// ("Index out range.") do not.
class TExcelReader : public TDataReader {
public:
    TExcelReader();
    ~TExcelReader() override;
    TExcelReader(const TExcelReader&) = delete;
    TExcelReader& operator=(const TExcelReader&) = delete;

    // Closes, makes the back end and opens FileName with it; the back end's error travels on
    // (the reader then keeps the unopened back end until the next Open or Close).
    void Open() override;
    void Close() override;
    void MoveTo(std::int32_t row) override;
    bool HasRow() override;
    void Next() override;
    std::u16string GetValue(std::int32_t column) override;
    void GetValueInto(std::int32_t column, std::u16string& out) override;
    bool GetDateSerial(std::int32_t column, double& serial) override;
    bool GetNumber(std::int32_t column, double& value) override;
    // Appends GetValue's text as UTF-8 to `out`.
    void AppendValueUtf8(std::int32_t column, std::string& out);
    std::u16string GetColumnName(std::int32_t column) override;
    std::int32_t GetRowCount() override;
    std::int32_t GetColumnCount() override;
    std::int32_t GetHeaderRowCount() override;
    std::int32_t GetHeaderRowsPassed() override;
    bool LooksLikeHeader() override;
    std::string CurrentSheetName() override;
    std::int32_t CurrentSheetRow() override { return RowInSheet(); }

    void SetFileName(std::string fileName) { FFileName = std::move(fileName); }
    const std::string& GetFileName() const { return FFileName; }
    void SetAllSheets(bool allSheets) { FAllSheets = allSheets; }
    bool GetAllSheets() const { return FAllSheets; }
    // Makes a sheet (0-based) current and puts the cursor on row 1.
    void SelectSheet(std::int32_t index);
    std::int32_t GetSheetCount() const;
    // The back end's list; empty before Open.
    const std::vector<std::string>& GetSheetNames() const;
    // The back end, or null before Open.
    TExcelObject* GetBackend() const { return FBackend.get(); }

    // Replaces the extension rule (tests, tools that read from memory); an empty factory
    // restores it.
    void SetBackendFactory(TExcelObjectFactory factory) { FFactory = std::move(factory); }
    // The extension rule: ".xlsx" exactly goes to the provider back end; other spreadsheet
    // packages (".xlsx" in another letter case, ".xlsm", ".zip") to the native package back
    // end; everything else to the native back end.
    static bool IsProviderWorkbook(std::string_view fileName);
    static bool IsPackageWorkbook(std::string_view fileName);
    static std::unique_ptr<TExcelObject> CreateBackend(const std::string& fileName);
    // The back end for `fileName` that shows cells as the one for `readAs` does: a package read
    // in place of a workbook the provider back end does not read (a reject workbook standing in
    // for an .xls, say) goes to the native package back end, so its cells show the same texts.
    static std::unique_ptr<TExcelObject> CreateBackendReadAs(const std::string& fileName,
                                                             const std::string& readAs);

private:
    TExcelObject& Backend() const;
    // Raises the current back-end error again as a TException that names the file; memory
    // exhaustion travels on unchanged. Only to be called inside a catch block.
    [[noreturn]] void RethrowNamingFile() const;
    std::int32_t RowInSheet() const;
    bool IsHeaderRow() const;
    void AdvanceSheet();

    std::unique_ptr<TExcelObject> FBackend;
    TExcelObjectFactory FFactory;
    std::string FFileName;
    bool FAllSheets = false;
    std::int32_t FSheetIndex = 0;
    std::int32_t FRowCount = 0;
    std::int32_t FSheetStartRow = 1;
};

}  // namespace tavrio
