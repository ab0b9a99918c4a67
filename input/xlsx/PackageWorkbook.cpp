/*
 * Opens a spreadsheet package and reads its structure. It finds the main workbook part through the
 * package relationships, then reads its date system, its worksheets with their parts, and the
 * shared strings and styles parts. Open or OpenMemory must succeed before SheetOptions, ReadSheet
 * or MeasureSheet, which all look a sheet up by its position among the worksheets. Shared strings
 * are read at open, or, when FGlanceRows is nonzero, only as far as the loaded cells need them.
 * Sheet measurements are remembered per part until Close.
 */
#include "input/xlsx/PackageWorkbook.h"

#include <algorithm>
#include <unordered_map>

#include "input/xlsx/PackageText.h"
#include "input/xlsx/Relationships.h"
#include "input/xlsx/XmlPart.h"
#include "platform/Exception.h"

namespace tavrio {

namespace {

// One sheet element of the workbook part, before its relationship is resolved.
struct TSheetEntry {
    std::string Name;
    std::string RelationshipId;
    TSheetState State = TSheetState::Visible;
};

// <workbook><workbookPr date1904="1"/><sheets><sheet name="Data" sheetId="1" state="hidden"
// r:id="rId1"/></sheets></workbook>
class TWorkbookHandler : public TXmlHandler {
public:
    void StartElement(std::string_view name, const char** attributes) override {
        ++FDepth;
        // Only a root named workbook enables the rest, so any other root yields no sheets and
        // IsWorkbook false.
        if (FDepth == 1) {
            FIsWorkbook = name == "workbook";
            return;
        }
        if (!FIsWorkbook) {
            return;
        }
        if (FDepth == 2 && name == "workbookPr") {
            // An absent or other value leaves the 1900 system.
            Date1904 = IsXmlTrue(FindAttribute(attributes, "date1904"));
        } else if (FDepth == 2 && name == "sheets") {
            FInSheets = true;
        } else if (FDepth == 3 && FInSheets && name == "sheet") {
            TSheetEntry entry;
            const char* sheetName = FindAttribute(attributes, "name");
            const char* id = FindAttribute(attributes, "id");
            const char* state = FindAttribute(attributes, "state");
            entry.Name = sheetName != nullptr ? sheetName : "";
            entry.RelationshipId = id != nullptr ? id : "";
            // Any state other than hidden and veryHidden, including none, keeps the sheet visible.
            if (state != nullptr && std::string_view(state) == "hidden") {
                entry.State = TSheetState::Hidden;
            } else if (state != nullptr && std::string_view(state) == "veryHidden") {
                entry.State = TSheetState::VeryHidden;
            }
            Sheets.push_back(std::move(entry));
        }
    }
    void EndElement(std::string_view) override {
        // Closing any depth-2 element ends the sheets list.
        if (FDepth == 2) {
            FInSheets = false;
        }
        --FDepth;
    }

    bool IsWorkbook() const { return FIsWorkbook; }

