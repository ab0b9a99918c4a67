// tavrio-cli dump: a workbook sheet as CSV or TSV, read as an import reads it.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "input/ExcelReader.h"
#include "platform/Exception.h"
#include "platform/UiServices.h"
#include "tools/cli/Commands.h"
#include "tools/cli/DumpOptions.h"
#include "tools/cli/FilePath.h"
#include "tools/cli/SheetDump.h"

namespace tavrio::cli {

namespace {

// The name messages give standard input by.
constexpr char kStandardInput[] = "standard input";

// The message with every mention of the temporary copy's name replaced by "standard input".
std::string NamingStdin(std::string message, const std::string& copy) {
    if (copy.empty()) {
        return message;
    }
    for (std::size_t at = message.find(copy); at != std::string::npos;
         at = message.find(copy, at)) {
        message.replace(at, copy.size(), kStandardInput);
        at += sizeof kStandardInput - 1;
    }
    return message;
}

// Provider notices about standard input's temporary copy, told as notices about standard input;
// installed for the life of the object.
class TStdinNotice : public TProviderNotice {
public:
    explicit TStdinNotice(std::string copy) : FInner(ProviderNoticeService()), FCopy(std::move(copy)) {
        SetProviderNoticeService(this);
    }
    ~TStdinNotice() override { SetProviderNoticeService(nullptr); }
    TStdinNotice(const TStdinNotice&) = delete;
    TStdinNotice& operator=(const TStdinNotice&) = delete;

    void ShowNotice(std::string_view text) override {
        FInner.ShowNotice(NamingStdin(std::string(text), FCopy));
    }

private:
    TProviderNotice& FInner;
    std::string FCopy;
};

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
            const std::string shown = FCopy.empty() ? message : NamingStdin(message, FCopy);
            std::fprintf(stderr, "tavrio-cli dump: %s\n", shown.c_str());
        }
    }
    // Cells of standard input's temporary copy are told as cells of standard input.
    void SetStdinCopy(const std::string& copy) { FCopy = copy; }

private:
    int FReported = 0;
    std::string FCopy;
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

// A workbook read from standard input, copied into a temporary file that the reader opens by
// name (the name's extension chooses the reader, and the readers seek). Removed when it goes.
class TStdinWorkbook {
public:
    // Raises TException when standard input cannot be read or the copy cannot be written.
    TStdinWorkbook() {
        // A zip package begins with "PK\3\4"; it is read as an ".xlsx" name would be.
        char head[4] = {};
        const std::size_t headSize = std::fread(head, 1, sizeof head, stdin);
        const bool package = headSize == 4 && std::memcmp(head, "PK\3\4", 4) == 0;
        const char* folder = std::getenv("TMPDIR");
        std::string pattern = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                              "/tavrio-dump-XXXXXX" + (package ? ".xlsx" : ".xls");
        const int fd = ::mkostemps(pattern.data(), package ? 5 : 4, O_CLOEXEC);
        if (fd < 0) {
            throw TException(std::string("cannot make a temporary file for standard input: ") +
                             std::strerror(errno));
        }
        FPath = pattern;
        std::string failure;
        char buffer[1 << 16];
        std::memcpy(buffer, head, headSize);
        std::size_t size = headSize;
        for (;;) {
            if (size > 0 && !WriteAll(fd, buffer, size)) {
                failure = std::string("cannot copy standard input into a temporary file (") +
                          std::strerror(errno) + ")";
                break;
            }
            size = std::fread(buffer, 1, sizeof buffer, stdin);
            if (size == 0) {
                if (std::ferror(stdin)) {
                    failure = std::string("cannot read standard input: ") + std::strerror(errno);
                }
                break;
            }
        }
        ::close(fd);
        if (!failure.empty()) {
            ::unlink(FPath.c_str());
            throw TException(failure);
        }
    }
    ~TStdinWorkbook() { ::unlink(FPath.c_str()); }
    TStdinWorkbook(const TStdinWorkbook&) = delete;
    TStdinWorkbook& operator=(const TStdinWorkbook&) = delete;

    const std::string& Path() const { return FPath; }

private:
    static bool WriteAll(int fd, const char* data, std::size_t size) {
        while (size > 0) {
            const ssize_t n = ::write(fd, data, size);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return false;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    std::string FPath;
};

}  // namespace

int DumpCommand(const std::vector<std::string>& args) {
    TDumpOptions options;
    try {
        options = ParseDumpArguments(args);
    } catch (const TUsageError& e) {
        std::fprintf(stderr, "tavrio-cli dump: %s\n%s", e.what(), UsageHint("dump").c_str());
        return 2;
    }
    if (options.Help) {
        std::fputs(kDumpUsage, stdout);
        return 0;
    }
    const bool fromStdin = options.FileName == "-";
    if (!fromStdin) {
        if (const std::string reason = CannotRead(options.FileName); !reason.empty()) {
            std::fprintf(stderr, "tavrio-cli dump: cannot open %s: %s\n",
                         GivenAndResolved(options.FileName).c_str(), reason.c_str());
            return 1;
        }
    }

    TStdoutSink sink;
    std::int64_t failures = 0;
    std::string copy;
    try {
        std::unique_ptr<TStdinWorkbook> input;
        std::unique_ptr<TStdinNotice> notice;
        TDumpOptions named = options;
        if (fromStdin) {
            input = std::make_unique<TStdinWorkbook>();
            copy = input->Path();
            sink.SetStdinCopy(copy);
            notice = std::make_unique<TStdinNotice>(copy);
            named.FileName = copy;
        }
        TExcelReader reader;
        reader.SetFileName(named.FileName);
        reader.Open();
        failures = DumpSheets(reader, named, sink);
    } catch (const std::bad_alloc&) {
        std::fflush(stdout);
        std::fprintf(stderr, "tavrio-cli dump: %s: out of memory while reading it\n",
                     fromStdin ? kStandardInput : options.FileName.c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        // The row source names the file in its own errors; the same rule names it in the rest.
        const std::string message =
            fromStdin ? NamingFile(kStandardInput, NamingStdin(e.what(), copy))
                      : NamingFile(options.FileName, e.what());
        std::fprintf(stderr, "tavrio-cli dump: %s\n", message.c_str());
        return 1;
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "tavrio-cli dump: cannot write the rows of %s: %s\n",
                     fromStdin ? kStandardInput : options.FileName.c_str(), std::strerror(errno));
        return 1;
    }
    if (failures > 0) {
        std::fprintf(stderr, "tavrio-cli dump: %s: %lld cell(s) could not be read%s\n",
                     fromStdin ? kStandardInput : options.FileName.c_str(), static_cast<long long>(failures),
                     failures > kReportedCellFailures ? " (the first ones are listed above)" : "");
        return 1;
    }
    return 0;
}

}  // namespace tavrio::cli
