// quelmara-plant: the simulated plant as a Modbus TCP server, to test the
// supervisor's link and to try the program as it runs at a plant.

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "PlantServer.h"

namespace {

std::atomic<bool> g_stop{false};

extern "C" void OnSignal(int /*signal*/) { g_stop = true; }

int Usage() {
    std::cerr << "usage: quelmara-plant [ADDRESS [PORT]] [--seed N]\n"
                 "  Serves the simulated plant over Modbus TCP (default 127.0.0.1 1502;\n"
                 "  port 0 takes a free port). Input registers 0..11: S01..S12 in tenths\n"
                 "  of a degree F; holding registers 0..5: outputs of tanks 1..6 in tenths\n"
                 "  of a percent.\n";
    return 2;
}

bool ParseNumber(const std::string& text, unsigned long long highest, unsigned long long& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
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
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seed" && i + 1 < argc) {
            if (!ParseNumber(argv[++i], ~0ULL, seed)) return Usage();
        } else if (arg == "-h" || arg == "--help" || arg.starts_with("-")) {
            return Usage();
        } else if (positional == 0) {
            address = arg;
            ++positional;
        } else if (positional == 1) {
            if (!ParseNumber(arg, 65535, port)) return Usage();
            ++positional;
        } else {
            return Usage();
        }
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    auto server = plant::PlantServer::Listen(address, static_cast<int>(port), seed);
    if (!server) {
        std::cerr << "quelmara-plant: " << server.error().message << '\n';
        return 1;
    }
    std::cout << "quelmara-plant: serving the simulated plant on " << address << ":"
              << server.value()->Port() << " (seed " << seed << ")" << std::endl;
    plant::Result<void> served = server.value()->Serve(g_stop);
    if (!served) {
        std::cerr << "quelmara-plant: " << served.error().message << '\n';
        return 1;
    }
    return 0;
}