    bool Date1904 = false;
    std::vector<TSheetEntry> Sheets;

private:
    int FDepth = 0;
    bool FIsWorkbook = false;
    bool FInSheets = false;
};

// First internal relationship of the kind; external targets never count.
const TRelationship* FindKind(const std::vector<TRelationship>& relationships,
                              std::string_view kind) {
    for (const TRelationship& relationship : relationships) {
        if (!relationship.External && relationship.IsKind(kind)) {
            return &relationship;
        }
    }
    return nullptr;
}

}  // namespace

void TPackageWorkbook::Close() {
    // The limits and the glance row count are kept, since the next open uses them.
    FArchive.reset();
    FSheets.clear();
    FDate1904 = false;
    FSharedStrings.Clear();
    FSharedStringsPart.clear();
    FStyles.Clear();
    FMeasured.clear();
}

void TPackageWorkbook::Open(const std::string& fileName) {
    Close();
    FFileName = fileName;
    FArchive = TPackageArchive::OpenFile(fileName, FLimits);
    // A structure that fails to read closes the workbook again before the error passes on, so no
    // half-read state remains.
    try {
        ReadStructure();
    } catch (...) {
        Close();
        throw;
    }
}

void TPackageWorkbook::OpenMemory(std::span<const std::uint8_t> bytes,
                                  const std::string& displayName) {
    Close();
    FFileName = displayName;
    FArchive = TPackageArchive::OpenMemory(bytes, displayName, FLimits);
    try {
        ReadStructure();
    } catch (...) {
        Close();
        throw;
    }
}

void TPackageWorkbook::ReadStructure() {
    const TPackageArchive& archive = *FArchive;
    std::string workbookPart;
    const std::vector<TRelationship> packageRelationships = ReadRelationships(archive, "");
    // The main part comes from the package's officeDocument relationship, falling back to the
    // usual path when there is none.
    if (const TRelationship* main = FindKind(packageRelationships, "officeDocument")) {
        workbookPart = main->Target;
    } else if (archive.HasPart("xl/workbook.xml")) {
        workbookPart = "xl/workbook.xml";
    }
    if (workbookPart.empty() || !archive.HasPart(workbookPart)) {
        throw TException(FFileName +
                         ": the package holds no workbook part; it is no spreadsheet package");
    }

    TWorkbookHandler workbook;
    ParseXmlPart(archive, workbookPart, workbook);
    if (!workbook.IsWorkbook()) {
        archive.Fail(workbookPart, "the package's main part is no workbook");
    }
    FDate1904 = workbook.Date1904;

    const std::vector<TRelationship> relationships = ReadRelationships(archive, workbookPart);
    // Pointers into `relationships` stay valid because the vector is not changed afterwards;
    // emplace keeps the first of two equal ids.
    std::unordered_map<std::string, const TRelationship*> byId;
    for (const TRelationship& relationship : relationships) {
        byId.emplace(relationship.Id, &relationship);
    }
    for (const TSheetEntry& entry : workbook.Sheets) {
        auto it = byId.find(entry.RelationshipId);
        if (it == byId.end()) {
            archive.Fail(workbookPart, "sheet \"" + entry.Name + "\" refers to relationship \"" +
                                           entry.RelationshipId +
                                           "\", which the workbook does not hold");
        }
        const TRelationship& relationship = *it->second;
        if (!relationship.IsKind("worksheet")) {
            continue;  // chart, dialog and macro sheets
        }
        if (relationship.External || relationship.Target.empty() ||
            !archive.HasPart(relationship.Target)) {
            archive.Fail(relationship.Target.empty() ? relationship.Id : relationship.Target,
                         "the part of sheet \"" + entry.Name + "\" is missing from the package");
        }
        // Only worksheets are kept, so an index into FSheets can differ from the sheet's position
        // in the workbook. With a chart sheet first, worksheet 0 is the workbook's second sheet.
        FSheets.push_back({entry.Name, entry.State, relationship.Target});
    }

    std::string sharedStringsPart;
    if (const TRelationship* r = FindKind(relationships, "sharedStrings")) {
        sharedStringsPart = r->Target;
    } else if (archive.HasPart("xl/sharedStrings.xml")) {
        sharedStringsPart = "xl/sharedStrings.xml";
    }
    FSharedStringsPart = sharedStringsPart;
    // When FGlanceRows is nonzero, the strings are read later by ReadGlanceStrings, and only as
    // many as the read rows refer to.
    if (!sharedStringsPart.empty() && FGlanceRows == 0) {
        FSharedStrings.Read(archive, sharedStringsPart);
    }
    std::string stylesPart;
    if (const TRelationship* r = FindKind(relationships, "styles")) {
        stylesPart = r->Target;
    } else if (archive.HasPart("xl/styles.xml")) {
        stylesPart = "xl/styles.xml";
    }
    // Without a styles part, every style index gives format id 0.
    if (!stylesPart.empty()) {
        FStyles.Read(archive, stylesPart);
    }
}

TSheetReadOptions TPackageWorkbook::SheetOptions(std::size_t index) const {
    if (!FArchive || index >= FSheets.size()) {
        // The message numbers sheets from 1: index 2 reports sheet number 3.
        throw TException(FFileName + ": the workbook has no sheet number " +
                         std::to_string(index + 1));
    }
    TSheetReadOptions options;
    options.SheetName = FSheets[index].Name;
    options.Date1904 = FDate1904;
    options.SharedStrings = &FSharedStrings;
    options.MaxCells = FLimits.MaxCells;
    // FGlanceRows is 0 outside glance mode, and the sheet reader takes it as its last row.
    options.LastRow = FGlanceRows;
    return options;
}

std::unique_ptr<TCellStore> TPackageWorkbook::ReadSheet(std::size_t index,
                                                        TSheetDimension* dimension) const {
    const TSheetReadOptions options = SheetOptions(index);
    auto store = std::make_unique<TCellStore>();
    ReadSheetPart(*FArchive, FSheets[index].PartName, options, *store, dimension);
    // Shared strings are topped up after reading, since only then is the highest index known.
    if (FGlanceRows != 0) {
        ReadGlanceStrings(FSheets[index].PartName, options, *store);
    }
    return store;
}

void TPackageWorkbook::ReadGlanceStrings(std::string_view sheetPart,
                                         const TSheetReadOptions& options,
                                         const TCellStore& store) const {
    // needed is one past the highest shared string index: payloads 0 and 7 give 8.
    std::size_t needed = 0;
    for (const TStoredCell& cell : store.Cells()) {
        if (cell.Kind == TCellKind::SharedString) {
            needed = std::max<std::size_t>(needed, static_cast<std::size_t>(cell.Payload) + 1);
        }
    }
    // There is nothing to read when the strings already loaded cover every index.
    if (needed <= FSharedStrings.Count()) {
        return;
    }
    if (!FSharedStringsPart.empty()) {
        FSharedStrings.Read(*FArchive, FSharedStringsPart, needed);
    }
    // Any cell still past the loaded count refers to a string the part does not hold, and it is
    // reported with its cell reference.
    for (const TStoredCell& cell : store.Cells()) {
        if (cell.Kind == TCellKind::SharedString && cell.Payload >= FSharedStrings.Count()) {
            FArchive->Fail(sheetPart,
                           "sheet \"" + options.SheetName + "\": cell " +
                               ColumnLetters(cell.Column) + std::to_string(cell.Row) +
                               " refers to shared string \"" + std::to_string(cell.Payload) +
                               "\", but the workbook holds " +
                               std::to_string(FSharedStrings.Count()) + " shared strings");
        }
    }
}

void TPackageWorkbook::MeasureSheet(std::size_t index, std::uint32_t& lastRow,
                                    std::uint32_t& lastColumn) const {
    // SheetOptions checks the index before FSheets is indexed, even when a measurement is already
    // remembered.
    const TSheetReadOptions options = SheetOptions(index);
    // Keyed by the part's key, so entries sharing one part are measured once.
    const std::string key = TPackageArchive::PartKey(FSheets[index].PartName);
    auto known = FMeasured.find(key);
    if (known == FMeasured.end()) {
        // A measuring store is filled and then dropped; only its last row and column are kept.
        TCellStore store(true);
        ReadSheetPart(*FArchive, FSheets[index].PartName, options, store);
        known = FMeasured.emplace(key, std::make_pair(store.LastRow(), store.LastColumn())).first;
    }
    lastRow = known->second.first;
    lastColumn = known->second.second;
}

}  // namespace tavrio
