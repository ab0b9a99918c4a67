/*
 * Streams one worksheet part into a cell store, turning each cell element into a stored cell
 * according to its t attribute and its v or inline is text. TSheetHandler keeps flags for being
 * inside sheetData, a cell, a value, inline text and phonetic guides. StartCell gathers the
 * reference, style and type; Text accumulates the value; EndCell chooses the stored kind and adds
 * the cell. Rows and cells without a reference are numbered on from the previous ones.
 * ReadSheetPart resets the dimension, reserves room, runs the parse and finishes the store, while
 * ParseCellReference and ColumnLetters convert between "B7" and numbers.
 */
#include "input/xlsx/SheetReader.h"

#include <algorithm>

#include "input/xlsx/CellStore.h"
#include "input/xlsx/PackageArchive.h"
#include "input/xlsx/PackageText.h"
#include "input/xlsx/SharedStrings.h"
#include "input/xlsx/XmlPart.h"
#include "platform/StringFormat.h"

namespace tavrio {

namespace {

enum class TCellType : std::uint8_t {
    Number,
    SharedString,
    FormulaString,
    InlineString,
    Boolean,
    Error,
    Date,
    Other
};

// A missing t attribute means a number; any value not listed here becomes Other, which EndCell
// keeps as plain text.
TCellType CellTypeOf(const char* type) {
    if (type == nullptr) {
        return TCellType::Number;
    }
    const std::string_view t(type);
    if (t == "s") {
        return TCellType::SharedString;
    }
    if (t == "n") {
        return TCellType::Number;
    }
    if (t == "str") {
        return TCellType::FormulaString;
    }
    if (t == "inlineStr") {
        return TCellType::InlineString;
    }
    if (t == "b") {
        return TCellType::Boolean;
    }
    if (t == "e") {
        return TCellType::Error;
    }
    if (t == "d") {
        return TCellType::Date;
    }
    return TCellType::Other;
}

// The letter of a one-letter local name ("x:r" gives 'r'); 0 for other names.
char LastLetter(const char* name) {
    const std::string_view local = LocalName(name);
    return local.size() == 1 ? local[0] : '\0';
}

// Used only in messages: row 5, column 28 gives "AB5".
std::string CellName(std::uint32_t row, std::uint32_t column) {
    return ColumnLetters(column) + std::to_string(row);
}

// <worksheet><dimension ref="A1:C3"/><sheetData><row r="1"><c r="A1" s="1" t="s"><v>0</v></c>
// <c r="B1" t="inlineStr"><is><t>x</t></is></c></row></sheetData></worksheet>
class TSheetHandler : public TXmlHandler {
public:
    TSheetHandler(const TPackageArchive& archive, std::string_view partName,
                  const TSheetReadOptions& options, TCellStore& store, TSheetDimension* dimension)
        : FArchive(archive),
          FPartName(partName),
          FOptions(options),
          FStore(store),
          FDimension(dimension) {}

    // Inside a cell only v, is, t and rPh matter, so a nested element named "c" or "row" never
    // starts another cell. Outside a cell, cells and rows count only within sheetData, while the
    // dimension element is read wherever it appears.
    void StartElement(std::string_view name, const char** attributes) override {
        if (FInCell) {
            if (name == "v") {
                FInValue = true;
                FHasValue = true;
            } else if (name == "is") {
                FInInline = true;
                FHasInline = true;
            } else if (name == "t") {
                // A t takes text only inside is and outside phonetic guides, so rich-text runs are
                // joined and rPh guides dropped; a t outside is takes nothing.
                FInInlineText = FInInline && FPhonetic == 0;
            } else if (name == "rPh") {
                ++FPhonetic;
            }
            return;
        }
        if (name == "c") {
            if (FInSheetData) {
                StartCell(attributes);
            }
        } else if (name == "row") {
            if (FInSheetData) {
                StartRow(attributes);
            }
        } else if (name == "sheetData") {
            FInSheetData = true;
        } else if (name == "dimension") {
            ReadDimension(attributes);
        }
    }

    // The cell's closing tag goes to EndCell, which clears every in-cell flag, so an unclosed v or
    // is cannot carry text into the next cell.
    void EndElement(std::string_view name) override {
        if (FInCell) {
            if (name == "c") {
                EndCell();
            } else if (name == "v") {
                FInValue = false;
            } else if (name == "is") {
                FInInline = false;
            } else if (name == "t") {
                FInInlineText = false;
            } else if (name == "rPh" && FPhonetic > 0) {
                --FPhonetic;
            }
            return;
        }
        if (name == "sheetData") {
            FInSheetData = false;
        }
    }

