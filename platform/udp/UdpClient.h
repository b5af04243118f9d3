// UdpClient.h - the UDP client of the link library: Host, Port and ReceiveTimeout as properties,
// send one datagram to Host:Port, receive one datagram from Host:Port within the time-out into an
// 8192-byte buffer.
//
// Replies carry no identifier, so the client keeps one rule: a datagram is taken only for the
// request it answers.
//  - Only a datagram from Host:Port counts; any other is dropped and the wait goes on against the
//    same deadline.
//  - Whatever is queued when a request is sent answered an earlier one: it is dropped.
//  - A request that got no reply within the time-out leaves its peer owing one. Before the next
//    request to that peer the client waits until the late reply comes (and drops it) or until the
//    late-reply horizon has passed since the time-out (the time-out, at least MinLateHorizonMs).
//    The wait costs time only after a failure.
//  - The reply is the first datagram from the peer after the send, not the newest: a peer answers
//    in order, and anything after the first is a copy or a late answer.
//  - While a reply owed from before is still unaccounted for (it missed its horizon), it comes
//    before the current one if it comes at all, and the current reply may itself be as late. So
//    after the first datagram the client waits for a second one, as long as the current reply
//    may take to follow the old one (the pause before the receive, the time-out, the horizon and
//    a margin). When none comes, the first is taken and the old reply counts as lost; as the
//    first may yet have been the old reply, the next reply is checked once in the same way, so
//    that a current reply later still is not taken for the next request's. When one
//    comes, the one of the expected length is the reply; when their lengths do not tell them
//    apart, none is taken (a failure rather than another request's data). These waits, too, only
//    follow a failure.
//  - A datagram that repeats the one received before it is a copy: it pays no reply owed.
//  - A reply of another length than the expected one is passed on (the caller judges it), but the
//    request's own reply may still come: the peer owes it as after a time-out.
// A datagram longer than the buffer is cut to 8192 bytes. Socket failures raise udp::SocketError.
#pragma once

#include "udp/UdpTransport.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace udp {

class UdpClient {
public:
    static constexpr std::size_t BufferSize = 8192;
    static constexpr int MinLateHorizonMs = 200; // the shortest wait for a late reply
    static constexpr int MinMarginMs = 20;       // added to the wait for a second datagram

    // A null transport means the real socket.
    explicit UdpClient(std::unique_ptr<ITransport> transport = nullptr);

    std::string Host;         // dotted-quad IPv4 address of the peer
    uint16_t Port = 0;        // the peer's port
    int ReceiveTimeout = 1000; // ms

    // Replaces the transport (tests inject faults through this); returns the old one.
    std::unique_ptr<ITransport> SetTransport(std::unique_ptr<ITransport> transport);

    // Sends one datagram to Host:Port, after the wait for a reply Host:Port still owes.
    void Send(const void *data, std::size_t length);
    // The reply to the last Send from Host:Port into Buffer(); returns its length, 0 when none
    // came within ReceiveTimeout or it cannot be told from an earlier request's (an empty datagram
    // also gives 0, as it carries nothing). expected: the length the reply must have, 0 = any;
    // only used to tell the reply from an earlier request's.
    std::size_t Receive(std::size_t expected = 0);
    // The reply to the last Send will not be received (the caller gave the request up): the peer
    // owes it as after a time-out, and the next request to it waits for it and drops it.
    void Forgo();
    const uint8_t *Buffer() const { return Data.data(); }

    // How long the client waits for a late reply after a time-out.
    std::chrono::milliseconds LateHorizon() const;

private:
    using Clock = std::chrono::steady_clock;
    // What a peer still owes: replies to requests that timed out, and until when one is awaited.
    struct Debt {
        Endpoint Peer;
        int Owed = 0;
        Clock::time_point Horizon;
        bool Unsure = false; // the last reply came alone after an owed one: one may still follow
    };

    Endpoint Peer() const; // Host:Port, or SocketError when Host is not an IPv4 address
    Debt &DebtOf(const Endpoint &peer);
    // Takes one datagram from peer into Spare within wait; its length, nullopt when none came.
    std::optional<std::size_t> Take(const Endpoint &peer, std::chrono::microseconds wait);
    // True when the datagram in Spare repeats the last one received into Data: a duplicated reply,
    // which answers no request of its own.
    bool IsCopy(std::size_t length) const;

    std::unique_ptr<ITransport> Link;
    std::array<uint8_t, BufferSize> Data{};
    std::size_t Length = 0;                  // of the last datagram received into Data
    std::array<uint8_t, BufferSize> Spare{}; // datagrams that are dropped
    std::vector<Debt> Debts;                 // one entry per peer ever addressed
    Clock::time_point SentAt;                // the last send
};

} // namespace udp
