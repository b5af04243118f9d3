// UdpClient.cpp - one datagram out to Host:Port, one datagram back from Host:Port, and the
// bookkeeping of the replies a peer still owes.
#include "udp/UdpClient.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace udp {

using namespace std::chrono;

namespace {
constexpr int MaxOwed = 8; // a silent peer does not pile up debts without end
}

UdpClient::UdpClient(std::unique_ptr<ITransport> transport)
    : Link(transport ? std::move(transport) : std::make_unique<SocketTransport>())
{
}

std::unique_ptr<ITransport> UdpClient::SetTransport(std::unique_ptr<ITransport> transport)
{
    std::swap(Link, transport);
    return transport;
}

milliseconds UdpClient::LateHorizon() const { return milliseconds(std::max(ReceiveTimeout, MinLateHorizonMs)); }

Endpoint UdpClient::Peer() const
{
    const auto address = ParseIPv4(Host);
    if (!address)
        throw SocketError("host \"" + Host + "\" is not an IPv4 address", EDESTADDRREQ);
    return Endpoint{*address, Port};
}

UdpClient::Debt &UdpClient::DebtOf(const Endpoint &peer)
{
    for (Debt &debt : Debts)
        if (debt.Peer == peer)
            return debt;
    return Debts.emplace_back(Debt{peer, 0, {}, false});
}

std::optional<std::size_t> UdpClient::Take(const Endpoint &peer, microseconds wait)
{
    return Link->ReceiveFrom(peer, Spare.data(), Spare.size(), wait);
}

bool UdpClient::IsCopy(std::size_t length) const
{
    const auto end = Spare.begin() + static_cast<std::ptrdiff_t>(length);
    return length == Length && std::equal(Spare.begin(), end, Data.begin());
}

void UdpClient::Send(const void *data, std::size_t length)
{
    const Endpoint peer = Peer();
    Debt &debt = DebtOf(peer);
    // After a time-out: the late reply, awaited until the horizon, is dropped when it comes.
    while (debt.Owed > 0) {
        const auto left = duration_cast<microseconds>(debt.Horizon - Clock::now());
        const auto late = left.count() > 0 ? Take(peer, left) : std::nullopt;
        if (!late)
            break;
        if (!IsCopy(*late))
            --debt.Owed;
    }
    // Whatever is queued now answered an earlier request: never the reply to this one.
    while (const auto stale = Take(peer, microseconds(0)))
        if (debt.Owed > 0 && !IsCopy(*stale))
            --debt.Owed;
    Link->SendTo(peer, static_cast<const uint8_t *>(data), length);
    SentAt = Clock::now();
}

void UdpClient::Forgo()
{
    Debt &debt = DebtOf(Peer());
    debt.Owed = std::min(debt.Owed + 1, MaxOwed);
    // As late as a reply that the receive would have awaited for the whole time-out.
    debt.Horizon = std::max(debt.Horizon, SentAt + milliseconds(ReceiveTimeout) + LateHorizon());
}

std::size_t UdpClient::Receive(std::size_t expected)
{
    const Endpoint peer = Peer();
    const milliseconds timeout(ReceiveTimeout);
    // The pause the caller made between the send and this receive.
    const auto paused = std::clamp(duration_cast<microseconds>(Clock::now() - SentAt), microseconds(0),
                                   duration_cast<microseconds>(LateHorizon()));
    const auto got = Link->ReceiveFrom(peer, Data.data(), Data.size(), timeout);
    Debt &debt = DebtOf(peer);
    if (!got) {
        debt.Owed = std::min(debt.Owed + 1, MaxOwed);
        debt.Horizon = Clock::now() + LateHorizon();
        return 0;
    }
    Length = *got;
    const bool unsure = std::exchange(debt.Unsure, false);
    if (debt.Owed > 0 || unsure) {
        // An owed reply that missed its horizon comes before this one, if it comes at all. With
        // all of the peer's replies late, the current one follows the old one by the pause, the
        // time-out and the horizon. After a reply taken alone, the one taken may have been the
        // old one, and the reply to that request may come first now.
        const int owedBefore = std::exchange(debt.Owed, 0);
        const int owed = std::max(owedBefore, unsure ? 1 : 0);
        const auto margin = std::max(milliseconds(MinMarginMs), timeout / 4);
        const auto until = Clock::now() + paused + timeout + LateHorizon() + margin;
        std::optional<std::size_t> second;
        do { // a copy of the first tells nothing
            const auto left = duration_cast<microseconds>(until - Clock::now());
            second = Take(peer, std::max(left, microseconds(0)));
        } while (second && IsCopy(*second));
        if (second) {
            // Two datagrams, one of them old; more old ones may follow. Only the expected length
            // can tell the reply, and only when a single old reply was owed.
            debt.Owed = owed - 1;
            const bool firstFits = *got == expected, secondFits = *second == expected;
            if (owed > 1 || expected == 0 || firstFits == secondFits)
                return 0;
            if (secondFits) {
                std::copy_n(Spare.begin(), *second, Data.begin());
                Length = *second;
                return *second;
            }
            return *got;
        }
        // Alone: the old replies were lost, or this is the old one and its request's own reply is
        // later still. Once (not after a reply that was only unsure), the next reply is checked
        // the same way.
        debt.Unsure = owedBefore > 0;
    }
    if (expected != 0 && *got != 0 && *got != expected) {
        // Cut short, or the answer to another request: the reply to this one may still come.
        debt.Owed = 1;
        debt.Horizon = Clock::now() + LateHorizon();
    }
    return *got;
}

} // namespace udp
