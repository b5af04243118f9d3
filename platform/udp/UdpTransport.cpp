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

SocketError::SocketError(const std::string &what, int error)
    : std::runtime_error(what + ": " + std::strerror(error)), Code(error)
{
}

SocketTransport::~SocketTransport()
{
    if (Fd >= 0)
        ::close(Fd);
}

int SocketTransport::Socket()
{
    if (Fd < 0) {
        Fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (Fd < 0)
            throw SocketError("socket", errno);
    }
    return Fd;
}

void SocketTransport::Drain(int fd)
{
    for (;;) {
        const ssize_t got = ::recv(fd, Scratch, ScratchSize, MSG_DONTWAIT);
        if (got >= 0)
            continue; // a stale datagram: dropped
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        throw SocketError("recv", errno);
    }
}

void SocketTransport::SendTo(const Endpoint &to, const uint8_t *data, std::size_t length)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(to.Address);
    addr.sin_port = htons(to.Port);
    const int fd = Socket();
    // Whatever is queued now answered an earlier request (a reply that came after its time-out):
    // it must never pass for the reply to this one.
    Drain(fd);
    ssize_t sent;
    do {
        sent = ::sendto(fd, data, length, 0, reinterpret_cast<const sockaddr *>(&addr), sizeof addr);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0)
        throw SocketError("sendto", errno);
}

void SocketTransport::SetWait(std::chrono::microseconds wait)
{
    // The same time-out every transaction: set once, not before every receive.
    if (wait.count() == WaitSet)
        return;
    timeval tv{static_cast<time_t>(wait.count() / 1'000'000), static_cast<suseconds_t>(wait.count() % 1'000'000)};
    if (::setsockopt(Fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) < 0)
        throw SocketError("setsockopt SO_RCVTIMEO", errno);
    WaitSet = wait.count();
}

std::size_t SocketTransport::ReceiveReply(const Endpoint &peer, uint8_t *buffer, std::size_t capacity,
                                          std::chrono::milliseconds timeout)
{
    using namespace std::chrono;
    const int fd = Socket();
    const auto deadline = steady_clock::now() + timeout;
    microseconds wait = timeout;
    std::size_t length = 0;
    bool have = false;
    for (;;) {
        // Two datagrams at a time: the first waited for, the second only if already queued.
        // Once a reply is in buffer, only what is already queued is looked at, into Scratch.
        iovec io[2] = {{have ? Scratch : buffer, have ? ScratchSize : capacity}, {Scratch, ScratchSize}};
        const unsigned slots = have ? 1 : 2;
        sockaddr_in from[2]{};
        mmsghdr messages[2]{};
        for (unsigned i = 0; i < slots; ++i) {
            messages[i].msg_hdr.msg_name = &from[i];
            messages[i].msg_hdr.msg_namelen = sizeof from[i];
            messages[i].msg_hdr.msg_iov = &io[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        const bool block = !have && wait.count() > 0; // a zero SO_RCVTIMEO would wait forever
        if (block)
            SetWait(wait);
        const int got = ::recvmmsg(fd, messages, slots, block ? MSG_WAITFORONE : MSG_DONTWAIT, nullptr);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                throw SocketError("recvmmsg", errno);
            if (have || !block)
                return length; // nothing more queued, or the deadline has passed
        }
        for (int i = 0; i < got; ++i) {
            const Endpoint sender{ntohl(from[i].sin_addr.s_addr), ntohs(from[i].sin_port)};
            if (!(sender == peer))
                continue; // not from the addressed instrument: dropped
            length = std::min<std::size_t>(messages[i].msg_len, io[i].iov_len);
            if (io[i].iov_base != buffer)
                std::memcpy(buffer, Scratch, std::min(length, capacity));
            length = std::min(length, capacity);
            have = true;
        }
        if (have && got < static_cast<int>(slots))
            return length; // the queue is empty: this is the newest
        if (!have) {
            const auto left = duration_cast<microseconds>(deadline - steady_clock::now());
            wait = left.count() > 0 ? left : microseconds(0);
        }
    }
}

FaultTransport::FaultTransport(std::unique_ptr<ITransport> inner) : Inner(std::move(inner)) {}

void FaultTransport::FailSends(int count, int error)
{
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
    if (SendFailures > 0) {
        --SendFailures;
        throw SocketError("sendto (injected)", SendError);
    }
    Inner->SendTo(to, data, length);
}

std::size_t FaultTransport::ReceiveReply(const Endpoint &peer, uint8_t *buffer, std::size_t capacity,
                                         std::chrono::milliseconds timeout)
{
    if (ReceiveFailures > 0) {
        --ReceiveFailures;
        throw SocketError("recvmmsg (injected)", ReceiveError);
    }
    return Inner->ReceiveReply(peer, buffer, capacity, timeout);
}

} // namespace udp
