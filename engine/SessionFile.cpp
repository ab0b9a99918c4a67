#include "engine/SessionFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/ExcelLoadConfig.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/NameValueList.h"
#include "platform/StringFormat.h"
#include "platform/TextConvert.h"
#include "platform/TextTrim.h"

namespace tavrio {

namespace {

// Session files hold a few keys of at most 307,200 characters each.
constexpr std::uintmax_t kMaxSessionFileSize = 16u * 1024u * 1024u;

}  // namespace

void CheckSessionFile(const std::string& fileName) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::exists(fileName, error)) {
        throw TException("The session file " + fileName + " does not exist.");
    }
    if (!fs::is_regular_file(fileName, error)) {
        throw TException(fileName + " is not a session file: it is not a regular file.");
    }
    const std::uintmax_t size = fs::file_size(fileName, error);
    if (error || size > kMaxSessionFileSize) {
        throw TException(fileName + " is not a session file: it is too large.");
    }
    std::ifstream in(fileName, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        throw TException("The session file " + fileName + " cannot be read.");
    }
    // As the reader of its keys sees it: a UTF-8 byte order mark is no part of the first line.
    const std::string text = DecodeFileText(bytes);
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    int loadLine = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!SameTextAscii(Trimmed(line), "[Load]")) {
            continue;
        }
        if (loadLine != 0) {
            // Only the first one's keys would be read, and the second one's silently dropped.
            throw TException(Format("The session file %s can not run: it has a second [Load] "
                                    "section (lines %d and %d).",
                                    fileName.c_str(), loadLine, number));
        }
        loadLine = number;
    }
    if (loadLine == 0) {
        throw TException(fileName + " is not a session file: it has no [Load] section.");
    }
}

void CheckSessionHasFields(const std::string& fileName) {
    TMyIniFile ini(fileName);
    if (!ini.HasKey(TExcelLoadConfig::kSection, "Fields")) {
        throw TException("The session file " + fileName +
                         " can not run: it has no Fields key (the table field of each column).");
    }
}

}  // namespace tavrio