    // Text arrives in pieces, so the bound is checked against the total gathered so far; Fail
    // never returns, so nothing past kMaxCellTextBytes is appended.
    void Text(std::string_view text) override {
        // When both flags are set, the v text takes the piece.
        std::string* target = FInValue ? &FValue : FInInlineText ? &FInlineText : nullptr;
        if (target == nullptr) {
            return;
        }
        if (target->size() + text.size() > kMaxCellTextBytes) {
            Fail(Format("cell %s holds a value longer than %zu bytes",
                        CellName(FCellRow, FCellColumn).c_str(), kMaxCellTextBytes));
        }
        target->append(text);
    }

private:
    // Prefixes the sheet name and leaves through the archive's Fail, which does not return.
    [[noreturn]] void Fail(const std::string& what) const {
        FArchive.Fail(FPartName, "sheet \"" + FOptions.SheetName + "\": " + what);
    }

    // Only the part after the colon sets the extents: "A1:C3" gives row 3, column 3, and a single
    // "B2" gives row 2, column 2. A ref that does not parse still sets Present and Ref but leaves
    // LastRow and LastColumn at 0.
    void ReadDimension(const char** attributes) {
        if (FDimension == nullptr) {
            return;
        }
        const char* ref = FindAttribute(attributes, "ref");
        if (ref == nullptr) {
            return;
        }
        FDimension->Present = true;
        FDimension->Ref = ref;
        const std::string_view text(ref);
        const std::size_t colon = text.find(':');
        std::uint32_t row = 0;
        std::uint32_t column = 0;
        if (ParseCellReference(colon == std::string_view::npos ? text : text.substr(colon + 1), row,
                               column)) {
            FDimension->LastRow = row;
            FDimension->LastColumn = column;
        }
    }

    // An explicit r must lie in 1 to kMaxPackageRows; a missing r follows the previous row, so the
    // first unnumbered row is 1. The column resets so unreferenced cells restart at column 1.
    // TXmlPartEnough ends the parse without error at the first row past a glance's LastRow.
    void StartRow(const char** attributes) {
        const char* r = FindAttribute(attributes, "r");
        if (r != nullptr) {
            const auto row = ParseUnsigned(r);
            if (!row || *row < 1 || *row > kMaxPackageRows) {
                Fail(Format("row number \"%.40s\" lies outside rows 1 to %u", r, kMaxPackageRows));
            }
            FRow = static_cast<std::uint32_t>(*row);
        } else {
            // Checked before the increment, so the row number never passes kMaxPackageRows.
            if (FRow >= kMaxPackageRows) {
                Fail(Format("the sheet has more than %u rows", kMaxPackageRows));
            }
            ++FRow;
        }
        if (FOptions.LastRow != 0 && FRow > FOptions.LastRow) {
            throw TXmlPartEnough{};
        }
        FColumn = 0;
    }

    void StartCell(const char** attributes) {
        FInCell = true;
        FHasValue = false;
        FHasInline = false;
        FValue.clear();
        FInlineText.clear();
        FPhonetic = 0;
        const char* r = nullptr;
        const char* s = nullptr;
        const char* t = nullptr;
        for (const char** a = attributes; a[0] != nullptr; a += 2) {
            // One-letter names without a prefix, the usual form, are told at once.
            const char letter = a[0][0] != '\0' && a[0][1] == '\0' ? a[0][0] : LastLetter(a[0]);
            if (letter == 'r') {
                r = a[1];
            } else if (letter == 's') {
                s = a[1];
            } else if (letter == 't') {
                t = a[1];
            }
        }
        // Without a reference the cell takes the column after the previous cell's: after B7, an
        // unreferenced cell becomes C7. Before any row element the row counts as 1.
        if (r != nullptr) {
            std::uint32_t row = 0;
            std::uint32_t column = 0;
            if (!ParseCellReference(r, row, column)) {
                Fail(
                    Format("cell reference \"%.40s\" is no cell of the grid (columns A to XFD, "
                           "rows 1 to %u)",
                           r, kMaxPackageRows));
            }
            FCellRow = row;
            FCellColumn = column;
        } else {
            if (FColumn >= kMaxPackageColumns) {
                Fail(Format("row %u has more than %u columns", FRow == 0 ? 1 : FRow,
                            kMaxPackageColumns));
            }
            FCellRow = FRow == 0 ? 1 : FRow;
            FCellColumn = FColumn + 1;
        }
        // FRow is 0 only before any row element; a referenced cell there sets the row that later
        // unnumbered cells follow.
        if (FRow == 0) {
            FRow = FCellRow;
        }
        // The next unreferenced cell continues from this column, even when the reference jumped
        // ahead or went back.
        FColumn = FCellColumn;
        FStyle = 0;
        // A style that does not parse falls back to 0 rather than failing.
        if (s != nullptr) {
            const auto style = ParseUnsigned(s);
            FStyle = style ? static_cast<std::uint32_t>(*style) : 0;
        }
        FType = CellTypeOf(t);
    }

