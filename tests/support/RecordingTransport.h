// RecordingTransport.h - a datagram transport for the link library that sends nothing: it records
// the address and port of every datagram the link asked to send and never receives one. Installed
// with UDPModule->UDPClient.SetTransport, it shows that a command was (or was not) addressed
// somewhere, without any traffic leaving the machine.
#pragma once

#include "udp/UdpTransport.h"

#include <memory>
#include <mutex>
#include <vector>

namespace testsupport {

class RecordingTransport final : public udp::ITransport {
public:
    // The destinations asked for so far; shared, so it outlives the transport the client owns.
    using Log = std::vector<udp::Endpoint>;
    explicit RecordingTransport(std::shared_ptr<Log> sent) : Sent(std::move(sent)) {}

    void SendTo(const udp::Endpoint &to, const uint8_t *, std::size_t) override
    {
        std::lock_guard lock(Mutex);
        Sent->push_back(to);
    }
    std::optional<std::size_t> ReceiveFrom(const udp::Endpoint &, uint8_t *, std::size_t,
                                           std::chrono::microseconds) override
    {
        return std::nullopt;
    }

private:
    std::mutex Mutex;
    std::shared_ptr<Log> Sent;
};

} // namespace testsupport
