#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace tavrio::testing {

// How a run of the command-line tool ended.
struct TCliResult {
    int ExitStatus = -1;  // -1 when it ended by a signal
    int Signal = 0;
    std::string Out;
    std::string Err;
};

// Reads a whole file; empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return text;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

// Runs tavrio-cli with the arguments under the C locale (en-US regional settings, the default
// legacy code page), standard output and error captured through temporary files; standard input
// from the file `input` when one is named.
inline TCliResult RunCli(const std::vector<std::string>& args, const std::string& input = "") {
    char outPath[] = "/tmp/tavrio-cli-out-XXXXXX";
    char errPath[] = "/tmp/tavrio-cli-err-XXXXXX";
    const int outFd = ::mkstemp(outPath);
    const int errFd = ::mkstemp(errPath);
    if (outFd < 0 || errFd < 0) {
        throw std::runtime_error("cannot make temporary files");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    if (!input.empty()) {
        posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    }

    std::vector<std::string> argStrings{TAVRIO_CLI};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    std::vector<std::string> envStrings{"LC_ALL=C", "LANG=C"};
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("LC_", 0) != 0 && entry.rfind("LANG=", 0) != 0 &&
            entry.rfind("LANGUAGE=", 0) != 0 && entry.rfind("TAVRIO_CODEPAGE=", 0) != 0) {
            envStrings.push_back(entry);
        }
    }
    std::vector<char*> envp;
    for (std::string& e : envStrings) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(outFd);
    ::close(errFd);
    TCliResult result;
    if (spawned != 0) {
        ::unlink(outPath);
        ::unlink(errPath);
        throw std::runtime_error("cannot start " + std::string(TAVRIO_CLI));
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        result.ExitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.Signal = WTERMSIG(status);
    }
    result.Out = ReadWholeFile(outPath);
    result.Err = ReadWholeFile(errPath);
    ::unlink(outPath);
    ::unlink(errPath);
    return result;
}

}  // namespace tavrio::testing
