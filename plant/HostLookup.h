#pragma once

// A host name's addresses, looked up on a thread of its own, so that the caller
// can leave a resolver that does not answer: at a deadline, or when asked to
// stop. One lookup runs at a time: an attempt after one that was left waits for
// it again rather than start another.

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "ui/Result.h"

namespace plant {

// The numeric addresses of a stream service, or why there are none.
using Resolver = std::function<ui::Result<std::vector<std::string>>(const std::string& host,
                                                                    const std::string& service)>;

// getaddrinfo, with the hints libmodbus uses for the same name.
ui::Result<std::vector<std::string>> SystemResolver(const std::string& host,
                                                    const std::string& service);

class HostLookup {
public:
    explicit HostLookup(Resolver resolver) : resolver_(std::move(resolver)) {}

    ui::Result<std::vector<std::string>> Find(const std::string& host, const std::string& service,
                                              std::chrono::milliseconds limit,
                                              const std::stop_token& stop);

private:
    struct Pending;

    Resolver resolver_;
    std::shared_ptr<Pending> pending_;  // the lookup last started
};

}  // namespace plant
