// quelmara-plant: the simulated plant as a Modbus TCP server, to test the
// supervisor's link and to try the program as it runs at a plant.

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "PlantServer.h"

namespace {

std::atomic<bool> g_stop{false};

// The handler only stores to an atomic flag, because little else is allowed inside a signal
// handler. Serve polls the flag, so the program ends by returning from Serve, not from here.
extern "C" void OnSignal(int /*signal*/) { g_stop = true; }

// Returns 2, so that main can write `return Usage()` and a script can tell a bad command line from
// a failure to listen or serve, which gives 1.
int Usage() {
    std::cerr << "usage: quelmara-plant [ADDRESS [PORT]] [--seed N]\n"
                 "                      [--heartbeat REGISTER [--heartbeat-timeout-ms MS]]\n"
                 "  Serves the simulated plant over Modbus TCP (default 127.0.0.1 1502;\n"
                 "  port 0 takes a free port). Input registers 0..11: S01..S12 in tenths\n"
                 "  of a degree F; holding registers 0..5: outputs of tanks 1..6 in tenths\n"
                 "  of a percent. With --heartbeat, the outputs fall to 0 % whenever holding\n"
                 "  register REGISTER (6..65535) has not changed for MS milliseconds\n"
                 "  (default 5000), and count again once it changes.\n";
    return 2;
}

// Takes plain digits up to `highest`. The digit test comes first because strtoull also accepts
// blanks and a sign: "-1" would wrap to 18446744073709551615 and pass as a seed.
bool ParseNumber(const std::string& text, unsigned long long highest, unsigned long long& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    // strtoull tells overflow from the largest value through errno alone, and a success leaves an
    // old errno in place, so it is cleared first.
    errno = 0;
    char* end = nullptr;
    out = std::strtoull(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && out <= highest;
}

}  // namespace

int main(int argc, char** argv) {
    std::string address = "127.0.0.1";
    unsigned long long port = 1502;
    unsigned long long seed = 1;
    std::optional<plant::Heartbeat> heartbeat;
    // Kept apart from `heartbeat` until the loop is done, so that the two options may come in
    // either order.
    std::optional<unsigned long long> timeout_ms;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that comes last, without its value, fails the `i + 1 < argc` test, falls
        // through to the "-" branch and gets the usage text.
        if (arg == "--seed" && i + 1 < argc) {
            if (!ParseNumber(argv[++i], ~0ULL, seed)) return Usage();
        } else if (arg == "--heartbeat" && i + 1 < argc) {
            unsigned long long reg = 0;
            if (!ParseNumber(argv[++i], 65535, reg)) return Usage();
            heartbeat = plant::Heartbeat{static_cast<int>(reg)};
        } else if (arg == "--heartbeat-timeout-ms" && i + 1 < argc) {
            unsigned long long ms = 0;
            if (!ParseNumber(argv[++i], 3'600'000, ms) || ms == 0) return Usage();
            timeout_ms = ms;
        } else if (arg.starts_with("-") || positional > 1) {
            return Usage();  // -h, --help, an unknown option or a third argument
        } else if (positional == 0) {
            address = arg;
            ++positional;
        } else {
            if (!ParseNumber(arg, 65535, port)) return Usage();
            ++positional;
        }
    }
    if (timeout_ms && !heartbeat) return Usage();
    if (heartbeat && timeout_ms) heartbeat->timeout = std::chrono::milliseconds(*timeout_ms);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    auto server = plant::PlantServer::Listen(address, static_cast<int>(port), seed, heartbeat);
    if (!server) {
        std::cerr << "quelmara-plant: " << server.error().message << '\n';
        return 1;
    }
    // Port() gives the port really in use, which differs from `port` when that was 0.
    std::cout << "quelmara-plant: serving the simulated plant on " << address << ":"
              << server.value()->Port() << " (seed " << seed;
    if (heartbeat)
        std::cout << ", heartbeat in holding register " << heartbeat->address << " within "
                  << heartbeat->timeout.count() << " ms";
    // std::endl flushes, so a program reading this line through a pipe has it before Serve blocks.
    std::cout << ")" << std::endl;
    ui::Result<void> served = server.value()->Serve(g_stop);
    if (!served) {
        std::cerr << "quelmara-plant: " << served.error().message << '\n';
        return 1;
    }
    return 0;
}
