/*
 * SondarEcho.cpp - one ICMP echo exchange with an instrument, over an unprivileged ICMP datagram
 * socket or, where that is not allowed (net.ipv4.ping_group_range does not cover our group), a
 * raw ICMP socket, which needs root.
 *
 * Wire: an echo request is type 8, code 0, checksum, identifier, sequence (both big-endian) and an
 * 8-byte token; the target returns it as type 0 with the same identifier, sequence and payload.
 * A datagram socket gets its identifier from the kernel, which also strips the IP header and hands
 * it only the replies that carry that identifier. A raw socket sees every ICMP packet of the host:
 * we skip the IP header and accept only an echo reply from the target with our identifier, a
 * sequence sent by this Ping and our token, so other processes' replies and our own requests seen
 * on loopback are ignored. Only dotted IPv4 text is accepted: no name lookups.
 */
#include "SondarEcho.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sondar {
namespace {

constexpr size_t IcmpHeaderSize = 8;
constexpr size_t TokenSize = 8;
constexpr size_t EchoSize = IcmpHeaderSize + TokenSize;
constexpr size_t MaxAddressText = 16; // "255.255.255.255" and its NUL

int64_t NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

uint16_t ReadBe16(const uint8_t *p) { return uint16_t((p[0] << 8) | p[1]); }

void WriteBe16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

// Identifier and token for a raw socket: random where the kernel gives randomness, otherwise
// mixed from values that differ between processes and calls.
void PickIdAndToken(EchoState &state)
{
    uint8_t bytes[2 + TokenSize];
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != ssize_t(sizeof bytes)) {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        uint64_t mix = (uint64_t(getpid()) << 32) ^ uint64_t(ts.tv_nsec) ^ (uint64_t(ts.tv_sec) << 20) ^
                       uint64_t(uint32_t(state.Fd)) * 0x9e3779b97f4a7c15ull;
        for (uint8_t &b : bytes) {
            mix ^= mix >> 29;
            mix *= 0xbf58476d1ce4e5b9ull;
            b = uint8_t(mix >> 56);
        }
    }
    state.Id = ReadBe16(bytes);
    std::memcpy(&state.Token, bytes + 2, TokenSize);
    state.NextSeq = 1;
}

int OpenSocket(SocketKind kind)
{
    if (kind == SocketKind::Datagram)
        return socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    int fd = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) {
        // Let only echo replies through: the host's other ICMP traffic never wakes us up. A
        // failure here costs only wake-ups; the reply check below stays the real filter.
        icmp_filter filter{};
        filter.data = ~(1u << ICMP_ECHOREPLY);
        setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
    }
    return fd;
}

// True when the received bytes are the echo reply to one of this Ping's requests.
bool IsOurReply(const EchoState &state, const uint8_t *buf, size_t len, const sockaddr_in &from,
                uint16_t firstSeq)
{
    if (from.sin_family != AF_INET || from.sin_addr.s_addr != state.Address)
        return false;
    const uint8_t *icmp = buf;
    if (state.Kind == SocketKind::Raw) {
        if (len < 20 || (buf[0] >> 4) != 4)
            return false;
        size_t ipHeader = size_t(buf[0] & 0x0f) * 4; // the sender is in `from` already
        if (ipHeader < 20 || len < ipHeader)
            return false;
        icmp = buf + ipHeader;
        len -= ipHeader;
    }
    if (len < EchoSize || icmp[0] != ICMP_ECHOREPLY || icmp[1] != 0)
        return false;
    // The kernel matched the identifier of a datagram socket already.
    if (state.Kind == SocketKind::Raw && ReadBe16(icmp + 4) != state.Id)
        return false;
    uint16_t sent = uint16_t(state.NextSeq - firstSeq);
    if (uint16_t(ReadBe16(icmp + 6) - firstSeq) >= sent)
        return false;
    return std::memcmp(icmp + IcmpHeaderSize, &state.Token, TokenSize) == 0;
}

// Waits until deadlineMs (monotonic) for a reply to this Ping's requests.
bool AwaitReply(const EchoState &state, uint16_t firstSeq, int64_t deadlineMs)
{
    uint8_t buf[1024]; // an IP header with options plus a reply fit easily; longer packets are cut
    for (;;) {
        int64_t remaining = deadlineMs - NowMs();
        if (remaining <= 0)
            return false;
        pollfd pfd{state.Fd, POLLIN, 0};
        int ready = poll(&pfd, 1, int(remaining));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        ssize_t n = recvfrom(state.Fd, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&from),
                             &fromLen);
        // An error (a queued ICMP error, EAGAIN) is consumed and the wait goes on.
        if (n > 0 && IsOurReply(state, buf, size_t(n), from, firstSeq))
            return true;
    }
}

} // namespace

