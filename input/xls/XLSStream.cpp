#include "input/xls/XLSStream.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "input/xls/CompoundFile.h"
#include "platform/Exception.h"
#include "platform/StringFormat.h"

namespace tavrio {

TXLSStream::TXLSStream(std::vector<std::uint8_t> stream, TExcelVersion version)
    : data_(std::move(stream)), version_(version) {}

TExcelVersion TXLSStream::BareFileVersion(std::span<const std::uint8_t> bytes) {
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
    std::ifstream file(fileName, std::ios::binary);
    if (!file) {
        const int error = errno;
        throw TException(Format("Cannot open file \"%s\". %s", fileName.c_str(),
                                error != 0 ? std::strerror(error) : "The file cannot be read."));
    }
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    std::vector<std::uint8_t> bytes;
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        file.read(reinterpret_cast<char*>(bytes.data()), size);
        bytes.resize(static_cast<std::size_t>(file.gcount()));
    }
    if (file.bad() || size < 0) {
        throw TException(Format("Cannot open file \"%s\". The file cannot be read.",
                                fileName.c_str()));
    }
    return FromBytes(std::move(bytes), fileName);
}

TXLSStream TXLSStream::FromBytes(std::vector<std::uint8_t> bytes, const std::string& fileName) {
    if (!TCompoundFile::IsCompoundFile(bytes.data(), bytes.size())) {
        TExcelVersion version = BareFileVersion(bytes);
        if (version == xvNone && bytes.size() >= 6 && bytes[0] == 0x09 && bytes[1] == 0x08) {
            // A BIFF5 or BIFF8 record stream outside its container: the BOF tells which.
            const int biff = bytes[5];
            version = biff == 0x06 ? xvExcel97 : biff == 0x05 ? xvExcel50 : xvNone;
        }
        if (version == xvNone) {
            // Text, a package or anything else that does not begin with a BOF record.
            throw TException(
                Format("The file \"%s\" is not an Excel workbook", fileName.c_str()));
        }
        return TXLSStream(std::move(bytes), version);
    }
    TCompoundFile container(fileName, std::move(bytes));
    // "Workbook" wins over "Book" when a file holds both; the version comes from the name.
    if (container.FindStream("Workbook")) {
        return TXLSStream(container.ReadStream("Workbook"), xvExcel97);
    }
    if (container.FindStream("Book")) {
        return TXLSStream(container.ReadStream("Book"), xvExcel50);
    }
    throw TException("The file is not an Excel workbook");
}

}  // namespace tavrio
