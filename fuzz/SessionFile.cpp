// Reads arbitrary bytes as a session file: every outcome is a loaded record or a TException.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/ExcelLoadConfig.h"
#include "engine/TextSplit.h"
#include "platform/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file = "/tmp/tavrio-fuzz-session-" + std::to_string(::getpid());
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    tavrio::TExcelLoadConfig config;
    try {
        config.LoadFromFile(file);
    } catch (const tavrio::TException&) {
    }
    std::vector<std::string> pieces;
    const std::string text(reinterpret_cast<const char*>(data), size);
    tavrio::SplitStatements(text, ';', pieces);
    return 0;
}
