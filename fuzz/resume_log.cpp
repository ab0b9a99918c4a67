// Reads arbitrary bytes as a run's log file for Resume: every outcome is a resume point or a
// TException, and the point names only rows the log gave.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/ResumeLog.h"
#include "platform/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file = "/tmp/tavrio-fuzz-resume-" + std::to_string(::getpid());
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    try {
        const tavrio::TResumePoint point = tavrio::ReadResumePoint(
            file, "Source: \"/data/book.xls\", 10 bytes, modified 2026-12-13 10:15:02.000000000 UTC; "
                  "sheet \"Data\"; table \"People\"");
        if (!point.FromStart && point.SheetRow < 1) {
            __builtin_trap();
        }
    } catch (const tavrio::TException&) {
    }
    return 0;
}
