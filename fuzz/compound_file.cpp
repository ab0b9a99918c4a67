// Parses arbitrary bytes as a compound file and reads every root stream: every outcome is the
// streams or a TException.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "input/xls/CompoundFile.h"
#include "platform/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const tavrio::TCompoundFile file("fuzz.xls", std::vector<std::uint8_t>(data, data + size));
        for (const std::string& name : file.RootStreamNames()) {
            std::uint64_t claimed = 0;
            if (!file.FindStream(name, &claimed)) {
                __builtin_trap();  // a listed stream must be found
            }
            try {
                const std::vector<std::uint8_t> stream = file.ReadStream(name);
                if (stream.size() != claimed) {
                    __builtin_trap();  // a stream read whole has the size the directory gives
                }
            } catch (const tavrio::TException&) {
            }
        }
        file.FindStream("Workbook");
        file.FindStream("Book");
    } catch (const tavrio::TException&) {
    }
    return 0;
}
