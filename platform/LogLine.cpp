#include "platform/LogLine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/Exception.h"
#include "platform/StringFormat.h"

namespace tavrio {

std::string FormatLogLine(std::chrono::system_clock::time_point when, std::string_view text) {
    const auto sinceEpoch = when.time_since_epoch();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds).count();
    const std::time_t t = static_cast<std::time_t>(seconds.count());
    std::tm local{};
    localtime_r(&t, &local);
    std::string line =
        Format("[%04d-%02d-%02d %02d:%02d:%02d:%03d] ", local.tm_year + 1900, local.tm_mon + 1,
               local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(millis));
    line.append(text);
    line.append("\r\n");
    return line;
}

void AppendLogLine(const std::string& fileName, std::string_view text) {
    if (fileName.empty()) {
        return;
    }
    const std::string line = FormatLogLine(std::chrono::system_clock::now(), text);
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw TLogFileError(
            Format("Cannot open log file \"%s\". %s", fileName.c_str(), std::strerror(errno)));
    }
    // Where the line starts: a line the disk had no room for is cut off again, so that no
    // half line (a count cut short, say) is read back later as a whole one.
    struct stat info {};
    const off_t start = ::fstat(fd, &info) == 0 ? info.st_size : -1;
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            if (start >= 0 && written > 0) {
                (void)::ftruncate(fd, start);
            }
            ::close(fd);
            throw TLogFileError(Format("Cannot write to log file \"%s\". %s", fileName.c_str(),
                                    std::strerror(error)));
        }
        written += static_cast<std::size_t>(n);
    }
    // Some file systems report a full disk only when the file is closed.
    if (::close(fd) != 0 && errno != EINTR) {
        throw TLogFileError(Format("Cannot write to log file \"%s\". %s", fileName.c_str(),
                                   std::strerror(errno)));
    }
}

}  // namespace tavrio
