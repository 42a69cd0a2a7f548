#pragma once
// Faults injected per request path, and the socket tricks that play a dropped connection.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "counterpart/Counterpart.h"

namespace tovan::counterpart {

class FaultTable {
public:
    void Add(const Fault &fault);
    void Clear();
    // The fault that hits this request, counted off; nothing when none matches.
    std::optional<Fault> Take(const std::string &path);

private:
    struct Entry {
        Fault fault;
        int left;   // 0 = until cleared
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

// The accepted socket of a connection, found by its two loopback ports; -1 when gone.
int FindConnection(int localPort, int remotePort);
// Shuts down every accepted connection of the listening port, so the threads waiting on idle
// ones end at once when the service stops.
void ShutdownConnections(int localPort);
// Sends a TCP reset at once (the socket stays open for its owner to close).
void ResetConnection(int fd);
// Sends bytes straight out, bypassing the HTTP library, and waits until they have left.
void SendNow(int fd, const char *data, size_t size);

}  // namespace tovan::counterpart
