/*
 * Turns a host name into numeric address texts while bounding how long the caller waits. Find runs
 * the resolver on its own thread and waits for the answer in a shared Pending until the limit
 * passes or a stop is requested. A lookup that outlasts the wait stays in pending_, and the next
 * Find waits on it again instead of starting another thread.
 */
#include "plant/HostLookup.h"

#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace plant {

// Owned jointly by the lookup and its thread, so a late answer still has somewhere to go after the
// HostLookup is destroyed.
struct HostLookup::Pending {
    std::mutex mutex;
    // The _any form offers the wait that a stop_token can interrupt.
    std::condition_variable_any done;
    std::optional<ui::Result<std::vector<std::string>>> result;  // guarded by mutex
};

ui::Result<std::vector<std::string>> SystemResolver(const std::string& host,
                                                    const std::string& service) {
    addrinfo hints{};
    hints.ai_flags = AI_ADDRCONFIG;
    hints.ai_family = AF_UNSPEC;
    // Without one fixed socket type, getaddrinfo would list the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (rc != 0)
        return ui::Error{rc == EAI_SYSTEM ? std::generic_category().message(errno)
                                          : ::gai_strerror(rc)};
    std::vector<std::string> addresses;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        char text[NI_MAXHOST];
        // An address that cannot be written as text is skipped; the lookup fails only if none is
        // left.
        if (::getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0,
                          NI_NUMERICHOST) == 0)
            addresses.emplace_back(text);
    }
    ::freeaddrinfo(found);
    if (addresses.empty()) return ui::Error{"no address"};
    return addresses;
}

ui::Result<std::vector<std::string>> HostLookup::Find(const std::string& host,
                                                      const std::string& service,
                                                      std::chrono::milliseconds limit,
                                                      const std::stop_token& stop) {
    const std::string what = "looking up the host " + host + ": ";
    if (pending_) {
        bool ended = false;
        {
            std::lock_guard lock(pending_->mutex);
            ended = pending_->result.has_value();
        }
        if (ended) pending_.reset();  // it answered after it was left: ask again
    }
    if (!pending_) {
        auto pending = std::make_shared<Pending>();
        try {
            // Detached: a resolver that never answers must not hold up stopping.
            std::thread([pending, resolver = resolver_, host, service] {
                ui::Result<std::vector<std::string>> found = resolver(host, service);
                std::lock_guard lock(pending->mutex);
                pending->result = std::move(found);
                pending->done.notify_all();
            }).detach();
        } catch (const std::system_error& e) {
            return ui::Error{what + e.what()};
        }
        // Set only once the thread has started, so a failed start leaves nothing pending and the
        // next call tries afresh.
        pending_ = std::move(pending);
    }
    std::unique_lock lock(pending_->mutex);
    // False means no result yet; an answer already present wins even over a stop request.
    if (!pending_->done.wait_for(lock, stop, limit,
                                 [this] { return pending_->result.has_value(); }))
        return ui::Error{what +
                         (stop.stop_requested()
                              ? "stopped"
                              : "no answer within " + std::to_string(limit.count()) + " ms")};
    ui::Result<std::vector<std::string>> found = std::move(*pending_->result);
    // Unlocked first, because the reset may destroy the mutex.
    lock.unlock();
    pending_.reset();
    if (!found) return ui::Error{what + found.error().message};
    return found;
}

}  // namespace plant
