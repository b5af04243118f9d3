// UdpClient.h - the UDP client of the link library: Host, Port and ReceiveTimeout as properties,
// send one datagram to Host:Port, receive one datagram from Host:Port within the time-out into an
// 8192-byte buffer.
//
// Only a datagram from Host:Port that arrived after the last send counts as the reply; any other is
// dropped and the wait goes on against the same deadline. When several datagrams from the peer are
// already queued, the newest is the reply: a peer answers in order, so the older ones answered
// earlier requests. A datagram longer than the buffer is cut to 8192 bytes. Socket failures raise
// udp::SocketError.
#pragma once

#include "udp/UdpTransport.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace udp {

class UdpClient {
public:
    static constexpr std::size_t BufferSize = 8192;

    // A null transport means the real socket.
    explicit UdpClient(std::unique_ptr<ITransport> transport = nullptr);

    std::string Host;         // dotted-quad IPv4 address of the peer
    uint16_t Port = 0;        // the peer's port
    int ReceiveTimeout = 1000; // ms

    // Replaces the transport (tests inject faults through this); returns the old one.
    std::unique_ptr<ITransport> SetTransport(std::unique_ptr<ITransport> transport);

    void Send(const void *data, std::size_t length);
    // The reply to the last Send from Host:Port into Buffer(); returns its length, 0 when none
    // came within ReceiveTimeout (an empty datagram also gives 0, as it carries nothing).
    std::size_t Receive();
    const uint8_t *Buffer() const { return Data.data(); }

private:
    Endpoint Peer() const; // Host:Port, or SocketError when Host is not an IPv4 address
    std::unique_ptr<ITransport> Link;
    std::array<uint8_t, BufferSize> Data{};
};

} // namespace udp