    void EndCell() {
        FInCell = false;
        FInValue = false;
        FInInline = false;
        FInInlineText = false;
        // A cell whose own reference lies past LastRow is skipped, even inside a row that was
        // kept.
        if (FOptions.LastRow != 0 && FCellRow > FOptions.LastRow) {
            return;  // a glance keeps only the first rows
        }
        TStoredCell cell;
        cell.Row = FCellRow;
        // Fits 16 bits: references are capped at kMaxPackageColumns (16384), and unreferenced
        // columns stop at the same bound.
        cell.Column = static_cast<std::uint16_t>(FCellColumn);
        cell.Style = FStyle;
        switch (FType) {
            case TCellType::Number:
                // An absent or empty value leaves the cell out; a value that is no number is kept
                // as text.
                if (!FHasValue || FValue.empty()) {
                    return;
                }
                if (const auto number = ParseCellNumber(FValue)) {
                    cell.Kind = TCellKind::Number;
                    cell.Payload = TStoredCell::NumberPayload(*number);
                } else {
                    if (!StoreText(cell, FValue, TCellKind::Text)) {
                        return;
                    }
                }
                break;
            case TCellType::SharedString: {
                if (!FHasValue) {
                    return;
                }
                // In a glance the count is SIZE_MAX, so only indexes that do not parse fail;
                // without a table the count is 0 and every index fails. With 3 entries, "2" passes
                // and "3" fails.
                const std::size_t count =
                    FOptions.LastRow != 0 ? SIZE_MAX
                    : FOptions.SharedStrings != nullptr ? FOptions.SharedStrings->Count()
                                                        : 0;
                const auto index = ParseUnsigned(FValue);
                if (!index || *index >= count) {
                    Fail(
                        Format("cell %s refers to shared string \"%.40s\", but the workbook "
                               "holds %zu shared strings",
                               CellName(FCellRow, FCellColumn).c_str(), FValue.c_str(), count));
                }
                cell.Kind = TCellKind::SharedString;
                cell.Payload = *index;
                break;
            }
            case TCellType::InlineString:
                // Text from is comes first; a v in an inlineStr cell is only the fallback.
                if (FHasInline) {
                    if (!StoreText(cell, FInlineText, TCellKind::Text)) {
                        return;
                    }
                } else if (FHasValue) {
                    if (!StoreText(cell, FValue, TCellKind::Text)) {
                        return;
                    }
                } else {
                    return;
                }
                break;
            case TCellType::Boolean:
                if (!FHasValue || FValue.empty()) {
                    return;
                }
                // Only "1"/"true" and "0"/"false" become booleans; any other text is stored as
                // text.
                if (FValue == "1" || FValue == "true") {
                    cell.Kind = TCellKind::Boolean;
                    cell.Payload = 1;
                } else if (FValue == "0" || FValue == "false") {
                    cell.Kind = TCellKind::Boolean;
                    cell.Payload = 0;
                } else {
                    if (!StoreText(cell, FValue, TCellKind::Text)) {
                        return;
                    }
                }
                break;
            case TCellType::Error:
                if (!FHasValue || FValue.empty()) {
                    return;
                }
                if (!StoreText(cell, FValue, TCellKind::Error)) {
                    return;
                }
                break;
            case TCellType::Date:
                if (!FHasValue || FValue.empty()) {
                    return;
                }
                // An ISO date text becomes a serial under the workbook's 1904 setting; a text that
                // does not parse is kept as text.
                if (const auto serial = ParseIsoDateSerial(FValue, FOptions.Date1904)) {
                    cell.Kind = TCellKind::Date;
                    cell.Payload = TStoredCell::NumberPayload(*serial);
                } else {
                    if (!StoreText(cell, FValue, TCellKind::Text)) {
                        return;
                    }
                }
                break;
            // Formula strings and unknown types are stored as text, uninterpreted.
            case TCellType::FormulaString:
            case TCellType::Other:
                if (!FHasValue || FValue.empty()) {
                    return;
                }
                if (!StoreText(cell, FValue, TCellKind::Text)) {
                    return;
                }
                break;
        }
        // Checked before adding, so the store holds at most MaxCells cells and the next cell
        // fails.
        if (FStore.CellCount() >= FOptions.MaxCells) {
            Fail(Format("the sheet holds more than %llu cells",
                        static_cast<unsigned long long>(FOptions.MaxCells)));
        }
        FStore.Add(cell);
    }

