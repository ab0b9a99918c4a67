// tavrio-cli dump: a workbook sheet as CSV or TSV, read as an import reads it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "input/ExcelReader.h"
#include "tools/cli/Commands.h"
#include "tools/cli/DumpOptions.h"
#include "tools/cli/SheetDump.h"

namespace tavrio::cli {

namespace {

// Cell failures reported one by one; the rest are only counted in the closing line.
constexpr int kReportedCellFailures = 20;

// Rows to standard output, cell failures to standard error.
class TStdoutSink : public TDumpSink {
public:
    void Write(std::string_view text) override {
        if (!text.empty()) {
            std::fwrite(text.data(), 1, text.size(), stdout);
        }
    }
    void CellFailed(const std::string& message) override {
        if (++FReported <= kReportedCellFailures) {
            std::fprintf(stderr, "tavrio-cli dump: %s\n", message.c_str());
        }
    }

private:
    int FReported = 0;
};

// The reason a file cannot be read, or empty when it can be opened for reading.
std::string CannotRead(const std::string& fileName) {
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0) {
        return std::strerror(errno);
    }
    if (S_ISDIR(info.st_mode)) {
        return "it is a folder, not a workbook file";
    }
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::strerror(errno);
    }
    ::close(fd);
    return {};
}

}  // namespace

int DumpCommand(const std::vector<std::string>& args) {
    TDumpOptions options;
    try {
        options = ParseDumpArguments(args);
    } catch (const TUsageError& e) {
        std::fprintf(stderr, "tavrio-cli dump: %s\n\n%s", e.what(), kDumpUsage);
        return 2;
    }
    if (options.Help) {
        std::fputs(kDumpUsage, stdout);
        return 0;
    }
    if (const std::string reason = CannotRead(options.FileName); !reason.empty()) {
        std::fprintf(stderr, "tavrio-cli dump: cannot open %s: %s\n", options.FileName.c_str(),
                     reason.c_str());
        return 1;
    }

    TStdoutSink sink;
    std::int64_t failures = 0;
    try {
        TExcelReader reader;
        reader.SetFileName(options.FileName);
        reader.Open();
        failures = DumpSheets(reader, options, sink);
    } catch (const std::bad_alloc&) {
        std::fflush(stdout);
        std::fprintf(stderr, "tavrio-cli dump: %s: out of memory while reading it\n",
                     options.FileName.c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        // The row source names the file in its own errors; the same rule names it in the rest.
        std::fprintf(stderr, "tavrio-cli dump: %s\n",
                     NamingFile(options.FileName, e.what()).c_str());
        return 1;
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "tavrio-cli dump: cannot write the rows of %s: %s\n",
                     options.FileName.c_str(), std::strerror(errno));
        return 1;
    }
    if (failures > 0) {
        std::fprintf(stderr, "tavrio-cli dump: %s: %lld cell(s) could not be read%s\n",
                     options.FileName.c_str(), static_cast<long long>(failures),
                     failures > kReportedCellFailures ? " (the first ones are listed above)" : "");
        return 1;
    }
    return 0;
}

}  // namespace tavrio::cli
