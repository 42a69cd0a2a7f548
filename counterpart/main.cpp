// tovan-counterpart: the services of the terminal on one loopback port, for tests and the demo.
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

#include "counterpart/Counterpart.h"

namespace {

// Gives back 2, so main can return its result directly; a failure while running ends with 1
// instead.
int Usage() {
    std::cerr << "usage: tovan-counterpart --port N --deploy FILE --db FILE [--seed FILE] [--no-bom]\n"
                 "                         [--tls-cert FILE --tls-key FILE] [--listen ADDR] [--idle-limit SECONDS]\n";
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    tovan::counterpart::Options options;
    int port = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that stands last without its value matches no branch needing one and ends in
        // Usage().
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue) {
            const std::string value = argv[++i];
            // Digits only and at most five of them, so std::stoi can neither throw nor overflow;
            // 99999 passes here and is refused by the range check after the loop.
            if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > 5)
                return Usage();
            port = std::stoi(value);
        } else if (arg == "--deploy" && hasValue) {
            options.deployPath = argv[++i];
        } else if (arg == "--db" && hasValue) {
            options.dbPath = argv[++i];
        } else if (arg == "--seed" && hasValue) {
            options.seedPath = argv[++i];
        } else if (arg == "--tls-cert" && hasValue) {
            options.tlsCertPath = argv[++i];
        } else if (arg == "--tls-key" && hasValue) {
            options.tlsKeyPath = argv[++i];
        } else if (arg == "--listen" && hasValue) {
            options.listenAddress = argv[++i];
        } else if (arg == "--idle-limit" && hasValue) {
            const std::string value = argv[++i];
            if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > 6)
                return Usage();
            options.idleLimitSeconds = std::stoi(value);
            // The digit check already rules out a minus sign, so this refuses just zero.
            if (options.idleLimitSeconds < 1) return Usage();
        } else if (arg == "--no-bom") {
            options.byteOrderMarks = false;
        } else {
            return Usage();
        }
    }
    // The port is still -1 when --port was not given. Port 0 is let through.
    if (port < 0 || port > 65535 || options.deployPath.empty()) return Usage();
    // Certificate and key come together or not at all.
    if (options.tlsCertPath.empty() != options.tlsKeyPath.empty()) return Usage();

    // The service runs until it is told to stop; the signals are taken synchronously here.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before the service is made, because threads inherit the mask of the thread that
    // starts them. An unblocked SIGTERM would end the process by its default action and Stop()
    // would not run.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the peer has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        tovan::counterpart::Counterpart counterpart(options);
        const int listening = counterpart.Start(port);
        // Prints the port Start() returned, not the one asked for; std::endl flushes it, so a
        // parent reading a pipe gets it at once.
        std::cout << listening << std::endl;
        int signal = 0;
        sigwait(&stopSignals, &signal);
        counterpart.Stop();
    } catch (const std::exception &e) {
        std::cerr << "tovan-counterpart: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
