#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tavrio::testing {

// A TCP relay on 127.0.0.1 in front of a server, for commits whose answer never comes. It passes
// every connection's bytes both ways unchanged until armed; then, at the Nth "COMMIT" a client
// sends (a simple query), it either passes the COMMIT on, waits for the server's answer and
// drops both sides without passing the answer back (the commit is kept, the client never learns
// it), or drops both sides before the server sees it (the commit never happens). Connections
// made afterwards pass as before, unless RefuseNew.
class TCommitDropProxy {
public:
    explicit TCommitDropProxy(int serverPort) : FServerPort(serverPort) {
        FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FListen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(FListen, 16);
        socklen_t length = sizeof address;
        ::getsockname(FListen, reinterpret_cast<sockaddr*>(&address), &length);
        FPort = ntohs(address.sin_port);
        ::pipe2(FWake, O_CLOEXEC);
        FThread = std::thread([this] { Loop(); });
    }
    ~TCommitDropProxy() {
        FStop = true;
        const char byte = 0;
        (void)!::write(FWake[1], &byte, 1);
        FThread.join();
        for (const TPair& pair : FPairs) {
            ::close(pair.Client);
            ::close(pair.Server);
        }
        ::close(FListen);
        ::close(FWake[0]);
        ::close(FWake[1]);
    }
    TCommitDropProxy(const TCommitDropProxy&) = delete;
    TCommitDropProxy& operator=(const TCommitDropProxy&) = delete;

    int Port() const { return FPort; }
    // The Nth COMMIT from now is dropped; keepCommit: after the server ran it.
    void Arm(int nth, bool keepCommit) {
        std::lock_guard<std::mutex> lock(FMutex);
        FCommitsLeft = nth;
        FKeep = keepCommit;
    }
    // New connections are closed at once (a server that does not come back).
    void RefuseNew(bool refuse) { FRefuse = refuse; }
    // Whether the armed COMMIT was dropped.
    bool Dropped() const { return FDropped; }

private:
    struct TPair {
        int Client;
        int Server;
    };

    static bool SendAll(int fd, const char* data, std::size_t size) {
        while (size > 0) {
            const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
            if (sent <= 0) {
                return false;
            }
            data += sent;
            size -= static_cast<std::size_t>(sent);
        }
        return true;
    }

    void Accept() {
        const int client = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            return;
        }
        if (FRefuse) {
            ::close(client);
            return;
        }
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(FServerPort));
        if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(server);
            ::close(client);
            return;
        }
        FPairs.push_back({client, server});
    }

    // Whether the client's bytes hold the armed COMMIT; counts the COMMITs while armed.
    bool DropsNow(std::string_view data) {
        static constexpr std::string_view kCommit("COMMIT\0", 7);
        std::lock_guard<std::mutex> lock(FMutex);
        if (FCommitsLeft <= 0) {
            return false;
        }
        for (std::size_t at = data.find(kCommit); at != std::string_view::npos;
             at = data.find(kCommit, at + 1)) {
            if (--FCommitsLeft == 0) {
                return true;
            }
        }
        return false;
    }

    // Passes what one side sent to the other; false when the pair is to be closed.
    bool Pass(TPair& pair, bool fromClient) {
        char buffer[65536];
        const ssize_t got = ::recv(fromClient ? pair.Client : pair.Server, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return false;
        }
        const std::string_view data(buffer, static_cast<std::size_t>(got));
        if (fromClient && DropsNow(data)) {
            if (FKeep) {
                SendAll(pair.Server, buffer, data.size());
                // The server's answer (CommandComplete, ReadyForQuery) is read and thrown away.
                char answer[4096];
                (void)::recv(pair.Server, answer, sizeof answer, 0);
            }
            FDropped = true;
            return false;
        }
        return SendAll(fromClient ? pair.Server : pair.Client, buffer, data.size());
    }

    void Loop() {
        while (!FStop) {
            std::vector<pollfd> fds = {{FListen, POLLIN, 0}, {FWake[0], POLLIN, 0}};
            for (const TPair& pair : FPairs) {
                fds.push_back({pair.Client, POLLIN, 0});
                fds.push_back({pair.Server, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                continue;
            }
            if (FStop) {
                return;
            }
            std::vector<TPair> kept;
            for (std::size_t i = 0; i < FPairs.size(); ++i) {
                const bool clientReady = (fds[2 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
                const bool serverReady = (fds[3 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
                bool open = true;
                if (clientReady) {
                    open = Pass(FPairs[i], true);
                }
                if (open && serverReady) {
                    open = Pass(FPairs[i], false);
                }
                if (open) {
                    kept.push_back(FPairs[i]);
                } else {
                    ::close(FPairs[i].Client);
                    ::close(FPairs[i].Server);
                }
            }
            FPairs.swap(kept);
            if ((fds[0].revents & POLLIN) != 0) {
                Accept();
            }
        }
    }

    int FServerPort;
    int FListen = -1;
    int FPort = 0;
    int FWake[2] = {-1, -1};
    std::thread FThread;
    std::vector<TPair> FPairs;  // the relay thread's own
    std::mutex FMutex;
    int FCommitsLeft = 0;
    bool FKeep = true;
    std::atomic<bool> FRefuse{false};
    std::atomic<bool> FDropped{false};
    std::atomic<bool> FStop{false};
};

}  // namespace tavrio::testing
