/*
 * SondarEcho.h - the ICMP echo core behind the ping library's C exports.
 *
 * The whole state lives in the caller's context buffer as an EchoState, copied in and out with
 * memcpy because the buffer may be unaligned. A context counts as open only when its magic and
 * its descriptor check agree, so a zeroed, closed or never-initialised buffer is refused instead
 * of closing or reading some unrelated descriptor.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace sondar {

inline constexpr int16_t VersionMajor = 1;
inline constexpr int16_t VersionMinor = 0;
inline constexpr int EchoTimeoutMs = 1000; // wait for a reply per echo request
inline constexpr int EchoTries = 3;        // echo requests per Ping

// Results of OpenEcho and Echo; callers of the C ABI only test for 0.
inline constexpr int32_t EchoOk = 0;
inline constexpr int32_t EchoNoAnswer = -1;   // no matching reply within the time-outs
inline constexpr int32_t EchoBadArgument = -2; // null pointer or not a dotted IPv4 address
inline constexpr int32_t EchoNoSocket = -3;   // neither ICMP socket kind may be opened
inline constexpr int32_t EchoNotOpen = -4;    // context holds no open socket

enum class SocketKind : uint8_t {
    Any = 0,      // datagram socket when allowed, otherwise raw socket
    Datagram = 1, // unprivileged ICMP socket: the kernel owns the echo id and strips the IP header
    Raw = 2,      // raw ICMP socket (root): we choose the id and skip the IP header ourselves
};

struct EchoState {
    uint64_t Magic;    // OpenMagic while a socket is held, 0 otherwise
    int32_t Fd;        // socket descriptor; -1 when closed
    uint32_t FdCheck;  // Fd ^ FdCheckMask, guards against stray bytes that happen to match Magic
    uint32_t Address;  // target IPv4 address, network byte order
    uint16_t Id;       // echo identifier (raw: ours; datagram: the kernel's, for information)
    uint16_t NextSeq;  // sequence number of the next echo request
    uint64_t Token;    // payload that marks our requests, echoed back by the target
    SocketKind Kind;   // kind of the socket held (never Any once open)
};

inline constexpr uint64_t OpenMagic = 0x534f4e4441524f50ull; // "SONDAROP"
inline constexpr uint32_t FdCheckMask = 0x5a17c3e9u;

// Reads the state from a context buffer; false when the buffer holds no open socket.
bool LoadOpenState(const void *context, EchoState &state);
void StoreState(void *context, const EchoState &state);
// Writes the closed state (no socket) into a context buffer.
void ResetContext(void *context);

// Parses the dotted IPv4 address and opens an ICMP socket of the given kind into the context.
int32_t OpenEcho(const char *address, void *context, SocketKind kind);
// Sends up to `tries` echo requests, each waiting up to timeoutMs for a matching reply.
int32_t Echo(void *context, int timeoutMs, int tries);
// Closes the socket of an open context and marks it closed; nothing happens otherwise.
void CloseEcho(void *context);

// The ICMP checksum (one's complement sum of 16-bit words) over len bytes.
uint16_t IcmpChecksum(const uint8_t *data, size_t len);

} // namespace sondar
