// UdpTransport.cpp - the POSIX socket transport and the fault-injecting wrapper.
#include "udp/UdpTransport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace udp {

std::optional<uint32_t> ParseIPv4(const std::string &text)
{
    in_addr addr{};
    if (inet_pton(AF_INET, text.c_str(), &addr) != 1)
        return std::nullopt;
    return ntohl(addr.s_addr);
}

// The message ends with the strerror text, while Code keeps the raw errno for Error().
SocketError::SocketError(const std::string &what, int error)
    : std::runtime_error(what + ": " + std::strerror(error)), Code(error)
{
}

SocketTransport::~SocketTransport()
{
    // Fd stays -1 until the first send or receive, so a transport that never did I/O has nothing
    // to close.
    if (Fd >= 0)
        ::close(Fd);
}

int SocketTransport::Socket()
{
    // When socket() fails, Fd is left at -1 and the throw leaves nothing open, so the next call
    // tries again.
    if (Fd < 0) {
        Fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (Fd < 0)
            throw SocketError("socket", errno);
    }
    return Fd;
}

void SocketTransport::SendTo(const Endpoint &to, const uint8_t *data, std::size_t length)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Endpoint holds host order; sockaddr_in needs network order for both address and port.
    addr.sin_addr.s_addr = htonl(to.Address);
    addr.sin_port = htons(to.Port);
    const int fd = Socket();
    ssize_t sent;
    // Only an interrupted call is retried; any other failure throws with the errno of sendto.
    do {
        sent = ::sendto(fd, data, length, 0, reinterpret_cast<const sockaddr *>(&addr), sizeof addr);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0)
        throw SocketError("sendto", errno);
}

void SocketTransport::SetWait(std::chrono::microseconds wait)
{
    // Mostly the same time-out every transaction: set only when it changes.
    if (wait.count() == WaitSet)
        return;
    // For example, 1500000 us becomes 1 s and 500000 us. WaitSet starts at -1, so the first
    // blocking receive always sets the option.
    timeval tv{static_cast<time_t>(wait.count() / 1'000'000), static_cast<suseconds_t>(wait.count() % 1'000'000)};
    if (::setsockopt(Fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) < 0)
        throw SocketError("setsockopt SO_RCVTIMEO", errno);
    WaitSet = wait.count();
}

std::optional<std::size_t> SocketTransport::ReceiveFrom(const Endpoint &peer, uint8_t *buffer, std::size_t capacity,
                                                        std::chrono::microseconds wait)
{
    using namespace std::chrono;
    const int fd = Socket();
    const auto deadline = steady_clock::now() + wait;
    for (;;) {
        // When there is no time left, MSG_DONTWAIT makes the call a single poll of what is already
        // queued.
        const bool block = wait.count() > 0; // a zero SO_RCVTIMEO would wait forever
        if (block)
            SetWait(wait);
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got = ::recvfrom(fd, buffer, capacity, block ? 0 : MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                throw SocketError("recvfrom", errno);
            // For a blocking call, EAGAIN only means that SO_RCVTIMEO ran out; the remaining time
            // is worked out below.
            if (!block)
                return std::nullopt;
        } else if (Endpoint{ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)} == peer) {
            return static_cast<std::size_t>(got); // a longer datagram was cut to capacity
        }
        // Not from the peer (dropped), or the socket's wait ended: go on against the same deadline.
        if (block) {
            // For example, a wait of 1000 ms with a foreign datagram at 300 ms goes on with 700 ms
            // left. Once nothing is left, wait becomes 0, so the next pass polls once and then
            // returns nullopt.
            const auto left = duration_cast<microseconds>(deadline - steady_clock::now());
            wait = left.count() > 0 ? left : microseconds(0);
        }
    }
}

FaultTransport::FaultTransport(std::unique_ptr<ITransport> inner) : Inner(std::move(inner)) {}

void FaultTransport::FailSends(int count, int error)
{
    // A new call replaces any count still armed rather than adding to it.
    SendFailures = count;
    SendError = error;
}

void FaultTransport::FailReceives(int count, int error)
{
    ReceiveFailures = count;
    ReceiveError = error;
}

void FaultTransport::SendTo(const Endpoint &to, const uint8_t *data, std::size_t length)
{
    // The failure is used up before Inner is touched, so the datagram is never sent.
    if (SendFailures > 0) {
        --SendFailures;
        throw SocketError("sendto (injected)", SendError);
    }
    Inner->SendTo(to, data, length);
}

std::optional<std::size_t> FaultTransport::ReceiveFrom(const Endpoint &peer, uint8_t *buffer, std::size_t capacity,
                                                       std::chrono::microseconds wait)
{
    // Nothing is read from Inner, so a datagram already queued stays there for the next receive.
    if (ReceiveFailures > 0) {
        --ReceiveFailures;
        throw SocketError("recvfrom (injected)", ReceiveError);
    }
    return Inner->ReceiveFrom(peer, buffer, capacity, wait);
}

} // namespace udp
