// UdpTransport.h - the datagram transport under the UDP client: an interface (send one datagram,
// receive one from a given peer within a wait), the real POSIX socket, and a wrapper that injects
// socket errors so that callers' exception paths can be exercised. Which datagram answers which
// request is the client's business (UdpClient.h).
//
// Addresses are IPv4 only. Every socket failure is reported as udp::SocketError; a time-out is not
// an error (the receive returns no datagram).
#pragma once

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace udp {

// An IPv4 address and port, both in host byte order.
struct Endpoint {
    uint32_t Address = 0;
    uint16_t Port = 0;
    friend bool operator==(const Endpoint &, const Endpoint &) = default;
};

// Dotted-quad text to an address; nullopt when the text is not one.
std::optional<uint32_t> ParseIPv4(const std::string &text);

class SocketError : public std::runtime_error {
public:
    SocketError(const std::string &what, int error);
    int Error() const noexcept { return Code; } // errno of the failed call
private:
    int Code;
};

class ITransport {
public:
    virtual ~ITransport() = default;
    // Sends one datagram.
    virtual void SendTo(const Endpoint &to, const uint8_t *data, std::size_t length) = 0;
    // The first datagram from peer, waiting at most wait for it (0: only one already queued).
    // Datagrams from anyone else are dropped without restarting the wait. Returns its length (a
    // datagram longer than capacity is cut to capacity; an empty one gives 0), nullopt when none
    // came in time.
    virtual std::optional<std::size_t> ReceiveFrom(const Endpoint &peer, uint8_t *buffer, std::size_t capacity,
                                                   std::chrono::microseconds wait) = 0;
};

// One unconnected UDP socket, created on first use and bound by the kernel to a free port.
class SocketTransport final : public ITransport {
public:
    SocketTransport() = default;
    ~SocketTransport() override;
    SocketTransport(const SocketTransport &) = delete;
    SocketTransport &operator=(const SocketTransport &) = delete;

    void SendTo(const Endpoint &to, const uint8_t *data, std::size_t length) override;
    std::optional<std::size_t> ReceiveFrom(const Endpoint &peer, uint8_t *buffer, std::size_t capacity,
                                           std::chrono::microseconds wait) override;

private:
    int Socket(); // the descriptor, opened on first use
    void SetWait(std::chrono::microseconds wait);
    int Fd = -1;
    int64_t WaitSet = -1; // the receive time-out last given to the socket, us
};

// Forwards to another transport; armed failures raise SocketError instead of forwarding.
class FaultTransport final : public ITransport {
public:
    explicit FaultTransport(std::unique_ptr<ITransport> inner);

    // The next count sends (receives) fail with the given errno; the datagram is not sent
    // (nothing is received).
    void FailSends(int count, int error = EIO);
    void FailReceives(int count, int error = EIO);

    void SendTo(const Endpoint &to, const uint8_t *data, std::size_t length) override;
    std::optional<std::size_t> ReceiveFrom(const Endpoint &peer, uint8_t *buffer, std::size_t capacity,
                                           std::chrono::microseconds wait) override;

private:
    std::unique_ptr<ITransport> Inner;
    int SendFailures = 0, SendError = 0;
    int ReceiveFailures = 0, ReceiveError = 0;
};

} // namespace udp
