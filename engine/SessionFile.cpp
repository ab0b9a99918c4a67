#include "engine/SessionFile.h"

#include <filesystem>
#include <fstream>

#include "engine/ExcelLoadConfig.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/NameValueList.h"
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
    if (!in) {
        throw TException("The session file " + fileName + " cannot be read.");
    }
    std::string line;
    while (std::getline(in, line)) {
        if (SameTextAscii(Trimmed(line), "[Load]")) {
            return;
        }
    }
    throw TException(fileName + " is not a session file: it has no [Load] section.");
}

}  // namespace tavrio
