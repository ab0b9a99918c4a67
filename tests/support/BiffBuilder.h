#pragma once

// Builds BIFF record streams in memory for tests: record bodies field by field, whole records,
// and the common records of each version, so a test states exactly the bytes it reads.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tavrio::testing {

// One record body, little-endian fields appended in order.
class TBody {
public:
    TBody& U8(std::uint32_t v) {
        bytes_.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    TBody& U16(std::uint32_t v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF); }
    TBody& U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    TBody& F64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return U32(static_cast<std::uint32_t>(bits)).U32(static_cast<std::uint32_t>(bits >> 32));
    }
    TBody& Bytes(std::string_view bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    TBody& Bytes(const std::vector<std::uint8_t>& bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    TBody& Zeros(std::size_t count) {
        bytes_.insert(bytes_.end(), count, 0);
        return *this;
    }
    // UTF-16LE characters.
    TBody& Wide(std::u16string_view text) {
        for (char16_t c : text) {
            U16(c);
        }
        return *this;
    }
    const std::vector<std::uint8_t>& Data() const { return bytes_; }
    std::size_t Size() const { return bytes_.size(); }

private:
    std::vector<std::uint8_t> bytes_;
};

class TBiffBuilder {
public:
    TBiffBuilder& Record(std::uint16_t id, const TBody& body) { return Raw(id, body.Data()); }
    TBiffBuilder& Raw(std::uint16_t id, const std::vector<std::uint8_t>& body,
                      std::size_t declaredLength = SIZE_MAX) {
        const std::size_t length = declaredLength == SIZE_MAX ? body.size() : declaredLength;
        TBody header;
        header.U16(id).U16(static_cast<std::uint32_t>(length));
        bytes_.insert(bytes_.end(), header.Data().begin(), header.Data().end());
        bytes_.insert(bytes_.end(), body.begin(), body.end());
        return *this;
    }
    TBiffBuilder& Append(const std::vector<std::uint8_t>& bytes) {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }

    // BIFF8 BOF ([MS-XLS] 2.4.21) of a substream type: 0005h globals, 0010h sheet, 0020h chart.
    TBiffBuilder& Bof8(std::uint16_t type) {
        return Record(0x0809,
                      TBody().U16(0x0600).U16(type).U16(0x0DBB).U16(0x07CC).U32(0x41).U32(6));
    }
    TBiffBuilder& Bof5(std::uint16_t type) {
        return Record(0x0809, TBody().U16(0x0500).U16(type).U16(0x0DBB).U16(0x07CC));
    }
    TBiffBuilder& Eof() { return Record(0x000A, TBody()); }
    // BIFF8 BOUNDSHEET with a 16-bit name; `offset` is the stream position of the sheet's BOF
    // (0: not given, as some writers leave it).
    TBiffBuilder& BoundSheet8(std::u16string_view name, std::uint8_t type = 0,
                              std::uint8_t state = 0, std::uint32_t offset = 0) {
        return Record(0x0085, TBody()
                                  .U32(offset)
                                  .U8(state)
                                  .U8(type)
                                  .U8(static_cast<std::uint32_t>(name.size()))
                                  .U8(1)
                                  .Wide(name));
    }
    // BIFF5 BOUNDSHEET with 8-bit name bytes.
    TBiffBuilder& BoundSheet5(std::string_view name, std::uint8_t type = 0) {
        return Record(
            0x0085,
            TBody().U32(0).U8(0).U8(type).U8(static_cast<std::uint32_t>(name.size())).Bytes(name));
    }
    TBiffBuilder& Font() { return Record(0x0031, TBody().Zeros(14).U8(0)); }
    // BIFF8 XF with a font and a number-format index.
    TBiffBuilder& Xf8(std::uint16_t formatIndex, std::uint16_t font = 0) {
        return Record(0x00E0, TBody().U16(font).U16(formatIndex).Zeros(16));
    }
    TBiffBuilder& Xf5(std::uint16_t formatIndex) {
        return Record(0x00E0, TBody().U16(0).U16(formatIndex).Zeros(12));
    }
    // BIFF8 FORMAT with an 8-bit string.
    TBiffBuilder& Format8(std::uint16_t index, std::string_view text) {
        return Record(
            0x041E,
            TBody().U16(index).U16(static_cast<std::uint32_t>(text.size())).U8(0).Bytes(text));
    }
    TBiffBuilder& Format5(std::uint16_t index, std::string_view text) {
        return Record(0x041E,
                      TBody().U16(index).U8(static_cast<std::uint32_t>(text.size())).Bytes(text));
    }
    // Globals of a BIFF8 workbook: BOF, 5 fonts, 16 XFs with format 0 then one XF per extra
    // format index (XF 16, 17, ...), the FORMAT records first.
    TBiffBuilder& Globals8Start(
        const std::vector<std::pair<std::uint16_t, std::string>>& formats = {},
        const std::vector<std::uint16_t>& extraXfs = {}) {
        Bof8(0x0005);
        for (int i = 0; i < 5; ++i) {
            Font();
        }
        for (const auto& [index, text] : formats) {
            Format8(index, text);
        }
        for (int i = 0; i < 16; ++i) {
            Xf8(0);
        }
        for (std::uint16_t f : extraXfs) {
            Xf8(f);
        }
        return *this;
    }
    // SST of 8-bit strings that fit in one record.
    TBiffBuilder& Sst(const std::vector<std::string>& strings) {
        TBody body;
        body.U32(static_cast<std::uint32_t>(strings.size()))
            .U32(static_cast<std::uint32_t>(strings.size()));
        for (const std::string& s : strings) {
            body.U16(static_cast<std::uint32_t>(s.size())).U8(0).Bytes(s);
        }
        return Record(0x00FC, body);
    }

    // Cell records (BIFF5/BIFF8).
    TBiffBuilder& Number(std::uint16_t row, std::uint16_t column, double value,
                         std::uint16_t xf = 15) {
        return Record(0x0203, TBody().U16(row).U16(column).U16(xf).F64(value));
    }
    TBiffBuilder& Rk(std::uint16_t row, std::uint16_t column, std::uint32_t rk,
                     std::uint16_t xf = 15) {
        return Record(0x027E, TBody().U16(row).U16(column).U16(xf).U32(rk));
    }
    TBiffBuilder& LabelSst(std::uint16_t row, std::uint16_t column, std::uint32_t index,
                           std::uint16_t xf = 15) {
        return Record(0x00FD, TBody().U16(row).U16(column).U16(xf).U32(index));
    }
    TBiffBuilder& Dimensions8(std::uint32_t firstRow, std::uint32_t lastRowPlus1,
                              std::uint16_t firstColumn, std::uint16_t lastColumnPlus1) {
        return Record(
            0x0200,
            TBody().U32(firstRow).U32(lastRowPlus1).U16(firstColumn).U16(lastColumnPlus1).U16(0));
    }
    // FORMULA in the BIFF5/BIFF8 layout with the given 8 result bytes and tokens.
    TBiffBuilder& Formula(std::uint16_t row, std::uint16_t column,
                          const std::vector<std::uint8_t>& result,
                          const std::vector<std::uint8_t>& tokens, std::uint16_t options = 0,
                          std::uint16_t xf = 15) {
        TBody body;
        body.U16(row).U16(column).U16(xf).Bytes(result).U16(options).U32(0).U16(
            static_cast<std::uint32_t>(tokens.size()));
        body.Bytes(tokens);
        return Record(0x0006, body);
    }
    TBiffBuilder& String8(std::string_view text) {
        return Record(0x0207,
                      TBody().U16(static_cast<std::uint32_t>(text.size())).U8(0).Bytes(text));
    }

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

// The 8 result bytes of a numeric formula.
inline std::vector<std::uint8_t> NumberResult(double value) {
    TBody body;
    body.F64(value);
    return body.Data();
}

}  // namespace tavrio::testing
