/*
 * Finds the BIFF record stream of an Excel workbook and its version, either in a bare file that
 * starts with a BOF record or inside a compound-file container. Each TXLSStream holds a span over
 * its bytes plus a shared owner that keeps them alive: a moved-in vector, the file's bytes, or a
 * copy the container filled.
 */
#include "input/xls/XLSStream.h"

#include <utility>

#include "input/xls/CompoundFile.h"
#include "platform/Exception.h"
#include "platform/FileBytes.h"
#include "platform/StringFormat.h"

namespace tavrio {

TXLSStream::TXLSStream(std::vector<std::uint8_t> stream, TExcelVersion version)
    : FVersion(version) {
    // The vector is moved into a shared owner before the span is taken, so the span stays valid
    // however the stream object is moved.
    auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(stream));
    FData = *owned;
    FOwner = std::move(owned);
}

TExcelVersion TXLSStream::BareFileVersion(std::span<const std::uint8_t> bytes) {
    // Fewer than 4 bytes, or a first byte other than 0x09, matches none of these versions.
    // Otherwise the second byte picks the version.
    if (bytes.size() < 4 || bytes[0] != 0x09) {
        return xvNone;
    }
    switch (bytes[1]) {
        case 0x00:
            return xvExcel21;
        case 0x02:
            return xvExcel30;
        case 0x04:
            return xvExcel40;
        default:
            return xvNone;
    }
}

TXLSStream TXLSStream::FromFile(const std::string& fileName) {
    auto file = std::make_shared<const TFileBytes>(fileName);
    const std::span<const std::uint8_t> bytes = file->Bytes();
    TXLSStream stream = FromFileBytes(file, bytes, fileName);
    // Kept so SourceIntact can ask the file whether its bytes are still whole. Streams made from
    // memory have no file and always answer true.
    stream.FFile = std::move(file);
    return stream;
}

bool TXLSStream::SourceIntact() const {
    return !FFile || FFile->Intact();
}

TXLSStream TXLSStream::FromBytes(std::vector<std::uint8_t> bytes, const std::string& fileName) {
    auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    const std::span<const std::uint8_t> view = *owned;
    return FromFileBytes(std::move(owned), view, fileName);
}

TXLSStream TXLSStream::FromFileBytes(std::shared_ptr<const void> owner,
                                     std::span<const std::uint8_t> bytes,
                                     const std::string& fileName) {
    if (!TCompoundFile::IsCompoundFile(bytes.data(), bytes.size())) {
        TExcelVersion version = BareFileVersion(bytes);
        // This is tried only when the bare-file check failed. Leading bytes 09 08 with byte 5
        // equal to 0x06 give xvExcel97.
        if (version == xvNone && bytes.size() >= 6 && bytes[0] == 0x09 && bytes[1] == 0x08) {
            // A BIFF5 or BIFF8 record stream outside its container: the BOF tells which.
            const int biff = bytes[5];
            version = biff == 0x06 ? xvExcel97 : biff == 0x05 ? xvExcel50 : xvNone;
        }
        if (version == xvNone) {
            // Text, a package or anything else that does not begin with a BOF record.
            throw TException(Format("The file \"%s\" is not an Excel workbook", fileName.c_str()));
        }
        return TXLSStream(std::move(owner), bytes, version);
    }
    const TCompoundFile container(fileName, bytes);
    // "Workbook" wins over "Book" when a file holds both; the version comes from the name.
    for (const auto& [name, version] : {std::pair{"Workbook", xvExcel97}, {"Book", xvExcel50}}) {
        if (!container.FindStream(name)) {
            continue;
        }
        auto copy = std::make_shared<std::vector<std::uint8_t>>();
        // StreamBytes either fills copy and answers a span over it, or answers a span elsewhere in
        // the file's bytes. The data pointer shows which, and that decides which buffer becomes
        // the owner.
        const std::span<const std::uint8_t> stream = container.StreamBytes(name, *copy);
        if (stream.data() == copy->data() && !copy->empty()) {
            return TXLSStream(std::move(copy), stream, version);
        }
        return TXLSStream(std::move(owner), stream, version);
    }
    // Reached when the container holds neither stream name.
    throw TException("The file is not an Excel workbook");
}

}  // namespace tavrio
