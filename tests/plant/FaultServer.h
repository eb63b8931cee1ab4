/*
 * A background thread serves one connection at a time: it reads a request frame, builds the
 * correct reply, and damages that reply when the chosen fault applies. The constructor binds and
 * listens before it starts the thread, so a client can connect as soon as the object exists. The
 * count of answered requests spans connections, so a client that reconnects does not get a second
 * good first answer. Tests steer and observe the thread through atomics and, for the register
 * values, a mutex.
 */
#pragma once

// A Modbus TCP server on loopback that answers its first request well and every
// later one with the fault the test chose: short, garbled or wrong replies; or
// every request well (None), or none at all (NeverAnswer). The fault may be kept
// to the requests of one function code, and ended (Heal).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace plant_test {

enum class Fault {
    None,
    NeverAnswer,
    ShortThenSilent,
    ShortThenClose,
    WrongTransaction,
    WrongProtocol,
    WrongFunction,
    WrongCount,
    Exception,
    Garbage,
    HugeLength,
};

class FaultServer {
public:
    FaultServer(Fault fault, std::uint16_t value, int function = 0)
        : FaultServer(fault, std::vector{value}, function) {}
    // Register n holds values[n % values.size()]. `function`: the only function
    // code the fault applies to; 0, every one.
    FaultServer(Fault fault, std::vector<std::uint16_t> values, int function = 0)
        : fault_(fault), function_(function), values_(std::move(values)) {
        // Port 0 lets the kernel pick a free port, which getsockname reads back. If a call in the
        // condition below fails, port_ stays 0 and no thread starts.
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listen_, 8) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // The thread uses listen_ until it ends, so the join comes before the close.
    ~FaultServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        ::close(listen_);
    }

    int Port() const { return port_; }
    int Connections() const { return connections_; }
    // How many requests of a function code came, whole.
    int Requests(int function) const { return requests_.at(function & 0x7F); }
    // Good() holds the same lock while it builds a reply, so no reply mixes old and new values.
    void SetValues(std::vector<std::uint16_t> values) {
        std::lock_guard lock(mutex_);
        values_ = std::move(values);
    }
    void Heal() { healed_ = true; }

