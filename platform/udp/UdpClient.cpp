// UdpClient.cpp - one datagram out to Host:Port, one datagram back from Host:Port.
#include "udp/UdpClient.h"

#include <cerrno>

namespace udp {

UdpClient::UdpClient(std::unique_ptr<ITransport> transport)
    : Link(transport ? std::move(transport) : std::make_unique<SocketTransport>())
{
}

std::unique_ptr<ITransport> UdpClient::SetTransport(std::unique_ptr<ITransport> transport)
{
    std::swap(Link, transport);
    return transport;
}

Endpoint UdpClient::Peer() const
{
    const auto address = ParseIPv4(Host);
    if (!address)
        throw SocketError("host \"" + Host + "\" is not an IPv4 address", EDESTADDRREQ);
    return Endpoint{*address, Port};
}

void UdpClient::Send(const void *data, std::size_t length)
{
    Link->SendTo(Peer(), static_cast<const uint8_t *>(data), length);
}

std::size_t UdpClient::Receive()
{
    return Link->ReceiveReply(Peer(), Data.data(), Data.size(), std::chrono::milliseconds(ReceiveTimeout));
}

} // namespace udp
