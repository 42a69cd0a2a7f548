/*
 * Accepts loopback TCP connections, opens one to the target port for each, and copies bytes
 * between the two while noting times. The constructor readies the listener and the stop pipe
 * before it starts the thread, which runs serve until the destructor writes to that pipe and joins
 * it. The two times are atomics, since that thread writes them while the owner reads or resets
 * them. Reset belongs between two exchanges: the arrival time stays once set, while the reply time
 * moves on with each chunk.
 */
#include "bench/payment/WireRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace tovan::bench {

namespace {

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Turns off Nagle's algorithm, which could hold back small writes and so add the relay's own delay
// to the times measured.
void noDelay(int socket) {
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// One send may take only part of the data, so this loops until the rest is gone. MSG_NOSIGNAL
// makes a closed peer an error return instead of a SIGPIPE that would end the process.
bool sendAll(int socket, const char *data, ssize_t size) {
    while (size > 0) {
        const ssize_t sent = send(socket, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= sent;
    }
    return true;
}

}  // namespace

WireRelay::WireRelay(int targetPort) : targetPort_(targetPort) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the kernel pick a free port; getsockname then writes the chosen one back into
    // address.
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length) != 0 ||
        pipe(stopPipe_) != 0)
        throw std::runtime_error("the relay cannot listen");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

WireRelay::~WireRelay() {
    const char stop = 0;
    [[maybe_unused]] const ssize_t written = write(stopPipe_[1], &stop, 1);
    // The join comes before the closes because serve still polls these descriptors until it sees
    // the byte.
    thread_.join();
    close(listener_);
    close(stopPipe_[0]);
    close(stopPipe_[1]);
}

void WireRelay::Reset() {
    requestArrived_ = 0;
    replySent_ = 0;
}

// One thread serves every connection in turn through one poll set: the clients here send one
// request at a time, so nothing waits on another connection.
void WireRelay::serve() {
    struct Pair { int client, service; };
    std::vector<Pair> pairs;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        std::vector<pollfd> watched{{stopPipe_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const Pair &p : pairs) {
            watched.push_back({p.client, POLLIN, 0});
            watched.push_back({p.service, POLLIN, 0});
        }
        if (poll(watched.data(), watched.size(), -1) < 0) continue;
        if (watched[0].revents) break;
        // A connection accepted now joins the poll set next time round.
        const size_t polled = pairs.size();
        if (watched[1].revents & POLLIN) {
            const int client = accept(listener_, nullptr, nullptr);
            const int service = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in target = loopback(targetPort_);
            if (client >= 0 && service >= 0 &&
                connect(service, reinterpret_cast<sockaddr *>(&target), sizeof target) == 0) {
                noDelay(client);
                noDelay(service);
                pairs.push_back({client, service});
            } else {
                if (client >= 0) close(client);
                if (service >= 0) close(service);
            }
        }
        std::vector<Pair> open;
        for (size_t i = 0; i < pairs.size(); ++i) {
            const Pair p = pairs[i];
            bool alive = true;
            // Pair i sits at 2 + 2i (client) and 3 + 2i (service), after the pipe and the
            // listener: pair 1 is at 4 and 5. A pair accepted in this round has no entry yet, so
            // without i < polled the index would run past the end of watched.
            for (int side = 0; side < 2 && alive && i < polled; ++side) {
                if (!watched[2 + 2 * i + static_cast<size_t>(side)].revents) continue;
                const int from = side == 0 ? p.client : p.service;
                const int to = side == 0 ? p.service : p.client;
                const ssize_t got = recv(from, buffer.data(), buffer.size(), 0);
                // End of stream from either side, like an error, closes both sockets of the pair.
                if (got <= 0) {
                    alive = false;
                    break;
                }
                const Clock::rep now = Clock::now().time_since_epoch().count();
                if (side == 0) {
                    Clock::rep none = 0;
                    // Stores the time only while the value is still 0, so later chunks of the same
                    // request leave the first arrival in place.
                    requestArrived_.compare_exchange_strong(none, now);
                }
                alive = sendAll(to, buffer.data(), got);
                if (side == 1) replySent_ = Clock::now().time_since_epoch().count();
            }
            if (alive) {
                open.push_back(p);
            } else {
                close(p.client);
                close(p.service);
            }
        }
        pairs = std::move(open);
    }
    for (const Pair &p : pairs) {
        close(p.client);
        close(p.service);
    }
}

}  // namespace tovan::bench