private:
    using Bytes = std::vector<std::uint8_t>;

    void Serve() {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            // The 50 ms limit lets the loop look at stop_ again; a blocking accept would hang the
            // destructor's join.
            if (::poll(&p, 1, 50) <= 0) continue;
            const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            ++connections_;
            Talk(fd);
            ::close(fd);
        }
    }

    // Reads `n` bytes, giving up when asked to stop or when the peer closes.
    bool ReadExactly(int fd, std::uint8_t* into, std::size_t n) {
        // TCP may deliver a frame in pieces, so reading goes on until all n bytes are in.
        while (n > 0 && !stop_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t got = ::read(fd, into, n);
            if (got <= 0) return false;
            into += got;
            n -= static_cast<std::size_t>(got);
        }
        return n == 0;
    }

    void Talk(int fd) {
        for (;;) {
            std::uint8_t header[7];
            if (!ReadExactly(fd, header, sizeof header)) return;
            // The length field counts the unit byte and the PDU. A read request says 6: one unit
            // byte, then function, address and count in 5 bytes. The lower bound of 2 guarantees
            // that pdu[0] exists.
            const std::size_t length = (header[4] << 8) | header[5];
            if (length < 2 || length > 254) return;
            Bytes pdu(length - 1);
            if (!ReadExactly(fd, pdu.data(), pdu.size())) return;
            ++requests_.at(pdu[0] & 0x7F);
            // The request is counted and the connection stays open, so the client has to run into
            // its own timeout.
            if (fault_ == Fault::NeverAnswer) continue;
            Bytes reply = Good(header, pdu);
            const bool chosen = function_ == 0 || pdu[0] == function_;
            // answered_ goes first so that it counts each request reaching this point, even one
            // whose function is not chosen. A fault kept to function 3 therefore hits the first
            // such request if another came before it.
            if (answered_++ > 0 && fault_ != Fault::None && chosen && !healed_) {
                reply = Faulty(reply);
                if (fault_ == Fault::ShortThenClose) {
                    Send(fd, reply);
                    return;
                }
            }
            Send(fd, reply);
        }
    }

    Bytes Good(const std::uint8_t* header, const Bytes& pdu) {
        Bytes body{pdu[0]};
        std::lock_guard lock(mutex_);
        if (pdu[0] == 3 || pdu[0] == 4) {
            const int first = (pdu[1] << 8) | pdu[2];
            const int count = (pdu[3] << 8) | pdu[4];
            body.push_back(static_cast<std::uint8_t>(2 * count));
            for (int i = 0; i < count; ++i) {
                // Values wrap: with two values, registers 5 and 6 give values[1] and values[0].
                // Each goes out high byte first, 300 as 0x01 0x2C.
                const std::uint16_t v =
                    values_[static_cast<std::size_t>(first + i) % values_.size()];
                body.push_back(static_cast<std::uint8_t>(v >> 8));
                body.push_back(static_cast<std::uint8_t>(v & 0xFF));
            }
        } else {  // write one or several registers: echo address and value or quantity
            body.insert(body.end(), pdu.begin() + 1, pdu.begin() + 5);
        }
        Bytes reply;
        reply.reserve(7 + body.size());
        for (int i = 0; i < 7; ++i) reply.push_back(header[i]);
        // The copied header keeps the transaction and unit, but the length must fit the reply: two
        // registers make a body of 6 bytes, so the length is 7.
        reply[4] = static_cast<std::uint8_t>((body.size() + 1) >> 8);
        reply[5] = static_cast<std::uint8_t>((body.size() + 1) & 0xFF);
        for (std::uint8_t b : body) reply.push_back(b);
        return reply;
    }

    // Offsets in the frame: transaction 0-1, protocol 2-3, length 4-5, unit 6, function 7, and in
    // a read reply the byte count at 8.
    Bytes Faulty(Bytes r) const {
        switch (fault_) {
            case Fault::None:
            case Fault::NeverAnswer:
                break;
            case Fault::ShortThenSilent:
            case Fault::ShortThenClose:
                // Cuts a read reply right after its byte count, while the header still announces
                // the full length.
                r.resize(9);
                break;
            case Fault::WrongTransaction:
                r[1] ^= 0x5A;
                break;
            case Fault::WrongProtocol:
                r[3] = 1;
                break;
            case Fault::WrongFunction:
                r[7] = r[7] == 4 ? 3 : 6;
                break;
            case Fault::WrongCount:
                // One register fewer than the data that follows: for two registers the count says
                // 2 and 4 bytes come.
                r[8] = static_cast<std::uint8_t>(r[8] - 2);
                break;
            case Fault::Exception:
                // A well-formed exception reply: the function with its high bit set, then code 2,
                // illegal data address.
                r = Bytes{r[0], r[1], 0, 0, 0, 3, r[6], std::uint8_t(r[7] | 0x80), 2};
                break;
            case Fault::Garbage:
                for (std::size_t i = 0; i < r.size(); ++i) r[i] = std::uint8_t(0xA5 ^ (i * 37));
                break;
            case Fault::HugeLength:
                r[4] = 0xFF;
                r[5] = 0xFF;
                break;
        }
        return r;
    }

    // Without MSG_NOSIGNAL, sending to a client that has closed would raise SIGPIPE and end the
    // test process.
    static void Send(int fd, const Bytes& bytes) {
        (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    Fault fault_;
    int function_;
    std::mutex mutex_;
    std::vector<std::uint16_t> values_;  // guarded by mutex_
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::array<std::atomic<int>, 128> requests_{};
    std::atomic<bool> healed_{false};
    // Used on the server's thread alone, so it needs no atomic.
    int answered_ = 0;
    std::thread thread_;
};

}  // namespace plant_test