    // False for an empty text, which is no value: such a cell answers as an empty one.
    bool StoreText(TStoredCell& cell, const std::string& utf8, TCellKind kind) {
        if (utf8.empty()) {
            return false;
        }
        cell.Kind = kind;
        // When the store only counts, the kind is set but no text is converted or kept, and
        // Payload is left as it was.
        if (FStore.CountOnly()) {
            return true;
        }
        FWide.clear();
        AppendPackageText(FWide, utf8);
        // The payload is the index the text receives in the store's own text table, read before
        // the append.
        cell.Payload = FStore.Texts().Count();
        FStore.Texts().Append(FWide);
        return true;
    }

    const TPackageArchive& FArchive;
    std::string_view FPartName;
    const TSheetReadOptions& FOptions;
    TCellStore& FStore;
    TSheetDimension* FDimension;

    bool FInSheetData = false;
    bool FInCell = false;
    bool FInValue = false;
    bool FInInline = false;
    bool FInInlineText = false;
    bool FHasValue = false;
    bool FHasInline = false;
    // Depth of nested rPh elements; text counts only at depth 0.
    int FPhonetic = 0;
    // FRow and FColumn are where unreferenced rows and cells continue from; FCellRow and
    // FCellColumn are those of the cell being read.
    std::uint32_t FRow = 0;
    std::uint32_t FColumn = 0;
    std::uint32_t FCellRow = 0;
    std::uint32_t FCellColumn = 0;
    std::uint32_t FStyle = 0;
    TCellType FType = TCellType::Number;
    std::string FValue;
    std::string FInlineText;
    std::u16string FWide;
};

}  // namespace

// Up to four letters of either case form a base-26 column with A as 1, then up to eight digits
// form the row. No letters, no digits, trailing text, a column above 16384 or a row outside 1 to
// kMaxPackageRows gives false. "XFD" is 24·676 + 6·26 + 4 = 16384.
bool ParseCellReference(std::string_view text, std::uint32_t& row, std::uint32_t& column) {
    std::size_t i = 0;
    std::uint32_t c = 0;
    while (i < text.size() && i < 4) {
        char ch = text[i];
        if (ch >= 'a' && ch <= 'z') {
            ch = static_cast<char>(ch - 'a' + 'A');
        }
        if (ch < 'A' || ch > 'Z') {
            break;
        }
        c = c * 26 + static_cast<std::uint32_t>(ch - 'A' + 1);
        ++i;
    }
    if (i == 0 || c > kMaxPackageColumns) {
        return false;
    }
    std::uint32_t r = 0;
    const std::size_t digits = i;
    // Eight digits at most keep r below 100,000,000, far inside 32 bits; any further digit leaves
    // i short of the end and fails.
    while (i < text.size() && i - digits < 8) {
        const char ch = text[i];
        if (ch < '0' || ch > '9') {
            return false;
        }
        r = r * 10 + static_cast<std::uint32_t>(ch - '0');
        ++i;
    }
    if (i == digits || i != text.size() || r < 1 || r > kMaxPackageRows) {
        return false;
    }
    row = r;
    column = c;
    return true;
}

// Bijective base 26 has no zero digit, so 1 is subtracted before each step: 27 gives "AA" and 0
// gives "".
std::string ColumnLetters(std::uint32_t column) {
    std::string letters;
    while (column > 0) {
        const std::uint32_t digit = (column - 1) % 26;
        letters.insert(letters.begin(), static_cast<char>('A' + digit));
        column = (column - 1) / 26;
    }
    return letters;
}

void ReadSheetPart(const TPackageArchive& archive, std::string_view partName,
                   const TSheetReadOptions& options, TCellStore& store,
                   TSheetDimension* dimension) {
    // Reset first, so a part without a dimension element reports Present as false.
    if (dimension != nullptr) {
        *dimension = TSheetDimension{};
    }
    // A cell takes some 30 bytes of XML; the claimed size is only a hint, kept within bounds.
    constexpr std::uint64_t kBytesPerCell = 32;
    constexpr std::uint64_t kMaxReserve = 4'000'000;
    const std::uint64_t claimed =
        std::min(archive.ClaimedSize(partName), archive.Limits().MaxPartBytes);
    // A claimed 64 MiB part reserves 2,097,152 cells, unless MaxCells is lower.
    store.Reserve(static_cast<std::size_t>(
        std::min({claimed / kBytesPerCell, kMaxReserve, options.MaxCells})));
    TSheetHandler handler(archive, partName, options, store, dimension);
    ParseXmlPart(archive, partName, handler);
    // Also reached after a glance stops early, since ParseXmlPart swallows TXmlPartEnough.
    store.Finish();
}

}  // namespace tavrio
