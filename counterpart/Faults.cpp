#include "counterpart/Faults.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

namespace tovan::counterpart {

void FaultTable::Add(const Fault &fault) {
    std::lock_guard lock(mutex_);
    entries_.push_back({fault, fault.count});
}

void FaultTable::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

std::optional<Fault> FaultTable::Take(const std::string &path) {
    std::lock_guard lock(mutex_);
    // The first match in insertion order wins, so an earlier wildcard hides later, more exact
    // entries for as long as it stays in the list.
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        const std::string &pattern = it->fault.path;
        const bool prefix = !pattern.empty() && pattern.back() == '*';
        const bool hit = prefix ? path.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0
                                : path == pattern;
        if (!hit) continue;
        Fault fault = it->fault;
        // An entry added with count 2 drops to 1, then to 0 and is erased; one added with 0 skips
        // the decrement and stays until Clear. The fault is copied out beforehand because erase
        // destroys the entry.
        if (it->left > 0 && --it->left == 0) entries_.erase(it);
        return fault;
    }
    return std::nullopt;
}

namespace {

int Port(const sockaddr_storage &address) {
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port);
    return -1;
}

// The connected sockets of this process whose local port is `localPort`, with their peer's port.
template <typename Visit>
void ForEachConnection(int localPort, Visit visit) {
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const std::string name = entry.path().filename().string();
        char *end = nullptr;
        const long fd = std::strtol(name.c_str(), &end, 10);
        if (*end != '\0') continue;
        sockaddr_storage local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr *>(&local), &localSize) != 0) continue;
        if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr *>(&peer), &peerSize) != 0) continue;
        if (Port(local) == localPort && visit(static_cast<int>(fd), Port(peer))) return;
    }
}

}  // namespace

int FindConnection(int localPort, int remotePort) {
    int found = -1;
    ForEachConnection(localPort, [&](int fd, int peerPort) {
        if (peerPort != remotePort) return false;
        found = fd;
        return true;
    });
    return found;
}

void ShutdownConnections(int localPort) {
    ForEachConnection(localPort, [](int fd, int) {
        shutdown(fd, SHUT_RDWR);
        return false;
    });
}

void ResetConnection(int fd) {
    if (fd < 0) return;
    // Disconnecting a TCP socket with AF_UNSPEC aborts it: the peer gets a reset, and the
    // descriptor stays valid until the HTTP library closes it.
    sockaddr unspecified{};
    unspecified.sa_family = AF_UNSPEC;
    connect(fd, &unspecified, sizeof unspecified);
}

void SendNow(int fd, const char *data, size_t size) {
    if (fd < 0) return;
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    while (size > 0) {
        const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0) return;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    // A reset throws away what is still queued, so let the bytes leave first.
    for (int i = 0; i < 200; ++i) {
        int queued = 0;
        if (ioctl(fd, SIOCOUTQ, &queued) != 0 || queued == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace tovan::counterpart