uint16_t IcmpChecksum(const uint8_t *data, size_t len)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < len; i += 2)
        sum += ReadBe16(data + i);
    if (len & 1)
        sum += uint32_t(data[len - 1]) << 8;
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return uint16_t(~sum);
}

bool LoadOpenState(const void *context, EchoState &state)
{
    if (!context)
        return false;
    std::memcpy(&state, context, sizeof state);
    return state.Magic == OpenMagic && state.Fd >= 0 && (uint32_t(state.Fd) ^ FdCheckMask) == state.FdCheck &&
           (state.Kind == SocketKind::Datagram || state.Kind == SocketKind::Raw);
}

void StoreState(void *context, const EchoState &state) { std::memcpy(context, &state, sizeof state); }

void ResetContext(void *context)
{
    if (!context)
        return;
    EchoState closed{};
    closed.Fd = -1;
    StoreState(context, closed);
}

int32_t OpenEcho(const char *address, void *context, SocketKind kind)
{
    if (!context)
        return EchoBadArgument;
    // A failed open leaves a closed context, so a later Ping refuses it and PingClose is a no-op.
    ResetContext(context);
    if (!address)
        return EchoBadArgument;
    // Read at most the 16 bytes a dotted address needs: callers hand in fixed 16-byte fields.
    size_t len = strnlen(address, MaxAddressText);
    if (len == MaxAddressText)
        return EchoBadArgument;
    char text[MaxAddressText];
    std::memcpy(text, address, len + 1);
    in_addr target{};
    if (inet_pton(AF_INET, text, &target) != 1)
        return EchoBadArgument;

    EchoState state{};
    state.Fd = -1;
    if (kind == SocketKind::Any || kind == SocketKind::Datagram) {
        state.Fd = OpenSocket(SocketKind::Datagram);
        state.Kind = SocketKind::Datagram;
    }
    if (state.Fd < 0 && (kind == SocketKind::Any || kind == SocketKind::Raw)) {
        state.Fd = OpenSocket(SocketKind::Raw);
        state.Kind = SocketKind::Raw;
    }
    if (state.Fd < 0)
        return EchoNoSocket;
    state.Magic = OpenMagic;
    state.FdCheck = uint32_t(state.Fd) ^ FdCheckMask;
    state.Address = target.s_addr;
    PickIdAndToken(state);
    StoreState(context, state);
    return EchoOk;
}

int32_t Echo(void *context, int timeoutMs, int tries)
{
    EchoState state{};
    if (!LoadOpenState(context, state))
        return EchoNotOpen;
    if (tries < 1)
        tries = 1;
    if (timeoutMs < 0)
        timeoutMs = 0;

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = state.Address;
    const uint16_t firstSeq = state.NextSeq;
    bool anySent = false;
    for (int attempt = 0; attempt < tries; ++attempt) {
        uint8_t request[EchoSize] = {ICMP_ECHO, 0};
        WriteBe16(request + 4, state.Id); // a datagram socket puts the kernel's identifier here
        WriteBe16(request + 6, state.NextSeq);
        std::memcpy(request + IcmpHeaderSize, &state.Token, TokenSize);
        WriteBe16(request + 2, IcmpChecksum(request, sizeof request));
        ++state.NextSeq;
        // Keep the sequence in the context so a later Ping on it never reuses this number.
        StoreState(context, state);

        int64_t deadline = NowMs() + timeoutMs;
        ssize_t sent;
        do
            sent = sendto(state.Fd, request, sizeof request, 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
        while (sent < 0 && errno == EINTR);
        // A request that could not be sent (no route, no buffer) counts as one unanswered try;
        // a late reply to an earlier request of this Ping is still accepted while we wait.
        anySent = anySent || sent == ssize_t(sizeof request);
        if (anySent) {
            if (AwaitReply(state, firstSeq, deadline))
                return EchoOk;
        }
    }
    return EchoNoAnswer;
}

void CloseEcho(void *context)
{
    EchoState state{};
    if (!LoadOpenState(context, state))
        return;
    close(state.Fd);
    ResetContext(context);
}

} // namespace sondar
