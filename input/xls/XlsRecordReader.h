#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "input/xls/XLSStream.h"

namespace tavrio {

class TXlsWorkbook;
class TSheet;
class TSST2;
struct TCell;

// Record identifiers of the BIFF formats ([MS-XLS] 2.3 and the BIFF2 to BIFF5 predecessors).
namespace rec {
constexpr std::uint16_t kDimensions2 = 0x0000;
constexpr std::uint16_t kBlank2 = 0x0001;
constexpr std::uint16_t kInteger2 = 0x0002;
constexpr std::uint16_t kNumber2 = 0x0003;
constexpr std::uint16_t kLabel2 = 0x0004;
constexpr std::uint16_t kBoolErr2 = 0x0005;
constexpr std::uint16_t kFormula = 0x0006;
constexpr std::uint16_t kString2 = 0x0007;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kFormat2 = 0x001E;
constexpr std::uint16_t kArray2 = 0x0021;
constexpr std::uint16_t kDateMode = 0x0022;
constexpr std::uint16_t kFilePass = 0x002F;
constexpr std::uint16_t kFont = 0x0031;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kCodePage = 0x0042;
constexpr std::uint16_t kRk2 = 0x007E;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kShrFmla = 0x00BC;
constexpr std::uint16_t kMulRk = 0x00BD;
constexpr std::uint16_t kMulBlank = 0x00BE;
constexpr std::uint16_t kRString = 0x00D6;
constexpr std::uint16_t kDbCell = 0x00D7;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kMergedCells = 0x00E5;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kExtSst = 0x00FF;
constexpr std::uint16_t kUserBView = 0x01A9;
constexpr std::uint16_t kUserSViewBegin = 0x01AA;
constexpr std::uint16_t kUserSViewEnd = 0x01AB;
constexpr std::uint16_t kDimensions = 0x0200;
constexpr std::uint16_t kBlank = 0x0201;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kLabel = 0x0204;
constexpr std::uint16_t kBoolErr = 0x0205;
constexpr std::uint16_t kFormula3 = 0x0206;
constexpr std::uint16_t kString = 0x0207;
constexpr std::uint16_t kIndex = 0x020B;
constexpr std::uint16_t kArray = 0x0221;
constexpr std::uint16_t kFont3 = 0x0231;
constexpr std::uint16_t kXf3 = 0x0243;
constexpr std::uint16_t kRk = 0x027E;
constexpr std::uint16_t kFormula4 = 0x0406;
constexpr std::uint16_t kFormat = 0x041E;
constexpr std::uint16_t kXf4 = 0x0443;
constexpr std::uint16_t kShrFmla4 = 0x04BC;
}  // namespace rec

// The record loop: reads a workbook stream record by record into a workbook object. It follows
// the substreams (workbook globals, then one per sheet, chart sheets and embedded charts
// passed over), dispatches each record to its handler and wraps every error raised while a
// record is handled into "Error on reading record # %d, %.4X Offs: %.8X: " followed by the
// error's own message.
class TXlsRecordReader {
public:
    TXlsRecordReader(TXlsWorkbook& workbook, TXLSStream& stream);
    void Read();

private:
    struct TBoundSheet {
        std::u16string Name;
        int State;
        // Where the sheet's BOF record starts in the stream; 0 when the writer left it out.
        std::uint32_t Offset;
        // The kind of sheet the list says it is: 0 a worksheet, 1 a macro sheet, 2 a chart,
        // 6 a module.
        std::uint8_t Type = 0;
    };
    struct TRange {
        std::uint32_t FirstRow = 0;
        std::uint32_t LastRow = 0;
        std::uint16_t FirstColumn = 0;
        std::uint16_t LastColumn = 0;
        bool Holds(std::uint32_t row, std::uint16_t column) const {
            return row >= FirstRow && row <= LastRow && column >= FirstColumn &&
                   column <= LastColumn;
        }
    };

    void Dispatch();
    void Need(std::size_t length) const;
    // Substreams.
    void HandleBof();
    void HandleEof();
    // Passes over a substream up to and including its EOF; raises when the stream ends first.
    void SkipSubstream();
    // Raises when the sheet list says the next sheet's BOF lies elsewhere than the record just
    // read.
    void CheckBofOffset() const;
    // Raises when the stream ended before the substreams that the sheet list promises were
    // read.
    void CheckEnded() const;
    // The name of the sheet list's entry for substream `index`, or empty.
    std::string EntryName(std::int32_t index) const;
    void StartSheet(std::uint32_t lowestVersion);
    TSheet* CurrentSheet();
    void ReleaseFormulaState();
    // Globals.
    void HandleBoundSheet();
    void HandleSst();
    void HandleFormat();
    void HandleOldFormat();
    void HandleXf();
    void HandleFont();
    void HandleFilePass();
    // Cells.
    void HandleDimensions();
    // Stores the cell in the current sheet; raises when it lies beyond the rows and columns a
    // sheet of the workbook's version holds (a damaged record would otherwise make a sheet of
    // tens of thousands of empty rows or columns).
    void PlaceCell(std::uint32_t row, std::uint32_t column, std::uint16_t xf, TCell& cell);
    void HandleMulBlank();
    void HandleMulRk();
    void HandleLabel(bool biff2);
    void HandleBoolErr(std::size_t valueOffset, bool biff2);
    // The XF of a BIFF2 cell record: the cell's own number format, from its attribute bytes,
    // as an XF of the workbook's list.
    std::uint16_t Biff2CellXf();
    void HandleFormula();
    void HandleBiff2Formula();
    // The text of the STRING record that follows a formula, consumed; false when none follows.
    bool ReadFollowingString(std::u16string& text);
    void PlaceFormulaResult(std::uint32_t row, std::uint16_t column, std::uint16_t xf,
                            const std::uint8_t* result, bool numberNeedsTokens,
                            std::size_t tokenLength, bool isArray);
    // 8-bit text of BIFF2 to BIFF5 streams, in the workbook's code page.
    std::u16string Decode8(std::span<const std::uint8_t> bytes) const;
    std::uint32_t StoreText(const std::u16string& text);

    TXlsWorkbook& FWorkbook;
    TXLSStream& FStream;
    TRecordHeader FHeader;
    std::size_t FRecordStart = 0;  // stream offset of the current record's header
    std::span<const std::uint8_t> FBody;
    std::int32_t FRecordCount = 0;
    std::vector<TBoundSheet> FNames;
    std::unordered_set<std::u16string> FSheetNames;  // upper-cased
    std::int32_t FSubstream = -1;
    std::int32_t FSheetIndex = -1;
    TSheet* FSheet = nullptr;
    bool FInSubstream = false;
    bool FInGlobals = false;
    std::uint32_t FLowestVersion = 0;
    bool FGlobalsSignature = false;
    bool FInCustomView = false;
    bool FDone = false;
    // Formula state of the current substream.
    std::vector<TRange> FSharedFormulas;
    TRange FArray;
    bool FHasArray = false;
    // Before BIFF5: the number the next FORMAT record gets.
    std::uint32_t FOldFormatCount = 0;
    // The XF made for each format index of BIFF2 cells (0: not made yet).
    std::array<std::uint16_t, 64> FBiff2Xfs{};
};

// A decoded RK value ([MS-XLS] 2.5.217 RkNumber): bit 1 integer, bit 0 divide by 100.
double DecodeRk(std::uint32_t rk);

}  // namespace tavrio
